// The configuration cache: what a GETSYSINFO reply says about the crate.
#ifndef MF4410_PROTOCOL_SRC_WIRE_SYS_INFO_H
#define MF4410_PROTOCOL_SRC_WIRE_SYS_INFO_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace mf4410::wire {

enum class ParamType : std::uint16_t {
	numeric = 0,
	on_off = 1,
	channel_status = 2,
	board_status = 3,
};

// One parameter descriptor (32 bytes on the wire).
struct ParamDesc {
	static constexpr std::size_t kWireBytes = 32;
	static constexpr std::size_t kNameBytes = 10;
	static constexpr std::size_t kStateBytes = 8;

	std::array<char, kNameBytes> name{}; // as received, NUL-padded
	// Characters before the first NUL of `name` (all 10 when there is none),
	// found once when decoded: a lookup by name then tells most other names
	// apart by their length alone.
	std::uint8_t name_length = 0;
	std::uint16_t type = 0; // a ParamType value, or another number the crate sent
	bool writable = false;
	bool is_signed = false;
	// Type 1 only; NUL-terminated only when the crate sent a NUL within 8 bytes.
	std::array<char, kStateBytes> on_state{};
	std::array<char, kStateBytes> off_state{};
	// Every other type.
	std::int32_t minimum = 0; // raw crate value
	std::int32_t maximum = 0; // raw crate value
	std::uint16_t divide_flag = 0;
	std::uint16_t scale = 0;
	std::uint16_t unit = 0;
	std::int16_t exponent = 0;

	// The name up to its first NUL (all 10 bytes when there is none).
	std::string_view name_text() const noexcept { return {name.data(), name_length}; }
	bool has_name(std::string_view text) const noexcept { return name_text() == text; }
	bool is_numeric() const noexcept { return type == static_cast<std::uint16_t>(ParamType::numeric); }
};

// Positions in SysInfo::params.
using ParamIndexList = std::vector<std::uint16_t>;

struct ChanInfo {
	ParamIndexList params;
};

struct SlotInfo {
	std::int16_t slot = 0;
	ParamIndexList board_params;
	std::vector<ChanInfo> channels; // indexed by channel number
};

struct SysInfo {
	std::vector<ParamDesc> params;
	std::vector<SlotInfo> slots;
	// The reply data that the session decoded this cache from (DecodeSysInfo
	// leaves it empty): a refresh that gets the same data again keeps the cache.
	std::vector<std::byte> source;

	// True when `data` are byte for byte those of `source`.
	bool decoded_from(std::span<const std::byte> data) const noexcept;
	// The first slot record, in cache order, whose number is `slot`, or nullptr.
	const SlotInfo *find_slot(std::uint16_t slot) const noexcept;
	// The channel record, or nullptr when `channel` is at or above the slot's channel count.
	static const ChanInfo *find_channel(const SlotInfo &slot, std::uint16_t channel) noexcept;
	// Walks `list` in order and returns the first descriptor named exactly
	// `name` (case-sensitive), or nullptr.
	const ParamDesc *find_param(const ParamIndexList &list, std::string_view name) const noexcept;
};

// Decodes the data part of a GETSYSINFO reply.  Returns nothing when the data
// is shorter than its counts need, or an index lies outside the descriptor
// list; nothing is allocated for a count that the data cannot hold.  Bytes
// after the last slot block are ignored, and so is a missing ":" after the
// very last index list.  Throws std::bad_alloc when memory runs out.
std::optional<SysInfo> DecodeSysInfo(std::span<const std::byte> data);

} // namespace mf4410::wire

#endif // MF4410_PROTOCOL_SRC_WIRE_SYS_INFO_H
