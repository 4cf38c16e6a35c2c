// The crate's system properties and commands: the table that names them, and
// one decoder (reply data to value) and one encoder (value to argument fields)
// per property.  No sockets: every decoder takes the data part of a reply.
#ifndef MF4410_PROTOCOL_SRC_WIRE_SYS_PROP_H
#define MF4410_PROTOCOL_SRC_WIRE_SYS_PROP_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "wire/writer.h"

namespace mf4410::wire {

enum class SysPropKind : std::uint8_t {
	read_only = 0,
	write_only = 1,
	read_write = 2,
	command = 3,
	end = 0xFF,
};

// The type code reported for a property: 0 text, 1 32-bit float, 2 16-bit
// integer, 3 32-bit integer, 4 16-bit integer widened from one signed byte,
// 5 32-bit integer, 6 boolean in 32 bits.  Only 0, 2 and 4 occur in the table.
enum class SysPropTypeCode : std::int32_t {
	text = 0,
	float32 = 1,
	int16 = 2,
	int32 = 3,
	int16_from_byte = 4,
	int32_other = 5,
	boolean32 = 6,
};

// A property value: a 16-bit integer or a text.
using SysPropValue = std::variant<std::int16_t, std::string>;

// Reads a value from the data part of the get command's reply; nothing when
// the data part is too short or inconsistent for it.
using SysPropDecoder = std::optional<SysPropValue> (*)(std::span<const std::byte> data);
// Writes the argument fields of the set command for a value of the row's form
// (a value of the other form writes none).  Never throws a variant error, so
// that no such type leaves the shared object.
using SysPropEncoder = void (*)(Writer &out, const SysPropValue &value) noexcept;

struct SysPropDesc {
	std::string_view name;
	SysPropKind kind;
	std::string_view set_command; // empty when there is none
	std::string_view get_command; // empty when there is none
	bool available;
	std::int32_t number; // the row's position
	// Reported by the information call: 0 read-only, 2 read-write.
	std::int32_t mode;
	SysPropTypeCode type_code;
	SysPropDecoder decode; // null for rows that cannot be read
	SysPropEncoder encode; // null for rows that cannot be written
	// The two exchanges of a command, first then second; empty for properties
	// and for commands that are not available.
	std::array<std::string_view, 2> steps;

	bool is_text() const noexcept { return type_code == SysPropTypeCode::text; }
};

// The 24 rows in their fixed order, then the end row "Nothing".
inline constexpr std::size_t kSysPropCount = 24;
extern const std::array<SysPropDesc, kSysPropCount + 1> kSysPropTable;

// The first row, before the end row, named exactly `name` (case-sensitive),
// or nullptr.  The end row is never found.
const SysPropDesc *FindSysProp(std::string_view name) noexcept;

// Length of the GETSYSNAME text the library works on ("model,symbolic").
inline constexpr std::size_t kSysNameChars = 79;

// ---- decoders ---------------------------------------------------------------

// The data part up to a NUL or its end.
std::optional<SysPropValue> DecodeWholeText(std::span<const std::byte> data);
// GETSYSNAME, cut to kSysNameChars: the text before the first ",", or the
// whole text when it has none.
std::optional<SysPropValue> DecodeModelName(std::span<const std::byte> data);
// GETSYSNAME, cut to kSysNameChars: the text after the first ",", blanks
// and further "," kept; empty when it has none.
std::optional<SysPropValue> DecodeSymbolicName(std::span<const std::byte> data);
// The first byte taken as signed 8-bit.
std::optional<SysPropValue> DecodeSignedByte(std::span<const std::byte> data);
// The first two bytes, big-endian.
std::optional<SysPropValue> DecodeWord(std::span<const std::byte> data);
// "%d:%d:%d:%d:%d" of the first five bytes, each signed 8-bit.
std::optional<SysPropValue> DecodeHvPowerSupplyState(std::span<const std::byte> data);
// "%d:%d" of the first two bytes, each signed 8-bit.
std::optional<SysPropValue> DecodeHvClockConfig(std::span<const std::byte> data);
// 3-byte records (signed 8-bit, unsigned 16-bit big-endian) up to the end,
// all numbers joined by ":"; nothing when a record is cut short.
std::optional<SysPropValue> DecodeFanStatus(std::span<const std::byte> data);
// A signed 16-bit line count and ":", then per line three fields each ended by
// ":", a text ended by a line feed, and one byte that is skipped.  The value
// is "f1:f2:f3:text\n" per line; a count of 0 or less gives "".  Nothing when
// the lines run past the data.
std::optional<SysPropValue> DecodeSessions(std::span<const std::byte> data);

// ---- encoders ---------------------------------------------------------------

// The characters of the text, without a NUL.
void EncodeText(Writer &out, const SysPropValue &value) noexcept;
// Two fields: the high byte, ":", the low byte.
void EncodeSplitWord(Writer &out, const SysPropValue &value) noexcept;
// The 16-bit value, big-endian.
void EncodeWord(Writer &out, const SysPropValue &value) noexcept;

} // namespace mf4410::wire

#endif // MF4410_PROTOCOL_SRC_WIRE_SYS_PROP_H
