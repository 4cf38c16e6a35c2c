// The raw-value decoder of GETCHPARAM and GETBDPARAM: the first byte picks a
// command-table row, the rest is that command's reply.  A data part of k whole
// values decodes for every count up to k and for none above it.
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "wire/command_table.h"
#include "wire/values.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0) return 0;
  const mf4410::wire::CommandDesc &command = mf4410::wire::kCommandTable[data[0] % mf4410::wire::kCommandCount];
  if (command.name != "GETCHPARAM" && command.name != "GETBDPARAM") return 0;
  const auto part = fuzz::DataPart(command.name, fuzz::AsBytes(data + 1, size - 1));
  if (!part) return 0;
  const std::size_t whole = part->size() / mf4410::wire::kValueCellBytes;
  const auto values = mf4410::wire::DecodeRawValues(*part, whole);
  fuzz::Check(values && values->size() == whole, "whole values decode");
  fuzz::Check(!mf4410::wire::DecodeRawValues(*part, whole + 1), "one value more is refused");
  return 0;
}
