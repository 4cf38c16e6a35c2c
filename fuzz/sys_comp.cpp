// The GETSYSCOMP reply: header, then the system composition decoder.  The
// board words are as many as the crate words' low bytes add up to.
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "wire/crate_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	const auto part = fuzz::DataPart("GETSYSCOMP", fuzz::AsBytes(data, size));
	if (!part)
		return 0;
	const auto composition = mf4410::wire::DecodeSystemComposition(*part);
	if (!composition)
		return 0;

	fuzz::Check(!part->empty() && composition->crate_words.size() == std::to_integer<std::size_t>((*part)[0]),
	            "one word per counted crate");
	std::size_t boards = 0;
	for (const std::uint16_t word : composition->crate_words)
		boards += word & 0xFF;
	fuzz::Check(composition->board_words.size() == boards, "one word per board of every crate");
	fuzz::Check(2 + 2 * composition->crate_words.size() + (boards ? 1 + 4 * boards : 0) <= part->size(),
	            "words inside the data part");
	return 0;
}
