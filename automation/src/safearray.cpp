/*
 * Implements one-dimensional SAFEARRAYs over a fixed set of element types. Creation allocates a
 * zeroed block of cbElements-sized slots, and every read, write, copy and destroy goes through
 * element_at, copy_element and release_element, which know how each type owns its content: BSTRs
 * are duplicated and freed, VARIANTs copied and cleared, interface pointers AddRef'd and Released,
 * and other types copied bytewise. Only dimension 1 exists, with rgsabound[0] holding the count
 * and lower bound. cLocks counts SafeArrayAccessData calls, and SafeArrayDestroy refuses the array
 * until each one is matched by SafeArrayUnaccessData.
 */
#include "automation/safearray.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "automation/dispatch.h"
#include "automation/unknown.h"

namespace automation {
namespace {

// The slot size of each storable element type; 0 marks any other type, which makes
// SafeArrayCreateVector return null.
ULONG element_size(VARTYPE vt)
{
	switch (vt) {
	case VT_I2:
	case VT_BOOL: return sizeof(SHORT);
	case VT_I4: return sizeof(LONG);
	case VT_R4: return sizeof(FLOAT);
	case VT_R8: return sizeof(DOUBLE);
	case VT_BSTR: return sizeof(BSTR);
	case VT_VARIANT: return sizeof(VARIANT);
	case VT_DISPATCH:
	case VT_UNKNOWN: return sizeof(IUnknown *);
	default: return 0;
	}
}

std::byte *element_at(SAFEARRAY *psa, ULONG offset)
{
	// The product is taken in size_t so a large offset times the slot size does not wrap at 32
	// bits.
	return static_cast<std::byte *>(psa->pvData) + std::size_t{offset} * psa->cbElements;
}

// The offset of *index from the lower bound, when it is inside the bounds.
bool offset_of(const SAFEARRAY *psa, const LONG *index, ULONG *offset)
{
	// 64-bit arithmetic keeps index minus a negative lower bound from overflowing; with lower
	// bound -2 and 5 elements, indexes -2..2 map to offsets 0..4.
	const std::int64_t off = std::int64_t{*index} - psa->rgsabound[0].lLbound;
	if (off < 0 || off >= std::int64_t{psa->rgsabound[0].cElements})
		return false;
	*offset = static_cast<ULONG>(off);
	return true;
}

// Frees whatever the slot owns, then zeroes it so the slot reads as empty to a later release or
// put.
void release_element(SAFEARRAY *psa, ULONG offset)
{
	std::byte *p = element_at(psa, offset);
	switch (psa->vt) {
	case VT_BSTR: {
		BSTR b;
		std::memcpy(&b, p, sizeof b);
		SysFreeString(b);
		break;
	}
	case VT_VARIANT: VariantClear(reinterpret_cast<VARIANT *>(p)); break;
	case VT_DISPATCH:
	case VT_UNKNOWN: {
		IUnknown *u;
		std::memcpy(&u, p, sizeof u);
		if (u)
			u->Release();
		break;
	}
	default: break;
	}
	std::memset(p, 0, psa->cbElements);
}

// Copies the value at source (laid out as an element) into the element slot
// dest, which holds nothing.
HRESULT copy_element(VARTYPE vt, const std::byte *source, std::byte *dest, ULONG size)
{
	switch (vt) {
	case VT_BSTR: {
		BSTR b;
		std::memcpy(&b, source, sizeof b);
		BSTR copy = nullptr;
		if (b && !(copy = SysAllocStringLen(b, SysStringLen(b))))
			return E_OUTOFMEMORY;
		std::memcpy(dest, &copy, sizeof copy);
		return S_OK;
	}
	case VT_VARIANT: {
		auto *d = reinterpret_cast<VARIANT *>(dest);
		VariantInit(d);
		return VariantCopy(d, reinterpret_cast<const VARIANT *>(source));
	}
	case VT_DISPATCH:
	case VT_UNKNOWN: {
		IUnknown *u;
		std::memcpy(&u, source, sizeof u);
		if (u)
			u->AddRef();
		std::memcpy(dest, &u, sizeof u);
		return S_OK;
	}
	// VT_I2, VT_BOOL, VT_I4, VT_R4 and VT_R8 own nothing, so their bytes are copied as they are.
	default: std::memcpy(dest, source, size); return S_OK;
	}
}

// Does not look at cLocks; SafeArrayDestroy checks it before calling here.
void free_array(SAFEARRAY *psa)
{
	for (ULONG i = 0; i < psa->rgsabound[0].cElements; ++i)
		release_element(psa, i);
	std::free(psa->pvData);
	delete psa;
}

} // namespace

SAFEARRAY *SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements)
{
	const ULONG size = element_size(vt);
	if (size == 0)
		return nullptr;
	// The last index must fit a LONG so SafeArrayGetUBound can return it; lower bound LONG max
	// with 2 elements is refused.
	const std::int64_t upper = std::int64_t{lLbound} + cElements - 1;
	if (upper > std::numeric_limits<LONG>::max() || upper < std::numeric_limits<LONG>::min())
		return nullptr;
	// Keeps the calloc size product from overflowing.
	if (cElements > std::numeric_limits<std::size_t>::max() / size)
		return nullptr;
	auto *psa = new (std::nothrow) SAFEARRAY{};
	if (!psa)
		return nullptr;
	// At least one slot is asked for, so a null result means only a failed allocation, even for
	// zero elements.
	psa->pvData = std::calloc(cElements ? cElements : 1, size);
	if (!psa->pvData) {
		delete psa;
		return nullptr;
	}
	psa->cDims = 1;
	psa->cbElements = size;
	psa->vt = vt;
	psa->rgsabound[0] = {cElements, lLbound};
	// The block is already zeroed; VariantInit still marks each VARIANT slot empty explicitly.
	if (vt == VT_VARIANT) {
		for (ULONG i = 0; i < cElements; ++i)
			VariantInit(reinterpret_cast<VARIANT *>(element_at(psa, i)));
	}
	return psa;
}

SAFEARRAY *SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND *bounds)
{
	if (cDims != 1 || !bounds)
		return nullptr;
	return SafeArrayCreateVector(vt, bounds[0].lLbound, bounds[0].cElements);
}

HRESULT SafeArrayDestroy(SAFEARRAY *psa)
{
	if (!psa)
		return S_OK;
	if (psa->cLocks)
		return DISP_E_ARRAYISLOCKED;
	free_array(psa);
	return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY *psa, SAFEARRAY **out)
{
	if (!out)
		return E_INVALIDARG;
	*out = nullptr;
	if (!psa)
		return S_OK;
	// The copy gets the same type and bounds; if an element copy fails, free_array releases the
	// slots already filled, and the untouched zeroed slots hold nothing to free.
	SAFEARRAY *copy = SafeArrayCreateVector(psa->vt, psa->rgsabound[0].lLbound, psa->rgsabound[0].cElements);
	if (!copy)
		return E_OUTOFMEMORY;
	for (ULONG i = 0; i < psa->rgsabound[0].cElements; ++i) {
		if (const HRESULT hr = copy_element(psa->vt, element_at(psa, i), element_at(copy, i), psa->cbElements);
		    FAILED(hr)) {
			free_array(copy);
			return hr;
		}
	}
	*out = copy;
	return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY *psa)
{
	return psa ? psa->cDims : 0;
}

UINT SafeArrayGetElemsize(SAFEARRAY *psa)
{
	return psa ? psa->cbElements : 0;
}

HRESULT SafeArrayGetVartype(SAFEARRAY *psa, VARTYPE *vt)
{
	if (!psa || !vt)
		return E_INVALIDARG;
	*vt = psa->vt;
	return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY *psa, UINT nDim, LONG *bound)
{
	if (!psa || !bound)
		return E_INVALIDARG;
	if (nDim != 1)
		return DISP_E_BADINDEX;
	*bound = psa->rgsabound[0].lLbound;
	return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY *psa, UINT nDim, LONG *bound)
{
	if (!psa || !bound)
		return E_INVALIDARG;
	if (nDim != 1)
		return DISP_E_BADINDEX;
	// Creation guarantees lower bound + count - 1 fits a LONG.
	*bound = static_cast<LONG>(std::int64_t{psa->rgsabound[0].lLbound} + psa->rgsabound[0].cElements - 1);
	return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY *psa, const LONG *index, void *pv)
{
	if (!psa || !index || !pv)
		return E_INVALIDARG;
	ULONG offset;
	if (!offset_of(psa, index, &offset))
		return DISP_E_BADINDEX;
	return copy_element(psa->vt, element_at(psa, offset), static_cast<std::byte *>(pv), psa->cbElements);
}

HRESULT SafeArrayPutElement(SAFEARRAY *psa, const LONG *index, void *pv)
{
	if (!psa || !index)
		return E_INVALIDARG;
	// For these types pv is itself the value, and it may be null, so its own address serves as the
	// source slot.
	const bool pointer_is_value = psa->vt == VT_BSTR || psa->vt == VT_DISPATCH || psa->vt == VT_UNKNOWN;
	if (!pv && !pointer_is_value)
		return E_INVALIDARG;
	ULONG offset;
	if (!offset_of(psa, index, &offset))
		return DISP_E_BADINDEX;
	// The new value is first copied into a VARIANT-sized buffer, the largest slot size, so a
	// failed copy leaves the old element in place.
	alignas(VARIANT) std::byte fresh[sizeof(VARIANT)];
	const std::byte *source = static_cast<const std::byte *>(pv);
	if (pointer_is_value)
		source = reinterpret_cast<const std::byte *>(&pv);
	if (const HRESULT hr = copy_element(psa->vt, source, fresh, psa->cbElements); FAILED(hr))
		return hr;
	release_element(psa, offset);
	std::memcpy(element_at(psa, offset), fresh, psa->cbElements);
	return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY *psa, void **data)
{
	if (!psa || !data)
		return E_INVALIDARG;
	// Each call must be matched by SafeArrayUnaccessData before SafeArrayDestroy succeeds.
	++psa->cLocks;
	*data = psa->pvData;
	return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY *psa)
{
	if (!psa)
		return E_INVALIDARG;
	// An unaccess with no matching access is refused instead of wrapping the count below zero.
	if (psa->cLocks == 0)
		return E_UNEXPECTED;
	--psa->cLocks;
	return S_OK;
}

} // namespace automation
