// One-dimensional automation arrays (SAFEARRAY).
//
// An array has one dimension with a lower bound and an element count, and an
// element kind: VT_I2, VT_I4, VT_R4, VT_R8, VT_BOOL, VT_BSTR, VT_VARIANT,
// VT_DISPATCH or VT_UNKNOWN. It owns its elements: destroying it frees the
// texts, clears the variants and releases the interfaces. Element indices run
// from the lower bound to lower bound + count - 1. Arrays of more than one
// dimension are not made here.
#ifndef AUTOMATION_SAFEARRAY_H
#define AUTOMATION_SAFEARRAY_H

#include <utility>

#include "automation/export.h"
#include "automation/hresult.h"
#include "automation/types.h"
#include "automation/variant.h"

namespace automation {

struct SAFEARRAYBOUND {
	ULONG cElements;
	LONG lLbound;
};

// Read the fields through the functions below; they are laid out for this
// layer only.
struct SAFEARRAY {
	USHORT cDims; // always 1
	USHORT fFeatures;
	ULONG cbElements; // bytes per element
	ULONG cLocks;     // SafeArrayAccessData nesting
	void *pvData;
	VARTYPE vt; // element kind
	SAFEARRAYBOUND rgsabound[1];
};

// A new array of count elements, each zero (null texts, VT_EMPTY variants).
// Null for an element kind not listed above, when the upper bound (lower
// bound + count - 1) does not fit a LONG, or when memory runs out.
AUTOMATION_API SAFEARRAY *SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
// The same with a bound list; null unless cDims is 1.
AUTOMATION_API SAFEARRAY *SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND *bounds);
// Frees the array and its elements; null is accepted. DISP_E_ARRAYISLOCKED
// (nothing freed) while its data is accessed.
AUTOMATION_API HRESULT SafeArrayDestroy(SAFEARRAY *psa);
// Makes *out a deep copy of psa (a null psa gives a null copy).
AUTOMATION_API HRESULT SafeArrayCopy(SAFEARRAY *psa, SAFEARRAY **out);

// 1 for an array, 0 for null.
AUTOMATION_API UINT SafeArrayGetDim(SAFEARRAY *psa);
AUTOMATION_API UINT SafeArrayGetElemsize(SAFEARRAY *psa);
AUTOMATION_API HRESULT SafeArrayGetVartype(SAFEARRAY *psa, VARTYPE *vt);
// Bounds of dimension nDim (only 1 exists; DISP_E_BADINDEX otherwise). An
// empty array has upper bound lower bound - 1.
AUTOMATION_API HRESULT SafeArrayGetLBound(SAFEARRAY *psa, UINT nDim, LONG *bound);
AUTOMATION_API HRESULT SafeArrayGetUBound(SAFEARRAY *psa, UINT nDim, LONG *bound);

// Copies element *index out into *pv, which receives a value of the element
// kind (a SHORT*, a BSTR* that the caller then owns, a VARIANT* that the
// caller then clears, ...). DISP_E_BADINDEX for an index outside the bounds.
AUTOMATION_API HRESULT SafeArrayGetElement(SAFEARRAY *psa, const LONG *index, void *pv);
// Stores a copy of a value into element *index, releasing the old element.
// As in the automation model, pv points at the value for numbers and
// variants (SHORT*, VARIANT*) but IS the text for VT_BSTR (a BSTR, copied)
// and the interface for VT_DISPATCH and VT_UNKNOWN.
AUTOMATION_API HRESULT SafeArrayPutElement(SAFEARRAY *psa, const LONG *index, void *pv);
// Gives direct access to the element storage; balance with Unaccess. While
// accessed the array cannot be destroyed.
AUTOMATION_API HRESULT SafeArrayAccessData(SAFEARRAY *psa, void **data);
AUTOMATION_API HRESULT SafeArrayUnaccessData(SAFEARRAY *psa);

// Owns one array and destroys it when destroyed.
class SafeArray
{
public:
	SafeArray() = default;
	// A new vector; an empty owner when SafeArrayCreateVector fails.
	SafeArray(VARTYPE vt, LONG lower_bound, ULONG count) : a_(SafeArrayCreateVector(vt, lower_bound, count)) {}
	SafeArray(const SafeArray &) = delete;
	SafeArray &operator=(const SafeArray &) = delete;
	SafeArray(SafeArray &&other) noexcept : a_(std::exchange(other.a_, nullptr)) {}
	SafeArray &operator=(SafeArray &&other) noexcept
	{
		std::swap(a_, other.a_);
		return *this;
	}
	~SafeArray() { SafeArrayDestroy(a_); }

	static SafeArray attach(SAFEARRAY *a)
	{
		SafeArray s;
		s.a_ = a;
		return s;
	}
	SAFEARRAY *detach() { return std::exchange(a_, nullptr); }
	SAFEARRAY *get() const { return a_; }
	explicit operator bool() const { return a_ != nullptr; }

private:
	SAFEARRAY *a_ = nullptr;
};

} // namespace automation

#endif
