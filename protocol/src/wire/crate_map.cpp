/*
 * Decodes the data parts of TSTBDPRES, GETCRATEMAP and GETSYSCOMP replies with a Reader, reading
 * straight through and asking ok() afterwards. Every count read from a reply is checked against
 * the bytes left before a vector is sized for it.
 */
#include "wire/crate_map.h"

#include "wire/reader.h"

namespace mf4410::wire {

namespace {

// The smallest wire form of one crate-map entry: ":" and the 0 byte of an empty slot.
constexpr std::size_t kMinCrateMapEntryBytes = 2;

// Model and description each end at ":", a NUL or the reply's end; serial and firmware are
// big-endian words split by one separator. Any failure shows only in the reader's flag.
BoardIdentity ReadBoardIdentity(Reader &reader) noexcept
{
	BoardIdentity board;
	board.model = reader.text_until(':');
	board.description = reader.text_until(':');
	board.serial = reader.u16();
	reader.separator();
	board.firmware = reader.u16();
	return board;
}

} // namespace

std::optional<BoardIdentity> DecodeBoardIdentity(std::span<const std::byte> data) noexcept
{
	Reader reader(data);
	const BoardIdentity board = ReadBoardIdentity(reader);
	if (!reader.ok())
		return std::nullopt;
	return board;
}

std::optional<std::vector<BoardIdentity>> DecodeCrateMap(std::span<const std::byte> data)
{
	Reader reader(data);
	const std::uint16_t slot_count = reader.u16();
	// Each entry needs at least 2 bytes, so 3 slots need 6 bytes left; a count the data cannot
	// hold is refused before allocating.
	if (!reader.expect_at_least(slot_count, kMinCrateMapEntryBytes))
		return std::nullopt;
	std::vector<BoardIdentity> slots(slot_count);
	for (BoardIdentity &slot : slots) {
		reader.separator();
		// A copy of the reader peeks at the entry's first byte. A 0 marks an empty slot, which
		// keeps its default identity. Otherwise the original reader, not yet past that byte, reads
		// the full identity.
		Reader probe = reader;
		if (probe.u8() == 0 && probe.ok()) {
			reader = probe;
		} else {
			slot = ReadBoardIdentity(reader);
		}
		if (!reader.ok())
			return std::nullopt;
	}
	return slots;
}

std::optional<SystemComposition> DecodeSystemComposition(std::span<const std::byte> data)
{
	Reader reader(data);
	const std::uint8_t crate_count = reader.u8();
	reader.separator();
	// Each crate word takes 2 bytes.
	if (!reader.expect_at_least(crate_count, 2))
		return std::nullopt;
	SystemComposition composition;
	composition.crate_words.resize(crate_count);
	std::size_t board_count = 0;
	for (std::uint16_t &word : composition.crate_words) {
		word = reader.u16();
		// The low byte of each crate word counts its boards; e.g. low bytes 3 and 2 require 5
		// board words of 4 bytes each.
		board_count += word & 0xFF;
	}
	// With no board the crate may end its reply behind the crate words.
	if (board_count > 0)
		reader.separator();
	if (!reader.expect_at_least(board_count, 4))
		return std::nullopt;
	composition.board_words.resize(board_count);
	for (std::uint32_t &word : composition.board_words)
		word = reader.u32();
	return composition;
}

} // namespace mf4410::wire
