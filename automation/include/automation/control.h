// The few embeddable-control services this layer offers: the extent, stream
// persistence and drawing of a design-time face.
//
// There is no container here for in-place activation, quick activation,
// data transfer or storage persistence, so those interfaces are not part of
// the layer. IOleObject holds only its extent members.
#ifndef AUTOMATION_CONTROL_H
#define AUTOMATION_CONTROL_H

#include <string>
#include <vector>

#include "automation/export.h"
#include "automation/guid.h"
#include "automation/hresult.h"
#include "automation/types.h"
#include "automation/unknown.h"

namespace automation {

inline constexpr IID IID_IStream = make_guid("{0000000C-0000-0000-C000-000000000046}");
inline constexpr IID IID_IPersist = make_guid("{0000010C-0000-0000-C000-000000000046}");
inline constexpr IID IID_IPersistStreamInit = make_guid("{7FD52380-4E07-101B-AE2D-08002B2EC713}");
inline constexpr IID IID_IOleObject = make_guid("{00000112-0000-0000-C000-000000000046}");
inline constexpr IID IID_IViewObject = make_guid("{0000010D-0000-0000-C000-000000000046}");

using ULARGE_INTEGER = ULONGLONG;

// A byte stream with a position.
class IStream : public IUnknown
{
public:
	// Reads up to cb bytes at the position: S_OK when all cb were read, S_FALSE
	// when the stream ended first; *pcbRead (may be null) gets the count.
	virtual HRESULT Read(void *pv, ULONG cb, ULONG *pcbRead) = 0;
	// Writes cb bytes at the position; *pcbWritten (may be null) gets the count.
	virtual HRESULT Write(const void *pv, ULONG cb, ULONG *pcbWritten) = 0;

protected:
	~IStream() = default;
};

// A stream over bytes in memory, created with one reference.
class AUTOMATION_API MemoryStream final : public IStream
{
public:
	// A stream reading from the start of bytes (and writing over them).
	static ComPtr<MemoryStream> create(std::vector<BYTE> bytes = {});

	HRESULT QueryInterface(REFIID riid, void **ppv) override;
	ULONG AddRef() override;
	ULONG Release() override;
	HRESULT Read(void *pv, ULONG cb, ULONG *pcbRead) override;
	HRESULT Write(const void *pv, ULONG cb, ULONG *pcbWritten) override;

	const std::vector<BYTE> &bytes() const { return bytes_; }
	// Moves the position back to the first byte.
	void rewind() { position_ = 0; }

private:
	explicit MemoryStream(std::vector<BYTE> bytes) : bytes_(std::move(bytes)) {}
	~MemoryStream() = default;

	ULONG refs_ = 1;
	std::vector<BYTE> bytes_;
	std::size_t position_ = 0;
};

class IPersist : public IUnknown
{
public:
	virtual HRESULT GetClassID(CLSID *pClassID) = 0;

protected:
	~IPersist() = default;
};

class IPersistStreamInit : public IPersist
{
public:
	// S_OK when changed since the last save, S_FALSE otherwise.
	virtual HRESULT IsDirty() = 0;
	// Reads the persisted state from the stream's position. A stream that ends
	// early gives STG_E_READFAULT and leaves the object as it was.
	virtual HRESULT Load(IStream *pStm) = 0;
	virtual HRESULT Save(IStream *pStm, BOOL fClearDirty) = 0;
	// The most bytes Save writes.
	virtual HRESULT GetSizeMax(ULARGE_INTEGER *pCbSize) = 0;
	// Sets the state of a new object (instead of Load).
	virtual HRESULT InitNew() = 0;

protected:
	~IPersistStreamInit() = default;
};

// Drawing aspects.
inline constexpr DWORD DVASPECT_CONTENT = 1;

// The extent members of the control's object interface. Extents are in
// 0.01 mm.
class IOleObject : public IUnknown
{
public:
	// E_INVALIDARG for an aspect other than DVASPECT_CONTENT.
	virtual HRESULT SetExtent(DWORD dwDrawAspect, SIZEL *psizel) = 0;
	virtual HRESULT GetExtent(DWORD dwDrawAspect, SIZEL *psizel) = 0;

protected:
	~IOleObject() = default;
};

// Text alignment flags of SetTextAlign; horizontal and vertical flags combine.
inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_RIGHT = 2;
inline constexpr UINT TA_CENTER = 6;
inline constexpr UINT TA_TOP = 0;
inline constexpr UINT TA_BOTTOM = 8;
inline constexpr UINT TA_BASELINE = 24;
inline constexpr UINT GDI_ERROR = 0xFFFFFFFF;

// A surface to draw on: whoever shows a control's face supplies one.
// Coordinates are logical units of the surface.
class DeviceContext
{
public:
	// Frames and fills the rectangle with the current pen and brush.
	virtual BOOL Rectangle(int left, int top, int right, int bottom) = 0;
	// Sets the alignment of later text output; returns the previous one.
	virtual UINT SetTextAlign(UINT align) = 0;
	// Writes len characters of an 8-bit text at the reference point (x, y).
	virtual BOOL TextOut(int x, int y, const char *text, int len) = 0;

protected:
	~DeviceContext() = default;
};

using HDC = DeviceContext *;

inline BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
	return dc ? dc->Rectangle(left, top, right, bottom) : FALSE;
}
inline UINT SetTextAlign(HDC dc, UINT align)
{
	return dc ? dc->SetTextAlign(align) : GDI_ERROR;
}
inline BOOL TextOut(HDC dc, int x, int y, const char *text, int len)
{
	return dc && text && len >= 0 ? dc->TextOut(x, y, text, len) : FALSE;
}

// A device context that records each call as one line of text, in order:
// "Rectangle 0 0 200 100", "SetTextAlign 30", "TextOut 100 50 TOLM ...".
class AUTOMATION_API RecordingDeviceContext final : public DeviceContext
{
public:
	BOOL Rectangle(int left, int top, int right, int bottom) override;
	UINT SetTextAlign(UINT align) override;
	BOOL TextOut(int x, int y, const char *text, int len) override;

	const std::vector<std::string> &calls() const { return calls_; }

private:
	std::vector<std::string> calls_;
	UINT align_ = TA_LEFT | TA_TOP;
};

// Drawing of an object's face into a device context. A container asks for it
// only where the face shows: an object invisible at run time is drawn only
// in a form designer.
class IViewObject : public IUnknown
{
public:
	// Draws aspect dwDrawAspect into hdcDraw within lprcBounds.
	// E_INVALIDARG for a null context or bounds or another aspect.
	virtual HRESULT Draw(DWORD dwDrawAspect, HDC hdcDraw, const RECTL *lprcBounds) = 0;

protected:
	~IViewObject() = default;
};

} // namespace automation

#endif
