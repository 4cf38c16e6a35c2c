// How the members of HVPowerSupply read their automation arguments: the two
// tests for a left-out optional parameter, the channel rule, the two number
// forms of a new parameter value and the address kinds.
#ifndef CONTROL_SRC_ARGUMENT_RULES_H
#define CONTROL_SRC_ARGUMENT_RULES_H

#include <automation/hresult.h>
#include <automation/variant.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tenvolt {

// The loose test of Connect and GetCrateMap: kind VT_ERROR whatever the
// code, or a 32-bit data word equal to DISP_E_PARAMNOTFOUND whatever the kind.
bool is_absent_loose(const automation::VARIANT &v);

// The strict test of the Channel arguments: VT_ERROR holding
// DISP_E_PARAMNOTFOUND.
bool is_absent_strict(const automation::VARIANT &v);

// Which part of a slot a call addresses: the board (no channel) or one channel.
struct Target {
	std::uint16_t slot;
	std::optional<std::uint16_t> channel;
};

// The Target of Slot and an optional Channel: VT_I2 and VT_I4 give their low
// 16 bits, VT_R4 and VT_R8 their value truncated towards zero and then its
// low 16 bits; any other kind (a VT_ERROR with another code among them), and
// a NaN or infinite float, is refused (nullopt).
std::optional<Target> target_of(automation::SHORT slot, const automation::VARIANT &channel);

// A new parameter value in the two forms that a write can send.
struct ValueForms {
	float single;
	std::int32_t integer;
};

// VT_I2/VT_I4 give the value and its float; VT_R4 the value and its
// truncation; VT_R8 its rounding to single precision and its truncation. The
// truncation saturates at the ends of the 32-bit range. Any other kind, and
// NaN, is refused (nullopt).
std::optional<ValueForms> value_forms_of(const automation::VARIANT &v);

// Whether an address variant is of a kind that the connection type accepts:
// a text for hvTCPIP and hvRS232, VT_I2 or VT_I4 for hvKORBUS. Kinds compare
// exactly, so a reference or an array is never accepted.
bool address_kind_accepted(std::int16_t connection_type, automation::VARTYPE kind);

// The connection type that a ConnType argument gives: a VT_I2 or VT_I4
// holding 0, 1 or 2; nullopt for any other kind or value.
std::optional<std::int16_t> connection_type_of(const automation::VARIANT &v);

// Replaces `dest` by a copy of `src`; on failure (memory) `dest` keeps its
// value and the failure is returned.
automation::HRESULT copy_variant(const automation::VARIANT &src, automation::Variant &dest);

// A new one-dimensional array of texts (lower bound 0) holding `names` as
// automation texts, given to `out` as VT_ARRAY | VT_BSTR. E_OUTOFMEMORY when
// memory runs out; `out` is then untouched.
automation::HRESULT make_text_array(const std::vector<std::string> &names, automation::VARIANT *out);

// The same for 16-bit integers (VT_ARRAY | VT_I2).
automation::HRESULT make_short_array(const std::vector<automation::SHORT> &values, automation::VARIANT *out);

} // namespace tenvolt

#endif
