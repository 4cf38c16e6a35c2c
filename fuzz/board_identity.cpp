// The TSTBDPRES reply: header, then the board identity decoder.
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "wire/crate_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	const auto part = fuzz::DataPart("TSTBDPRES", fuzz::AsBytes(data, size));
	if (!part)
		return 0;
	const auto board = mf4410::wire::DecodeBoardIdentity(*part);
	if (!board)
		return 0;
	for (const std::string_view text : {board->model, board->description}) {
		fuzz::CheckText(*part, text, "board text");
		fuzz::Check(text.find(':') == std::string_view::npos, "text stops at its separator");
	}
	// Two texts with their ":" ends, then serial ":" firmware.
	fuzz::Check(board->model.size() + board->description.size() + 2 + 5 <= part->size(), "fields inside the data part");
	return 0;
}
