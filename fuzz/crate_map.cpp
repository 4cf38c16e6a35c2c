// The GETCRATEMAP reply: header, then the crate-map decoder.  Every text of
// every slot lies inside the data part and stops before a ":" or a NUL.
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "wire/crate_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const auto part = fuzz::DataPart("GETCRATEMAP", fuzz::AsBytes(data, size));
  if (!part) return 0;
  const auto slots = mf4410::wire::DecodeCrateMap(*part);
  if (!slots) return 0;

  const std::size_t count = fuzz::LeadingCount(*part);
  fuzz::Check(slots->size() == count, "one entry per counted slot");
  for (const mf4410::wire::BoardIdentity &slot : *slots) {
    fuzz::CheckText(*part, slot.model, "model");
    fuzz::CheckText(*part, slot.description, "description");
    fuzz::Check(slot.model.find(':') == std::string_view::npos && slot.description.find(':') == std::string_view::npos,
                "texts stop at their \":\"");
  }
  return 0;
}
