/*
 * Manages VARIANT lifetimes and conversions: init, clear, copy, copy through a reference, type
 * change, and the Variant wrapper. Each public entry checks the kind with is_known_kind and turns
 * a by-reference source into a borrowed plain value with dereference. It builds its result in a
 * local and clears the destination only after that, so a failed copy or conversion leaves the
 * destination as it was. Conversions pass through a double: numbers, booleans and texts become a
 * number, and integer targets then round half to even with a range check.
 */
#include "automation/variant.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

#include "automation/dispatch.h"
#include "automation/safearray.h"
#include "automation/unknown.h"

namespace automation {
namespace {

bool is_array_element_kind(VARTYPE t)
{
	switch (t) {
	case VT_I2:
	case VT_I4:
	case VT_R4:
	case VT_R8:
	case VT_BOOL:
	case VT_BSTR:
	case VT_VARIANT:
	case VT_DISPATCH:
	case VT_UNKNOWN: return true;
	default: return false;
	}
}

// The plain kinds plus the kinds that own a string or an interface.
bool is_value_kind(VARTYPE t)
{
	return is_plain_kind(t) || t == VT_BSTR || t == VT_DISPATCH || t == VT_UNKNOWN;
}

// Kinds a variant may hold: plain values, arrays, and references to either
// (VT_VARIANT only by reference).
bool is_known_kind(VARTYPE vt)
{
	const VARTYPE base = vt & VT_TYPEMASK;
	const bool byref = vt & VT_BYREF;
	// For example, VT_ARRAY|VT_I4 is known, while VT_BYREF|VT_EMPTY is not, since it has no value
	// to point at.
	if (vt & VT_ARRAY)
		return is_array_element_kind(base) && (vt & ~(VT_ARRAY | VT_BYREF | VT_TYPEMASK)) == 0;
	if (vt & ~(VT_BYREF | VT_TYPEMASK))
		return false;
	if (byref)
		return base == VT_VARIANT || (is_value_kind(base) && base != VT_EMPTY && base != VT_NULL);
	return is_value_kind(base);
}

void set_empty(VARIANT *v)
{
	// Zeroes the reserved words and the 8-byte llVal as well, so a later reader of any smaller
	// member sees 0.
	v->vt = VT_EMPTY;
	v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
	v->llVal = 0;
}

// The value a by-reference variant points at, as a plain variant that
// borrows (does not own) anything it holds.
std::optional<VARIANT> dereference(const VARIANT &v)
{
	if (!(v.vt & VT_BYREF))
		return v;
	if (!v.byref)
		return std::nullopt;
	if ((v.vt & ~VT_BYREF) == VT_VARIANT) {
		if (v.pvarVal->vt == (VT_BYREF | VT_VARIANT))
			return std::nullopt; // one level only
		return dereference(*v.pvarVal);
	}
	VARIANT out;
	set_empty(&out);
	out.vt = v.vt & ~VT_BYREF;
	if (out.vt & VT_ARRAY) {
		out.parray = *v.pparray;
		return out;
	}
	switch (out.vt) {
	case VT_I2: out.iVal = *v.piVal; break;
	case VT_BOOL: out.boolVal = *v.pboolVal; break;
	case VT_I4: out.lVal = *v.plVal; break;
	case VT_ERROR: out.scode = *v.pscode; break;
	case VT_R4: out.fltVal = *v.pfltVal; break;
	case VT_R8: out.dblVal = *v.pdblVal; break;
	case VT_BSTR: out.bstrVal = *v.pbstrVal; break;
	case VT_DISPATCH: out.pdispVal = *v.ppdispVal; break;
	case VT_UNKNOWN: out.punkVal = *v.ppunkVal; break;
	default: return std::nullopt;
	}
	return out;
}

// Copies a plain (not by-reference) variant into dest, which holds nothing.
HRESULT copy_value(VARIANT *dest, const VARIANT &src)
{
	VARIANT out = src;
	if (src.vt & VT_ARRAY) {
		if (const HRESULT hr = SafeArrayCopy(src.parray, &out.parray); FAILED(hr))
			return hr;
	} else if (src.vt == VT_BSTR && src.bstrVal) {
		out.bstrVal = SysAllocStringLen(src.bstrVal, SysStringLen(src.bstrVal));
		if (!out.bstrVal)
			return E_OUTOFMEMORY;
	} else if ((src.vt == VT_DISPATCH || src.vt == VT_UNKNOWN) && src.punkVal) {
		src.punkVal->AddRef();
	}
	*dest = out;
	return S_OK;
}

// ---- conversions ---------------------------------------------------------

// Rounds to the nearest integer, halves to even, as automation does.
double round_half_even(double x)
{
	const double r = std::floor(x);
	const double diff = x - r;
	if (diff > 0.5)
		return r + 1;
	if (diff < 0.5)
		return r;
	return std::fmod(r, 2.0) == 0 ? r : r + 1;
}

// lower must already be lowercase: only a is folded.
bool equals_ignoring_case(std::string_view a, std::string_view lower)
{
	if (a.size() != lower.size())
		return false;
	for (std::size_t i = 0; i < a.size(); ++i) {
		if (std::tolower(static_cast<unsigned char>(a[i])) != lower[i])
			return false;
	}
	return true;
}

// The number a text holds; with bool_words also "True" (-1) and "False" (0).
// A magnitude beyond double gives infinity (with its sign), one too small
// for double gives 0.
std::optional<double> number_from_text(std::u16string_view text, bool bool_words)
{
	const std::string s = latin1_from_utf16(text);
	const std::size_t first = s.find_first_not_of(" \t");
	if (first == std::string::npos)
		return std::nullopt;
	const std::size_t last = s.find_last_not_of(" \t");
	std::string_view t(s.data() + first, last - first + 1);
	if (bool_words) {
		if (equals_ignoring_case(t, "true"))
			return -1.0;
		if (equals_ignoring_case(t, "false"))
			return 0.0;
	}
	// from_chars does not accept '+', so one is dropped here. A second '+' or a space after it
	// makes the text invalid.
	if (t.front() == '+')
		t.remove_prefix(1);
	if (t.empty() || t.front() == '+' || t.front() == ' ')
		return std::nullopt;
	double value = 0;
	const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
	if (end != t.data() + t.size())
		return std::nullopt;
	// from_chars leaves value untouched on overflow, so the exponent's sign decides the result:
	// "1e-400" gives 0 and "-1e400" gives minus infinity.
	if (ec == std::errc::result_out_of_range) {
		const bool negative = t.front() == '-';
		const std::size_t e = t.find_first_of("eE");
		const bool tiny = e != t.npos && e + 1 < t.size() && t[e + 1] == '-';
		if (tiny)
			return negative ? -0.0 : 0.0;
		return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
	}
	if (ec != std::errc() || std::isnan(value) || std::isinf(value))
		return std::nullopt; // no "nan", "inf"
	return value;
}

// The numeric value of a plain variant, for conversions to numbers and
// booleans (to_bool: texts may also say "True" or "False").
// DISP_E_TYPEMISMATCH when it has none.
HRESULT numeric_value(const VARIANT &v, bool to_bool, double *out)
{
	switch (v.vt) {
	case VT_EMPTY: *out = 0; return S_OK;
	case VT_I2: *out = v.iVal; return S_OK;
	// True counts as -1, the value of VARIANT_TRUE.
	case VT_BOOL: *out = v.boolVal ? -1 : 0; return S_OK;
	case VT_I4: *out = v.lVal; return S_OK;
	case VT_R4: *out = v.fltVal; return S_OK;
	case VT_R8: *out = v.dblVal; return S_OK;
	case VT_BSTR: {
		const auto n = number_from_text(bstr_view(v.bstrVal), to_bool);
		if (!n)
			return DISP_E_TYPEMISMATCH;
		*out = *n;
		return S_OK;
	}
	default: return DISP_E_TYPEMISMATCH;
	}
}

template <class Int>
HRESULT to_integer(double x, Int *out)
{
	if (std::isnan(x))
		return DISP_E_OVERFLOW;
	const double r = round_half_even(x);
	if (r < static_cast<double>(std::numeric_limits<Int>::min()) ||
	    r > static_cast<double>(std::numeric_limits<Int>::max()))
		return DISP_E_OVERFLOW;
	*out = static_cast<Int>(r);
	return S_OK;
}

template <class T>
std::u16string format_number(T value)
{
	// to_chars gives the shortest text that reads back exactly. Its 'e' is upper-cased, so 1e+20
	// becomes "1E+20", and a failure gives an empty string.
	char buf[64];
	const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
	std::u16string out;
	if (ec != std::errc())
		return out;
	for (const char *p = buf; p != end; ++p)
		out.push_back(*p == 'e' ? u'E' : static_cast<char16_t>(*p));
	return out;
}

HRESULT text_of(const VARIANT &v, USHORT flags, std::u16string *out)
{
	switch (v.vt) {
	case VT_EMPTY: out->clear(); return S_OK;
	case VT_I2: *out = format_number(static_cast<int>(v.iVal)); return S_OK;
	case VT_I4: *out = format_number(v.lVal); return S_OK;
	case VT_R4: *out = format_number(v.fltVal); return S_OK;
	case VT_R8: *out = format_number(v.dblVal); return S_OK;
	case VT_BOOL:
		if (flags & VARIANT_ALPHABOOL)
			*out = v.boolVal ? u"True" : u"False";
		else
			*out = v.boolVal ? u"-1" : u"0";
		return S_OK;
	case VT_BSTR: *out = bstr_view(v.bstrVal); return S_OK;
	default: return DISP_E_TYPEMISMATCH;
	}
}

// Converts plain src to kind vt into *out (which holds nothing).
HRESULT convert(const VARIANT &src, USHORT flags, VARTYPE vt, VARIANT *out)
{
	set_empty(out);
	if (src.vt == vt)
		return copy_value(out, src);
	if (src.vt == VT_NULL || (src.vt & VT_ARRAY) || (vt & VT_ARRAY))
		return DISP_E_TYPEMISMATCH;
	double n = 0;
	switch (vt) {
	case VT_EMPTY: return S_OK;
	case VT_I2:
	case VT_I4:
	case VT_R4:
	case VT_R8:
	case VT_BOOL: {
		if (const HRESULT hr = numeric_value(src, vt == VT_BOOL, &n); FAILED(hr))
			return hr;
		break;
	}
	case VT_BSTR: {
		std::u16string text;
		if (const HRESULT hr = text_of(src, flags, &text); FAILED(hr))
			return hr;
		out->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
		if (!out->bstrVal)
			return E_OUTOFMEMORY;
		out->vt = VT_BSTR;
		return S_OK;
	}
	case VT_UNKNOWN:
		if (src.vt != VT_DISPATCH)
			return DISP_E_TYPEMISMATCH;
		if (const HRESULT hr = copy_value(out, src); FAILED(hr))
			return hr;
		out->vt = VT_UNKNOWN;
		return S_OK;
	case VT_NULL:
	case VT_DISPATCH:
	case VT_ERROR: return DISP_E_TYPEMISMATCH;
	default: return DISP_E_BADVARTYPE;
	}
	HRESULT hr = S_OK;
	switch (vt) {
	case VT_I2: hr = to_integer(n, &out->iVal); break;
	case VT_I4: hr = to_integer(n, &out->lVal); break;
	case VT_R4:
		// A finite value beyond float's range overflows. Infinity from text overflows, but an
		// infinite R8 becomes an infinite float.
		if (std::isfinite(n) && std::fabs(n) > std::numeric_limits<float>::max())
			return DISP_E_OVERFLOW;
		if (std::isinf(n) && src.vt == VT_BSTR)
			return DISP_E_OVERFLOW;
		out->fltVal = static_cast<float>(n);
		break;
	case VT_R8:
		if (std::isinf(n) && src.vt == VT_BSTR)
			return DISP_E_OVERFLOW;
		out->dblVal = n;
		break;
	// Any nonzero value is true, so 0.1 gives VARIANT_TRUE.
	case VT_BOOL: out->boolVal = n != 0 ? VARIANT_TRUE : VARIANT_FALSE; break;
	default: break;
	}
	if (FAILED(hr)) {
		set_empty(out);
		return hr;
	}
	out->vt = vt;
	return S_OK;
}

} // namespace

void VariantInit(VARIANT *v)
{
	// A null pointer is ignored.
	if (v)
		set_empty(v);
}

HRESULT VariantClear(VARIANT *v)
{
	if (!v)
		return E_INVALIDARG;
	// Most variants cleared are of these.
	if (is_plain_kind(v->vt)) {
		set_empty(v);
		return S_OK;
	}
	if (!is_known_kind(v->vt))
		return DISP_E_BADVARTYPE;
	// By-reference variants own nothing: only the variant itself is reset. An unknown kind returns
	// before anything is touched.
	if (!(v->vt & VT_BYREF)) {
		if (v->vt & VT_ARRAY) {
			if (const HRESULT hr = SafeArrayDestroy(v->parray); FAILED(hr))
				return hr;
		} else if (v->vt == VT_BSTR) {
			SysFreeString(v->bstrVal);
		} else if ((v->vt == VT_DISPATCH || v->vt == VT_UNKNOWN) && v->punkVal) {
			v->punkVal->Release();
		}
	}
	set_empty(v);
	return S_OK;
}

// References are copied shallowly, so both variants point at the same storage, and values are
// copied deeply. Copying a variant onto itself does nothing.
HRESULT VariantCopy(VARIANT *dest, const VARIANT *src)
{
	if (!dest || !src)
		return E_INVALIDARG;
	if (dest == src)
		return S_OK;
	if (!is_known_kind(src->vt))
		return DISP_E_BADVARTYPE;
	VARIANT copy;
	if (src->vt & VT_BYREF) {
		copy = *src;
	} else if (const HRESULT hr = copy_value(&copy, *src); FAILED(hr)) {
		return hr;
	}
	if (const HRESULT hr = VariantClear(dest); FAILED(hr)) {
		VariantClear(&copy);
		return hr;
	}
	*dest = copy;
	return S_OK;
}

// The copy is taken from the dereferenced value, so the result is always a plain variant that owns
// its contents.
HRESULT VariantCopyInd(VARIANT *dest, const VARIANT *src)
{
	if (!dest || !src)
		return E_INVALIDARG;
	if (!is_known_kind(src->vt))
		return DISP_E_BADVARTYPE;
	const auto value = dereference(*src);
	if (!value)
		return E_INVALIDARG;
	VARIANT copy;
	if (const HRESULT hr = copy_value(&copy, *value); FAILED(hr))
		return hr;
	if (const HRESULT hr = VariantClear(dest); FAILED(hr)) {
		VariantClear(&copy);
		return hr;
	}
	*dest = copy;
	return S_OK;
}

// The target must be a plain value kind or a known array kind, never a reference. dest may be src,
// as change_type uses: the conversion owns its own data before dest is cleared.
HRESULT VariantChangeType(VARIANT *dest, const VARIANT *src, USHORT flags, VARTYPE vt)
{
	if (!dest || !src)
		return E_INVALIDARG;
	if (!is_known_kind(src->vt))
		return DISP_E_BADVARTYPE;
	if ((vt & VT_BYREF) || ((vt & VT_ARRAY) && !is_known_kind(vt)) || (!(vt & VT_ARRAY) && !is_value_kind(vt)))
		return DISP_E_BADVARTYPE;
	const auto value = dereference(*src);
	if (!value)
		return E_INVALIDARG;
	VARIANT converted;
	if (const HRESULT hr = convert(*value, flags, vt, &converted); FAILED(hr))
		return hr;
	if (const HRESULT hr = VariantClear(dest); FAILED(hr)) {
		VariantClear(&converted);
		return hr;
	}
	*dest = converted;
	return S_OK;
}

HRESULT VariantChangeTypeEx(VARIANT *dest, const VARIANT *src, LCID, USHORT flags, VARTYPE vt)
{
	// The locale is ignored.
	return VariantChangeType(dest, src, flags, vt);
}

// ---- Variant -------------------------------------------------------------

Variant::Variant(SHORT value) : Variant()
{
	v_.vt = VT_I2;
	v_.iVal = value;
}

Variant::Variant(LONG value) : Variant()
{
	v_.vt = VT_I4;
	v_.lVal = value;
}

Variant::Variant(FLOAT value) : Variant()
{
	v_.vt = VT_R4;
	v_.fltVal = value;
}

Variant::Variant(DOUBLE value) : Variant()
{
	v_.vt = VT_R8;
	v_.dblVal = value;
}

Variant::Variant(bool value) : Variant()
{
	v_.vt = VT_BOOL;
	v_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

Variant::Variant(std::string_view latin1) : Variant()
{
	// Bstr releases its string into v_, which then owns it.
	v_.bstrVal = Bstr(latin1).detach();
	v_.vt = VT_BSTR;
}

Variant::Variant(std::u16string_view text) : Variant()
{
	v_.bstrVal = Bstr(text).detach();
	v_.vt = VT_BSTR;
}

Variant::Variant(const Bstr &text) : Variant()
{
	// A separate copy, so text keeps its own string.
	v_.bstrVal = text.copy();
	v_.vt = VT_BSTR;
}

Variant::Variant(const VARIANT &other) : Variant()
{
	// Only a lack of memory throws. Any other failure, such as an unknown kind, leaves this
	// variant empty.
	const HRESULT hr = VariantCopy(&v_, &other);
	if (hr == E_OUTOFMEMORY)
		throw std::bad_alloc();
}

Variant::Variant(Variant &&other) noexcept : v_(other.v_)
{
	// The source is left empty so its destructor frees nothing.
	set_empty(&other.v_);
}

Variant Variant::error(SCODE code)
{
	Variant v;
	v.v_.vt = VT_ERROR;
	v.v_.scode = code;
	return v;
}

Variant Variant::attach(VARIANT &raw)
{
	Variant v;
	// Takes ownership: raw is emptied without being cleared, so its contents are not released
	// twice.
	v.v_ = raw;
	set_empty(&raw);
	return v;
}

void Variant::detach(VARIANT *raw)
{
	*raw = v_;
	set_empty(&v_);
}

VARIANT *Variant::put()
{
	// Clears first, so a function writing a fresh value through the pointer does not leak the old
	// one.
	VariantClear(&v_);
	return &v_;
}

HRESULT Variant::change_type(VARTYPE vt)
{
	// Converts in place, and on failure the value stays as it was.
	return VariantChangeType(&v_, &v_, 0, vt);
}

} // namespace automation
