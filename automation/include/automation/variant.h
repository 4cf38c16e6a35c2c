// Automation variants: a kind tag (VARTYPE) and a value of that kind.
//
// Kinds held here: VT_EMPTY, VT_NULL, VT_I2, VT_I4, VT_R4, VT_R8, VT_BSTR,
// VT_DISPATCH, VT_ERROR, VT_BOOL, VT_UNKNOWN; VT_ARRAY combined with an
// element kind (a one-dimensional SAFEARRAY, see safearray.h); VT_BYREF
// combined with any of these or with VT_VARIANT (a pointer to storage that
// the variant does not own).
//
// A variant owns what it holds: a text, an interface reference, an array.
// VariantClear releases it; VariantCopy duplicates it. By-reference variants
// own nothing.
#ifndef AUTOMATION_VARIANT_H
#define AUTOMATION_VARIANT_H

#include <string>
#include <string_view>
#include <utility>

#include "automation/bstr.h"
#include "automation/export.h"
#include "automation/hresult.h"
#include "automation/types.h"

namespace automation {

class IUnknown;
class IDispatch;
struct SAFEARRAY;

using VARTYPE = std::uint16_t;

inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_NULL = 1;
inline constexpr VARTYPE VT_I2 = 2;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_R4 = 4;
inline constexpr VARTYPE VT_R8 = 5;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_DISPATCH = 9;
inline constexpr VARTYPE VT_ERROR = 10;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_VARIANT = 12; // only as an array element or by reference
inline constexpr VARTYPE VT_UNKNOWN = 13;
inline constexpr VARTYPE VT_VOID = 24;        // type descriptions only: no value
inline constexpr VARTYPE VT_HRESULT = 25;     // type descriptions only
inline constexpr VARTYPE VT_USERDEFINED = 29; // type descriptions only: an enumeration (held as VT_I4)
inline constexpr VARTYPE VT_ARRAY = 0x2000;
inline constexpr VARTYPE VT_BYREF = 0x4000;
inline constexpr VARTYPE VT_TYPEMASK = 0x0FFF;

// Flags of VariantChangeType.
inline constexpr USHORT VARIANT_NOVALUEPROP = 0x01; // accepted, no effect (no value properties here)
inline constexpr USHORT VARIANT_ALPHABOOL = 0x02;   // VT_BOOL to text gives "True"/"False", not "-1"/"0"

struct VARIANT {
	VARTYPE vt;
	WORD wReserved1;
	WORD wReserved2;
	WORD wReserved3;
	union {
		LONGLONG llVal; // spans the whole value, so the data word can be cleared as one
		LONG lVal;
		SHORT iVal;
		FLOAT fltVal;
		DOUBLE dblVal;
		VARIANT_BOOL boolVal;
		SCODE scode;
		BSTR bstrVal;
		IUnknown *punkVal;
		IDispatch *pdispVal;
		SAFEARRAY *parray;
		SHORT *piVal;
		LONG *plVal;
		FLOAT *pfltVal;
		DOUBLE *pdblVal;
		VARIANT_BOOL *pboolVal;
		SCODE *pscode;
		BSTR *pbstrVal;
		IUnknown **ppunkVal;
		IDispatch **ppdispVal;
		SAFEARRAY **pparray;
		VARIANT *pvarVal;
		void *byref;
	};
};

using VARIANTARG = VARIANT;

// The kinds whose value is held in the variant itself, so that a variant of
// them owns nothing.
constexpr bool is_plain_kind(VARTYPE vt)
{
	switch (vt) {
	case VT_EMPTY:
	case VT_NULL:
	case VT_I2:
	case VT_I4:
	case VT_R4:
	case VT_R8:
	case VT_ERROR:
	case VT_BOOL: return true;
	default: return false;
	}
}

// Sets the kind to VT_EMPTY and clears the value. Does not release anything.
AUTOMATION_API void VariantInit(VARIANT *v);
// Releases what v holds and leaves it VT_EMPTY. DISP_E_BADVARTYPE (v
// unchanged) for a kind this layer does not know; E_INVALIDARG for null.
AUTOMATION_API HRESULT VariantClear(VARIANT *v);
// Clears dest, then makes it a copy of src: a new text, one more interface
// reference, a copy of an array. A by-reference variant is copied as the
// reference. dest == src is a no-op.
AUTOMATION_API HRESULT VariantCopy(VARIANT *dest, const VARIANT *src);
// As VariantCopy, but a by-reference src is copied as the value it refers to.
AUTOMATION_API HRESULT VariantCopyInd(VARIANT *dest, const VARIANT *src);

// Converts src to kind vt into dest (dest may be src; on failure dest is left
// as it was). By-reference sources are read through. The conversions are the
// usual automation ones:
//   - VT_EMPTY becomes 0, 0.0, "" or false; VT_NULL converts to nothing.
//   - Floating values become integers rounded to the nearest, halves to even
//     (2.5 -> 2, 3.5 -> 4); VT_BOOL gives -1 or 0; any non-zero number gives
//     VARIANT_TRUE.
//   - A value outside the range of the target (40000 to VT_I2, 1e40 to VT_R4,
//     NaN to an integer) gives DISP_E_OVERFLOW.
//   - A text converts to a number when, blanks around it aside, it is a
//     decimal number with an optional sign, fraction and exponent ("-12",
//     "1500.7", "1e3"), read with a decimal point whatever the process locale;
//     to VT_BOOL also "True" and "False" in any case. Anything else gives
//     DISP_E_TYPEMISMATCH.
//   - Numbers become decimal texts ("-12", "1500.7", shortest form that reads
//     back to the same value); VT_BOOL becomes "-1"/"0" (with
//     VARIANT_ALPHABOOL "True"/"False").
//   - VT_ERROR, interfaces and arrays convert only to their own kind (a copy);
//     VT_DISPATCH also to VT_UNKNOWN.
// DISP_E_BADVARTYPE for a target kind this layer does not hold.
AUTOMATION_API HRESULT VariantChangeType(VARIANT *dest, const VARIANT *src, USHORT flags, VARTYPE vt);
AUTOMATION_API HRESULT VariantChangeTypeEx(VARIANT *dest, const VARIANT *src, LCID lcid, USHORT flags, VARTYPE vt);

// Owns one VARIANT and clears it when destroyed. Copies go through
// VariantCopy (std::bad_alloc when that fails); moves hand the value over.
class AUTOMATION_API Variant
{
public:
	Variant() : v_{} {} // VT_EMPTY, as VariantInit leaves it
	Variant(SHORT value);
	Variant(LONG value);
	Variant(FLOAT value);
	Variant(DOUBLE value);
	Variant(bool value);
	// Texts are 8-bit (ISO-8859-1) or UTF-16.
	Variant(std::string_view latin1);
	Variant(const char *latin1) : Variant(std::string_view(latin1 ? latin1 : "")) {}
	Variant(std::u16string_view text);
	Variant(const char16_t *text) : Variant(std::u16string_view(text ? text : u"")) {}
	Variant(const Bstr &text);
	// Copies a raw variant (VariantCopy).
	explicit Variant(const VARIANT &other);
	Variant(const Variant &other) : Variant(other.v_) {}
	Variant(Variant &&other) noexcept;
	Variant &operator=(Variant other) noexcept
	{
		std::swap(v_, other.v_);
		return *this;
	}
	~Variant()
	{
		if (!is_plain_kind(v_.vt)) // most end empty or of a plain kind: nothing to release
			VariantClear(&v_);
	}

	// VT_ERROR with the given code.
	static Variant error(SCODE code);
	// The marker of a left-out optional argument: VT_ERROR DISP_E_PARAMNOTFOUND.
	static Variant missing() { return error(DISP_E_PARAMNOTFOUND); }
	// Takes over what raw holds and leaves raw VT_EMPTY.
	static Variant attach(VARIANT &raw);

	// Moves the held value into raw storage owned by the caller (which must
	// not hold anything to release) and leaves this VT_EMPTY.
	void detach(VARIANT *raw);
	// Clears the held value and returns the slot for an [out] VARIANT*.
	VARIANT *put();

	VARIANT *get() { return &v_; }
	const VARIANT &ref() const { return v_; }
	VARTYPE vt() const { return v_.vt; }
	bool is_missing() const { return v_.vt == VT_ERROR && v_.scode == DISP_E_PARAMNOTFOUND; }

	// Converts in place (VariantChangeType with no flags).
	HRESULT change_type(VARTYPE vt);

private:
	VARIANT v_;
};

} // namespace automation

#endif
