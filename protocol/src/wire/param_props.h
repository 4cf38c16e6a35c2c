// Parameter properties and parameter-name lists, answered from the cache.
#ifndef MF4410_PROTOCOL_SRC_WIRE_PARAM_PROPS_H
#define MF4410_PROTOCOL_SRC_WIRE_PARAM_PROPS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include <voltaryx/malloc_list.h>

#include "wire/sys_info.h"

namespace mf4410::wire {

enum class ParamProp : std::int16_t {
	type = 0,
	mode = 1,
	sign = 2,
	min_value = 3,
	max_value = 4,
	unit = 5,
	exponent = 6,
	on_state = 7,
	off_state = 8,
};

struct ParamPropDesc {
	std::string_view name;
	std::int16_t code;
};

// The property names in their search order, then the end row "NULL" (code 9),
// which names no property.
inline constexpr std::size_t kParamPropCount = 9;
extern const std::array<ParamPropDesc, kParamPropCount + 1> kParamPropTable;

// The property named exactly `name` (case-sensitive); nothing for any other
// name, "NULL" included.
std::optional<ParamProp> FindParamProp(std::string_view name) noexcept;

// Writes the property's value to `value`: a signed 32-bit number for type,
// mode (0 read-only, 2 read-write) and sign; a float scaled like a value read
// for the limits; a 16-bit number for unit and exponent; the state text and a
// NUL (at most 9 bytes) for the state texts.  Only those bytes are written.  A
// field that the parameter's type does not carry reads as 0 or as an empty
// text, since the cache keeps it zeroed.
void WriteParamProp(const ParamDesc &desc, ParamProp prop, void *value) noexcept;

// One cell of a parameter-name list: the name and a NUL.
inline constexpr std::size_t kParamNameCellBytes = 10;

// The name list of `list` for the caller: one cell per parameter with the
// name of its descriptor cut to 9 characters and ended by a NUL, in list
// order, then the end cell of zeros.  Throws std::bad_alloc.
voltaryx::MallocList<char> MakeParamNameList(const SysInfo &info, const ParamIndexList &list);

} // namespace mf4410::wire

#endif // MF4410_PROTOCOL_SRC_WIRE_PARAM_PROPS_H
