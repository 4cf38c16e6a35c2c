// The object HVPowerSupply: construction, its interfaces, the extent and its
// persistence, the design-time face and the class information. The members
// of IHVPowerSupply live in connection.cpp, crate_members.cpp and
// system_members.cpp.
#include "HVPowerSupply.h"

#include <cstring>
#include <ctime>

#include "conversions.h"
#include "module_lock.h"

namespace tenvolt {

using namespace automation;

namespace {

// The address of a new object, until a client sets its own.
constexpr std::string_view kDefaultAddress = "192.168.1.1";

// A new control's extent: 2 inches square, in 0.01 mm.
constexpr LONG kDefaultExtent = 5080;

// Draw passes this text's size to TextOut, so the title is drawn without its terminating NUL.
constexpr std::string_view kFaceTitle = "TOLM HVPowerSupply";

// The persisted state: "_cx" then "_cy", each 32-bit unsigned, little-endian.
constexpr ULONG kPersistedBytes = 8;

// Writes the low byte first, whatever the host's byte order: 0x01020304 becomes the bytes 04 03 02
// 01.
void put_u32(BYTE *out, ULONG value)
{
	for (int i = 0; i < 4; ++i)
		out[i] = static_cast<BYTE>(value >> (8 * i));
}

// The inverse of put_u32: the bytes 04 03 02 01 give 0x01020304. Each byte is widened to ULONG
// before its shift, so a high byte shifted by 24 never goes through a signed int.
ULONG get_u32(const BYTE *in)
{
	ULONG value = 0;
	for (int i = 0; i < 4; ++i)
		value |= ULONG{in[i]} << (8 * i);
	return value;
}

} // namespace

// A new object starts with the default address, a 5080 by 5080 extent and dirty_ false. Its system
// name comes from the current time, so two objects made within the same second get the same name.
HVPowerSupply::HVPowerSupply()
    : DispatchImpl<IHVPowerSupply>(LIBID_TOLM_TENVOLTLib, IID_IHVPowerSupply, kTypeLibraryMajor, kTypeLibraryMinor),
      extent_{kDefaultExtent, kDefaultExtent}, m_Address(kDefaultAddress),
      m_SystemName(system_name_at(std::time(nullptr)))
{
	// Paired with module_unlock in the destructor, so every object counts in the module lock from
	// construction until its last Release.
	module_lock();
}

HVPowerSupply::~HVPowerSupply()
{
	module_unlock();
}

// IDispatch and IUnknown resolve to the IHVPowerSupply base, and IPersist to IPersistStreamInit,
// so each of these requests yields one pointer. The AddRef at the end gives the caller a reference
// of its own.
HRESULT HVPowerSupply::QueryInterface(REFIID riid, void **ppv)
{
	if (!ppv)
		return E_POINTER;
	if (riid == IID_IHVPowerSupply || riid == IID_IDispatch || riid == IID_IUnknown)
		*ppv = static_cast<IHVPowerSupply *>(this);
	else if (riid == IID_IViewObject)
		*ppv = static_cast<IViewObject *>(this);
	else if (riid == IID_IOleObject)
		*ppv = static_cast<IOleObject *>(this);
	else if (riid == IID_IPersistStreamInit || riid == IID_IPersist)
		*ppv = static_cast<IPersistStreamInit *>(this);
	else if (riid == IID_IProvideClassInfo || riid == IID_IProvideClassInfo2)
		*ppv = static_cast<IProvideClassInfo2 *>(this);
	else {
		*ppv = nullptr;
		// On refusal *ppv is set to null before E_NOINTERFACE is returned.
		return E_NOINTERFACE;
	}
	AddRef();
	return S_OK;
}

ULONG HVPowerSupply::AddRef()
{
	return ++references_;
}

ULONG HVPowerSupply::Release()
{
	// The count is taken into a local before any delete, so nothing of the object is read after it
	// is gone; the last Release returns 0.
	const ULONG left = --references_;
	if (left == 0)
		delete this;
	return left;
}

// Only the content aspect is accepted. The object becomes dirty only when the size really changes,
// so setting the same extent again leaves IsDirty at S_FALSE.
HRESULT HVPowerSupply::SetExtent(DWORD dwDrawAspect, SIZEL *psizel)
{
	if (dwDrawAspect != DVASPECT_CONTENT)
		return E_INVALIDARG;
	if (!psizel)
		return E_POINTER;
	if (psizel->cx != extent_.cx || psizel->cy != extent_.cy)
		dirty_ = true;
	extent_ = *psizel;
	return S_OK;
}

HRESULT HVPowerSupply::GetExtent(DWORD dwDrawAspect, SIZEL *psizel)
{
	if (dwDrawAspect != DVASPECT_CONTENT)
		return E_INVALIDARG;
	if (!psizel)
		return E_POINTER;
	*psizel = extent_;
	return S_OK;
}

// Frames the bounds and centres the title on their middle point: bounds 0,0,200,100 put the text's
// centred baseline at 100,50.
HRESULT HVPowerSupply::Draw(DWORD dwDrawAspect, HDC hdcDraw, const RECTL *lprcBounds)
{
	if (dwDrawAspect != DVASPECT_CONTENT || !hdcDraw || !lprcBounds)
		return E_INVALIDARG;
	const RECTL &rc = *lprcBounds;
	Rectangle(hdcDraw, rc.left, rc.top, rc.right, rc.bottom);
	SetTextAlign(hdcDraw, TA_CENTER | TA_BASELINE);
	// Sums in 64 bits, so that no bounds overflow; the division truncates
	// towards zero.
	const int x = static_cast<int>((LONGLONG{rc.left} + rc.right) / 2);
	const int y = static_cast<int>((LONGLONG{rc.top} + rc.bottom) / 2);
	TextOut(hdcDraw, x, y, kFaceTitle.data(), static_cast<int>(kFaceTitle.size()));
	return S_OK;
}

HRESULT HVPowerSupply::GetClassID(CLSID *pClassID)
{
	if (!pClassID)
		return E_POINTER;
	*pClassID = CLSID_HVPowerSupply;
	return S_OK;
}

HRESULT HVPowerSupply::IsDirty()
{
	return dirty_ ? S_OK : S_FALSE;
}

// Needs exactly eight bytes. A short or failed read returns STG_E_READFAULT with the extent
// untouched, because both values are assigned only after the check.
HRESULT HVPowerSupply::Load(IStream *pStm)
{
	if (!pStm)
		return E_POINTER;
	BYTE bytes[kPersistedBytes] = {};
	ULONG read = 0;
	if (pStm->Read(bytes, kPersistedBytes, &read) != S_OK || read != kPersistedBytes)
		return STG_E_READFAULT;
	// The unsigned words are cast back to LONG, so a negative extent saved as 0xFFFFFFFF loads as
	// -1.
	extent_.cx = static_cast<LONG>(get_u32(bytes));
	extent_.cy = static_cast<LONG>(get_u32(bytes + 4));
	dirty_ = false;
	return S_OK;
}

// A failed write returns the stream's own error, and a short one returns STG_E_WRITEFAULT. dirty_
// is cleared only after a full write, and only when the caller asks for it.
HRESULT HVPowerSupply::Save(IStream *pStm, BOOL fClearDirty)
{
	if (!pStm)
		return E_POINTER;
	BYTE bytes[kPersistedBytes];
	put_u32(bytes, static_cast<ULONG>(extent_.cx));
	put_u32(bytes + 4, static_cast<ULONG>(extent_.cy));
	ULONG written = 0;
	if (HRESULT hr = pStm->Write(bytes, kPersistedBytes, &written); FAILED(hr))
		return hr;
	if (written != kPersistedBytes)
		return STG_E_WRITEFAULT;
	if (fClearDirty)
		dirty_ = false;
	return S_OK;
}

// The saved form is always eight bytes, so this is both the maximum and the exact size.
HRESULT HVPowerSupply::GetSizeMax(ULARGE_INTEGER *pCbSize)
{
	if (!pCbSize)
		return E_POINTER;
	*pCbSize = kPersistedBytes;
	return S_OK;
}

// Resets only the extent and the dirty flag; the address, the connection type and the system name
// are kept.
HRESULT HVPowerSupply::InitNew()
{
	extent_ = {kDefaultExtent, kDefaultExtent};
	dirty_ = false;
	return S_OK;
}

// Loads the registered type library on every call and asks it for the coclass's type information.
// *ppTI is nulled first, so every failure leaves it null.
HRESULT HVPowerSupply::GetClassInfo(ITypeInfo **ppTI)
{
	if (!ppTI)
		return E_POINTER;
	*ppTI = nullptr;
	ComPtr<ITypeLib> library;
	if (HRESULT hr = LoadRegTypeLib(LIBID_TOLM_TENVOLTLib, kTypeLibraryMajor, kTypeLibraryMinor, 0, library.put());
	    FAILED(hr))
		return hr;
	return library->GetTypeInfoOfGuid(CLSID_HVPowerSupply, ppTI);
}

HRESULT HVPowerSupply::GetGUID(DWORD dwGuidKind, GUID *pGUID)
{
	if (!pGUID)
		return E_POINTER;
	// Only the default source kind is answered; any other kind returns E_INVALIDARG.
	if (dwGuidKind != GUIDKIND_DEFAULT_SOURCE_DISP_IID)
		return E_INVALIDARG;
	// The control fires no events: it has no source interface.
	*pGUID = GUID_NULL;
	return S_OK;
}

} // namespace tenvolt
