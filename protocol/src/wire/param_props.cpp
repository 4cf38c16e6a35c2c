/*
 * Answers parameter-property queries and builds parameter-name lists from the cached system info.
 * FindParamProp maps a property name to its code by a linear search of the table. WriteParamProp
 * then writes that property of one descriptor into the caller's cell, in the width the property
 * needs.
 */
#include "wire/param_props.h"

#include <algorithm>
#include <cstring>

#include "wire/scaling.h"

namespace mf4410::wire {

// The codes equal the ParamProp values, so FindParamProp casts them directly; the end row lies
// outside the search.
const std::array<ParamPropDesc, kParamPropCount + 1> kParamPropTable = {{
    {"Type", 0},
    {"Mode", 1},
    {"Sign", 2},
    {"Minval", 3},
    {"Maxval", 4},
    {"Unit", 5},
    {"Exp", 6},
    {"Onstate", 7},
    {"Offstate", 8},
    {"NULL", 9},
}};

namespace {

// The values of the control's access-mode enumeration; write-only is never reported.
constexpr std::int32_t kModeReadOnly = 0;
constexpr std::int32_t kModeReadWrite = 2;

template <class T>
void Store(void *value, T number) noexcept
{
	// memcpy writes exactly sizeof(T) bytes and does not require the caller's cell to be aligned
	// for T.
	std::memcpy(value, &number, sizeof number);
}

void StoreStateText(void *value, const std::array<char, ParamDesc::kStateBytes> &text) noexcept
{
	// The text stops at its first NUL or at the array's end; the copy plus its NUL writes length +
	// 1 bytes.
	const auto end = std::find(text.begin(), text.end(), '\0');
	const auto length = static_cast<std::size_t>(end - text.begin());
	auto *out = static_cast<char *>(value);
	std::memcpy(out, text.data(), length);
	out[length] = '\0';
}

} // namespace

std::optional<ParamProp> FindParamProp(std::string_view name) noexcept
{
	for (std::size_t i = 0; i < kParamPropCount; ++i) {
		if (kParamPropTable[i].name == name)
			return static_cast<ParamProp>(kParamPropTable[i].code);
	}
	return std::nullopt;
}

void WriteParamProp(const ParamDesc &desc, ParamProp prop, void *value) noexcept
{
	switch (prop) {
	case ParamProp::type: return Store<std::int32_t>(value, desc.type);
	case ParamProp::mode: return Store<std::int32_t>(value, desc.writable ? kModeReadWrite : kModeReadOnly);
	case ParamProp::sign: return Store<std::int32_t>(value, desc.is_signed ? 1 : 0);
	// The limits are stored signed; the cast keeps their bits, so RawToValue reads them as
	// unsigned under a divide flag and as signed otherwise.
	case ParamProp::min_value: return Store<float>(value, RawToValue(desc, static_cast<std::uint32_t>(desc.minimum)));
	case ParamProp::max_value: return Store<float>(value, RawToValue(desc, static_cast<std::uint32_t>(desc.maximum)));
	case ParamProp::unit: return Store<std::uint16_t>(value, desc.unit);
	case ParamProp::exponent: return Store<std::int16_t>(value, desc.exponent);
	case ParamProp::on_state: return StoreStateText(value, desc.on_state);
	case ParamProp::off_state: return StoreStateText(value, desc.off_state);
	}
}

voltaryx::MallocList<char> MakeParamNameList(const SysInfo &info, const ParamIndexList &list)
{
	// The lambda gives the name text of the descriptor at each index of `list`; MakeCellList turns
	// these texts into the list's fixed-size cells.
	return voltaryx::MakeCellList<kParamNameCellBytes>(
	    list, [&info](std::uint16_t index) { return info.params[index].name_text(); });
}

} // namespace mf4410::wire
