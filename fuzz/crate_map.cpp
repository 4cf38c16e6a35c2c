// The GETCRATEMAP reply: header, then the crate-map decoder.  Every text of
// every slot lies inside the data part and stops before a ":" or a NUL.
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "wire/crate_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	const auto part = fuzz::DataPart("GETCRATEMAP", fuzz::AsBytes(data, size));
	if (!part)
		return 0;
	const auto slots = mf4410::wire::DecodeCrateMap(*part);
	if (!slots)
		return 0;

	const std::size_t count = fuzz::LeadingCount(*part);
	fuzz::Check(slots->size() == count, "one entry per counted slot");
	for (const mf4410::wire::BoardIdentity &slot : *slots) {
		for (const std::string_view text : {slot.model, slot.description}) {
			fuzz::CheckText(*part, text, "board text");
			fuzz::Check(text.find(':') == std::string_view::npos, "text stops at its separator");
		}
	}
	fuzz::Check(2 + slots->size() * 2 <= part->size(), "every slot takes at least two bytes");
	return 0;
}
