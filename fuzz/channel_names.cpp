// The GETCHNAME decoder on a whole reply, for a few channel counts: the names
// it gives lie inside the reply and hold no NUL.
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "wire/values.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::span<const std::byte> reply = fuzz::AsBytes(data, size);
  const auto part = fuzz::DataPart("GETCHNAME", reply);
  if (!part) return 0;
  for (const std::size_t n : {0, 1, 2, 3, 16}) {
    const auto names = mf4410::wire::DecodeChannelNames(*part, n);
    if (!names) continue;
    fuzz::Check(names->size() == n, "one name per channel");
    for (const std::string_view name : *names) {
      fuzz::Check(fuzz::Inside(name, *part), "name inside the reply");
      fuzz::Check(name.find('\0') == std::string_view::npos, "name stops at its NUL");
    }
  }
  return 0;
}
