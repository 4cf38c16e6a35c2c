// Replies that describe the crate as a whole: board identities, the crate map
// and the system composition.
#ifndef MF4410_PROTOCOL_SRC_WIRE_CRATE_MAP_H
#define MF4410_PROTOCOL_SRC_WIRE_CRATE_MAP_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace mf4410::wire {

// What TSTBDPRES and GETCRATEMAP tell about one board: model ":" description
// ":" serial number ":" firmware word.  The texts point into the reply.
struct BoardIdentity {
	std::string_view model;
	std::string_view description;
	std::uint16_t serial = 0;
	std::uint16_t firmware = 0; // high byte major, low byte minor

	std::uint8_t firmware_major() const noexcept { return static_cast<std::uint8_t>(firmware >> 8); }
	std::uint8_t firmware_minor() const noexcept { return static_cast<std::uint8_t>(firmware & 0xFF); }
};

// The data part of a TSTBDPRES reply; nothing when it is too short.
std::optional<BoardIdentity> DecodeBoardIdentity(std::span<const std::byte> data) noexcept;

// The data part of a GETCRATEMAP reply: one entry per slot from slot 0; an
// empty slot (a lone 0 byte on the wire) has empty texts and zeros.  Nothing
// when the data part is shorter than its slot count needs.
std::optional<std::vector<BoardIdentity>> DecodeCrateMap(std::span<const std::byte> data);

// The data part of a GETSYSCOMP reply: the crate count, one word per crate
// whose low byte is its number of boards, and one word per board of all the
// crates together.
struct SystemComposition {
	std::vector<std::uint16_t> crate_words;
	std::vector<std::uint32_t> board_words;
};

// Nothing when the data part is shorter than its counts need.
std::optional<SystemComposition> DecodeSystemComposition(std::span<const std::byte> data);

} // namespace mf4410::wire

#endif // MF4410_PROTOCOL_SRC_WIRE_CRATE_MAP_H
