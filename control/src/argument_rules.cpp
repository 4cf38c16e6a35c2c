/*
 * Implements the argument rules that the members of HVPowerSupply share: the tests for a left-out
 * optional VARIANT, Slot and Channel into a Target, the two numeric forms of a written value, the
 * connection type and address kinds, and the building of automation arrays. The readers return
 * nullopt or false rather than an error code and leave the HRESULT to the calling member. The
 * array builders give their array to the out VARIANT only after every element is in place.
 */
#include "argument_rules.h"

#include <automation/safearray.h>

#include "conversions.h"
#include "identity.h"

namespace tenvolt {

using namespace automation;

bool is_absent_loose(const VARIANT &v)
{
	return v.vt == VT_ERROR || v.lVal == DISP_E_PARAMNOTFOUND;
}

bool is_absent_strict(const VARIANT &v)
{
	return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND;
}

// The slot is reinterpreted as unsigned, so -1 becomes 65535. Integer channels return at once.
// Floating channels go through channel_from_floating and then reach the refusal check: a VT_R8 of
// -1.5 gives channel 65535, and a NaN is refused.
std::optional<Target> target_of(SHORT slot, const VARIANT &channel)
{
	Target target{static_cast<std::uint16_t>(slot), std::nullopt};
	switch (channel.vt) {
	case VT_ERROR:
		if (!is_absent_strict(channel))
			return std::nullopt;
		return target;
	case VT_I2: target.channel = static_cast<std::uint16_t>(channel.iVal); return target;
	case VT_I4: target.channel = static_cast<std::uint16_t>(channel.lVal); return target;
	case VT_R4: target.channel = channel_from_floating(channel.fltVal); break;
	case VT_R8: target.channel = channel_from_floating(channel.dblVal); break;
	default: return std::nullopt;
	}
	if (!target.channel)
		return std::nullopt;
	return target;
}

std::optional<ValueForms> value_forms_of(const VARIANT &v)
{
	switch (v.vt) {
	case VT_I2: return ValueForms{static_cast<float>(v.iVal), v.iVal};
	case VT_I4: return ValueForms{static_cast<float>(v.lVal), v.lVal};
	// A float keeps its exact value and only its integer form is truncated, so 2.9 gives 2.9 and
	// 2.
	case VT_R4:
		if (std::optional<std::int32_t> integer = truncate_to_int32(v.fltVal))
			return ValueForms{v.fltVal, *integer};
		return std::nullopt;
	case VT_R8:
		// A double beyond the float range becomes an infinite single while its integer form
		// saturates: 1e40 gives +inf and 2147483647.
		if (std::optional<std::int32_t> integer = truncate_to_int32(v.dblVal))
			return ValueForms{round_to_single(v.dblVal), *integer};
		return std::nullopt;
	default: return std::nullopt;
	}
}

bool address_kind_accepted(std::int16_t connection_type, VARTYPE kind)
{
	if (connection_type == hvKORBUS)
		return kind == VT_I2 || kind == VT_I4;
	return kind == VT_BSTR;
}

std::optional<std::int16_t> connection_type_of(const VARIANT &v)
{
	LONG type = 0;
	if (v.vt == VT_I2)
		type = v.iVal;
	else if (v.vt == VT_I4)
		type = v.lVal;
	else
		return std::nullopt;
	// The range test runs on the 32-bit value before narrowing, so 65536 in a VT_I4 is refused
	// instead of wrapping to 0.
	if (type < hvTCPIP || type > hvKORBUS)
		return std::nullopt;
	return static_cast<std::int16_t>(type);
}

// Copies into a local first and replaces dest only after VariantCopy succeeds, so a failure leaves
// dest as it was. attach hands the copy's ownership to dest.
HRESULT copy_variant(const VARIANT &src, Variant &dest)
{
	VARIANT copy;
	VariantInit(&copy);
	if (HRESULT hr = VariantCopy(&copy, &src); FAILED(hr))
		return hr;
	dest = Variant::attach(copy);
	return S_OK;
}

HRESULT make_text_array(const std::vector<std::string> &names, VARIANT *out)
{
	// Each text is converted into a temporary that Bstr frees on every path, and
	// SafeArrayPutElement stores a copy of it.
	SafeArray array(VT_BSTR, 0, static_cast<ULONG>(names.size()));
	if (!array)
		return E_OUTOFMEMORY;
	for (std::size_t i = 0; i < names.size(); ++i) {
		const LONG index = static_cast<LONG>(i);
		Bstr text = Bstr::attach(bstr_from_latin1(names[i]));
		if (!text.get())
			return E_OUTOFMEMORY;
		if (FAILED(SafeArrayPutElement(array.get(), &index, text.get())))
			return E_OUTOFMEMORY;
	}
	out->vt = VT_ARRAY | VT_BSTR;
	out->parray = array.detach();
	return S_OK;
}

HRESULT make_short_array(const std::vector<SHORT> &values, VARIANT *out)
{
	SafeArray array(VT_I2, 0, static_cast<ULONG>(values.size()));
	if (!array)
		return E_OUTOFMEMORY;
	for (std::size_t i = 0; i < values.size(); ++i) {
		const LONG index = static_cast<LONG>(i);
		SHORT value = values[i];
		if (FAILED(SafeArrayPutElement(array.get(), &index, &value)))
			return E_OUTOFMEMORY;
	}
	out->vt = VT_ARRAY | VT_I2;
	out->parray = array.detach();
	return S_OK;
}

} // namespace tenvolt
