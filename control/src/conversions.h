// The control's value rules that need no automation type: system names,
// unit texts, firmware releases, property names and the number conversions
// of ParameterValue and of the channel argument.
#ifndef CONTROL_SRC_CONVERSIONS_H
#define CONTROL_SRC_CONVERSIONS_H

#include <cstdint>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tenvolt {

// "system%6d" of number: always 12 characters for 0 to 32767.
std::string system_name_for(int number);

// The system name of an object constructed at `now`: the runtime generator
// seeded with the whole second, one number from 0 to 32767 drawn. Two objects
// made in the same second therefore share one name.
std::string system_name_at(std::time_t now);

// The 8-bit (ISO-8859-1) text of a parameter's unit code: "" for 0 and for
// any code outside 1 to 8, "C\xB0" (degrees Celsius) for 4.
std::string_view unit_name(std::int16_t code);

// "%d.%02d" of the firmware bytes, both unsigned: 1.05, 0.00 for an empty slot.
std::string firmware_release_text(std::uint8_t major, std::uint8_t minor);

// The eight property names that ParameterProperty accepts, matched exactly.
enum class ParameterPropertyName { Minval, Maxval, Unit, Exp, Onstate, Offstate, Type, Mode };
std::optional<ParameterPropertyName> parse_parameter_property(std::string_view name);
// The same on an automation text, without an 8-bit copy of it.
std::optional<ParameterPropertyName> parse_parameter_property(std::u16string_view name);
// The name of a property as the libraries know it, NUL-terminated.
const char *parameter_property_text(ParameterPropertyName property);

// A floating value rounded to single precision; magnitudes beyond the float
// range become infinities, as IEEE rounding gives, without undefined
// behaviour.
float round_to_single(double value);

// A floating value truncated towards zero into 32 bits, saturating at the
// ends of the range; NaN has no integer form (nullopt).
std::optional<std::int32_t> truncate_to_int32(double value);

// The channel number of a floating Channel argument: the value truncated
// towards zero, then its low 16 bits (taken exactly, also beyond the 64-bit
// range); NaN and the infinities give nullopt.
std::optional<std::uint16_t> channel_from_floating(double value);

// How the control carries a system-property value, by the library's type code.
enum class SystemValueKind { Text, Single, Int16, Int32, Boolean };
struct SystemPropertyKind {
	std::int32_t property_type; // an hvSystemPropertyType value
	SystemValueKind kind;
};
std::optional<SystemPropertyKind> system_property_kind(std::int32_t type_code);

// The value of type T at the start of a value cell or buffer that the
// libraries wrote (no alignment needed).
template <class T>
T cell_as(const void *bytes)
{
	T value;
	std::memcpy(&value, bytes, sizeof value);
	return value;
}

// The names of a NameBlock: count NUL-terminated texts back to back.
std::vector<std::string> split_name_block(const char *block, std::uint16_t count);

// The names of a ParamNameList: 10-byte cells, each a NUL-terminated name,
// ended by a cell whose first byte is 0.
std::vector<std::string> split_param_name_list(const char *list);

} // namespace tenvolt

#endif
