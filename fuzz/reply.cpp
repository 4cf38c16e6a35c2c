// The reply header parser for every row of the command table: the first byte
// picks the row, the rest is the reply payload.
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "wire/command_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0) return 0;
  const auto &row = mf4410::wire::kCommandTable[data[0] % mf4410::wire::kCommandCount];
  const std::span<const std::byte> reply = fuzz::AsBytes(data + 1, size - 1);

  const std::optional<mf4410::wire::ReplyHeader> header = mf4410::wire::ParseReply(row, reply);
  if (!header) return 0;
  fuzz::Check(header->data_offset <= reply.size(), "data offset inside the reply");
  fuzz::CheckText(reply, header->message, "message");
  return 0;
}
