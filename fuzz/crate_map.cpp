// The GETCRATEMAP decoder on a whole reply: every entry it gives lies inside
// the reply, and the slot count fits the bytes it took.
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "wire/crate_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::span<const std::byte> reply = fuzz::AsBytes(data, size);
  const auto part = fuzz::DataPart("GETCRATEMAP", reply);
  if (!part) return 0;
  const auto slots = mf4410::wire::DecodeCrateMap(*part);
  if (!slots) return 0;
  for (const mf4410::wire::BoardIdentity &slot : *slots) {
    for (const std::string_view text : {slot.model, slot.description}) {
      fuzz::Check(fuzz::Inside(text, *part), "text inside the reply");
      fuzz::Check(text.find(':') == std::string_view::npos && text.find('\0') == std::string_view::npos,
                  "text stops at its separator");
    }
  }
  fuzz::Check(2 + slots->size() * 2 <= part->size(), "every slot takes at least two bytes");
  return 0;
}
