/*
 * Implements an IStream over a growable byte vector, which is reference-counted and deleted on its
 * last Release. It also implements a device context that records each drawing call as one text
 * line in calls_ instead of drawing. Reads and writes both start at position_ and advance it by
 * the bytes moved.
 */
#include "automation/control.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace automation {

ComPtr<MemoryStream> MemoryStream::create(std::vector<BYTE> bytes)
{
	return ComPtr<MemoryStream>::attach(new MemoryStream(std::move(bytes)));
}

HRESULT MemoryStream::QueryInterface(REFIID riid, void **ppv)
{
	if (!ppv)
		return E_POINTER;
	if (riid == IID_IUnknown || riid == IID_IStream) {
		*ppv = static_cast<IStream *>(this);
		AddRef();
		return S_OK;
	}
	*ppv = nullptr;
	return E_NOINTERFACE;
}

ULONG MemoryStream::AddRef()
{
	return ++refs_;
}

ULONG MemoryStream::Release()
{
	const ULONG n = --refs_;
	if (n == 0)
		delete this;
	return n;
}

HRESULT MemoryStream::Read(void *pv, ULONG cb, ULONG *pcbRead)
{
	if (!pv && cb)
		return E_POINTER;
	const std::size_t available = bytes_.size() - std::min(position_, bytes_.size());
	const std::size_t n = std::min<std::size_t>(cb, available);
	if (n)
		std::memcpy(pv, bytes_.data() + position_, n);
	position_ += n;
	if (pcbRead)
		*pcbRead = static_cast<ULONG>(n);
	// A short read is not an error: it returns S_FALSE, and *pcbRead tells how many bytes came, so
	// asking for 10 with 4 left gives 4 and S_FALSE.
	return n == cb ? S_OK : S_FALSE;
}

HRESULT MemoryStream::Write(const void *pv, ULONG cb, ULONG *pcbWritten)
{
	if (!pv && cb)
		return E_POINTER;
	try {
		// Writing past the end grows the vector, and resize zero-fills any gap between the old end
		// and position_.
		if (position_ + cb > bytes_.size())
			bytes_.resize(position_ + cb);
	} catch (const std::bad_alloc &) {
		if (pcbWritten)
			*pcbWritten = 0;
		return E_OUTOFMEMORY;
	}
	if (cb)
		std::memcpy(bytes_.data() + position_, pv, cb);
	position_ += cb;
	if (pcbWritten)
		*pcbWritten = cb;
	return S_OK;
}

BOOL RecordingDeviceContext::Rectangle(int left, int top, int right, int bottom)
{
	calls_.push_back("Rectangle " + std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(right) +
	                 " " + std::to_string(bottom));
	return TRUE;
}

UINT RecordingDeviceContext::SetTextAlign(UINT align)
{
	calls_.push_back("SetTextAlign " + std::to_string(align));
	// Returns the alignment set before this call.
	return std::exchange(align_, align);
}

BOOL RecordingDeviceContext::TextOut(int x, int y, const char *text, int len)
{
	calls_.push_back("TextOut " + std::to_string(x) + " " + std::to_string(y) + " " +
	                 std::string(text, static_cast<std::size_t>(len)));
	return TRUE;
}

} // namespace automation
