/*
 * Converts between the control's automation values and the wrapper library's plain data: system
 * names, unit and firmware texts, parameter property names, numeric narrowing for channels and
 * written values, the mapping of system property type codes, and the splitting of name lists from
 * the library. system_name_at reseeds the C library's random generator, so it shares that state
 * with any other rand() caller in the process. Every other function depends only on its arguments.
 */
#include "conversions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "identity.h"

namespace tenvolt {

// The number is right-aligned in six places: 42 gives "system    42". 32 bytes hold the name with
// any int.
std::string system_name_for(int number)
{
	std::array<char, 32> text{};
	std::snprintf(text.data(), text.size(), "system%6d", number);
	return text.data();
}

std::string system_name_at(std::time_t now)
{
	std::srand(static_cast<unsigned>(now));
	// RAND_MAX is 2147483647 here; the low 15 bits give the number range 0 to
	// 32767 that the name format is made for.
	return system_name_for(std::rand() % 32768);
}

// Codes outside 0 to 8 give the empty text, as code 0 does.
std::string_view unit_name(std::int16_t code)
{
	static constexpr std::array<std::string_view, 9> kNames = {
	    "", "A", "V", "W", "C\xB0", "Hz", "bar", "V/s", "s",
	};
	if (code < 0 || static_cast<std::size_t>(code) >= kNames.size())
		return "";
	return kNames[static_cast<std::size_t>(code)];
}

// The minor byte is zero-padded to two digits: major 1 and minor 5 give "1.05". Both bytes promote
// to int for %d.
std::string firmware_release_text(std::uint8_t major, std::uint8_t minor)
{
	std::array<char, 16> text{};
	std::snprintf(text.data(), text.size(), "%d.%02d", major, minor);
	return text.data();
}

namespace {

struct PropertyEntry {
	std::string_view name;
	ParameterPropertyName property;
};
constexpr std::array<PropertyEntry, 8> kPropertyNames = {{
    {"Minval", ParameterPropertyName::Minval},
    {"Maxval", ParameterPropertyName::Maxval},
    {"Unit", ParameterPropertyName::Unit},
    {"Exp", ParameterPropertyName::Exp},
    {"Onstate", ParameterPropertyName::Onstate},
    {"Offstate", ParameterPropertyName::Offstate},
    {"Type", ParameterPropertyName::Type},
    {"Mode", ParameterPropertyName::Mode},
}};

// The names are ASCII, so a character compares equal only to its own code.
template <class Char>
std::optional<ParameterPropertyName> find_property(std::basic_string_view<Char> name)
{
	// std::equal with four iterators also requires equal lengths, so "Min" and "Minvalue" match
	// nothing. Case counts too, so "minval" is refused.
	const auto same = [](char a, Char b) { return static_cast<unsigned char>(a) == b; };
	for (const PropertyEntry &entry : kPropertyNames)
		if (std::equal(entry.name.begin(), entry.name.end(), name.begin(), name.end(), same))
			return entry.property;
	return std::nullopt;
}

} // namespace

std::optional<ParameterPropertyName> parse_parameter_property(std::string_view name)
{
	return find_property(name);
}

std::optional<ParameterPropertyName> parse_parameter_property(std::u16string_view name)
{
	return find_property(name);
}

// Returns a pointer into the table's literals, which stay valid for the whole program; a value not
// in the table gives the empty text.
const char *parameter_property_text(ParameterPropertyName property)
{
	for (const PropertyEntry &entry : kPropertyNames)
		if (entry.property == property)
			return entry.name.data(); // each literal ends with its NUL
	return "";
}

// Values beyond the largest float become infinities explicitly, because converting an out-of-range
// double to float is undefined. Values in range are simply cast.
float round_to_single(double value)
{
	constexpr double kFloatMax = std::numeric_limits<float>::max();
	if (value > kFloatMax)
		return std::numeric_limits<float>::infinity();
	if (value < -kFloatMax)
		return -std::numeric_limits<float>::infinity();
	return static_cast<float>(value);
}

std::optional<std::int32_t> truncate_to_int32(double value)
{
	if (std::isnan(value))
		return std::nullopt;
	constexpr double kMin = std::numeric_limits<std::int32_t>::min();
	constexpr double kMax = std::numeric_limits<std::int32_t>::max();
	if (value <= kMin)
		return std::numeric_limits<std::int32_t>::min();
	if (value >= kMax)
		return std::numeric_limits<std::int32_t>::max();
	return static_cast<std::int32_t>(value);
}

std::optional<std::uint16_t> channel_from_floating(double value)
{
	if (!std::isfinite(value))
		return std::nullopt;
	// fmod is exact, so this is the low 16 bits of the truncated value in
	// two's complement for any finite magnitude.
	double low = std::fmod(std::trunc(value), 65536.0);
	if (low < 0)
		low += 65536.0;
	return static_cast<std::uint16_t>(low);
}

// Library codes 2 and 4 both map to 16-bit integers, and 3 and 5 both map to 32-bit ones, so a
// client sees the same type for each pair. Negative codes and codes above 6 are refused.
std::optional<SystemPropertyKind> system_property_kind(std::int32_t type_code)
{
	switch (type_code) {
	case 0: return SystemPropertyKind{hvString, SystemValueKind::Text};
	case 1: return SystemPropertyKind{hvSingle, SystemValueKind::Single};
	case 2:
	case 4: return SystemPropertyKind{hvInteger, SystemValueKind::Int16};
	case 3:
	case 5: return SystemPropertyKind{hvLong, SystemValueKind::Int32};
	case 6: return SystemPropertyKind{hvBoolean, SystemValueKind::Boolean};
	default: return std::nullopt;
	}
}

// Reads count NUL-ended names laid back to back, as MakeNameBlock writes them. A null block yields
// count empty names, because resize pads the names never read.
std::vector<std::string> split_name_block(const char *block, std::uint16_t count)
{
	std::vector<std::string> names;
	names.reserve(count);
	for (std::uint16_t i = 0; i < count && block != nullptr; ++i) {
		names.emplace_back(block);
		block += names.back().size() + 1;
	}
	names.resize(count);
	return names;
}

// The list ends at the first cell that starts with a NUL, and a null list gives no names. strnlen
// keeps a name that fills all 10 bytes from running into the next cell.
std::vector<std::string> split_param_name_list(const char *list)
{
	constexpr std::size_t kCellBytes = 10;
	std::vector<std::string> names;
	for (const char *cell = list; cell != nullptr && cell[0] != '\0'; cell += kCellBytes)
		names.emplace_back(cell, strnlen(cell, kCellBytes));
	return names;
}

} // namespace tenvolt
