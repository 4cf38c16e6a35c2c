// The root interface, class factories and an owning interface pointer.
//
// Interfaces are C++ abstract classes of pure virtual functions. Objects count
// their references: QueryInterface and AddRef add one, Release removes one and
// destroys the object when the count reaches zero. An interface is never
// deleted through its own type, so interfaces have protected, non-virtual
// destructors.
#ifndef AUTOMATION_UNKNOWN_H
#define AUTOMATION_UNKNOWN_H

#include <utility>

#include "automation/guid.h"
#include "automation/hresult.h"
#include "automation/types.h"

namespace automation {

inline constexpr IID IID_IUnknown = make_guid("{00000000-0000-0000-C000-000000000046}");
inline constexpr IID IID_IClassFactory = make_guid("{00000001-0000-0000-C000-000000000046}");

class IUnknown
{
public:
	// Gives the object's interface riid in *ppv with one reference added, or
	// sets *ppv to null and returns E_NOINTERFACE. E_POINTER for a null ppv.
	virtual HRESULT QueryInterface(REFIID riid, void **ppv) = 0;
	// Returns the new count (for diagnostics only).
	virtual ULONG AddRef() = 0;
	virtual ULONG Release() = 0;

protected:
	~IUnknown() = default;
};

class IClassFactory : public IUnknown
{
public:
	// Creates one object and gives its interface riid. A non-null outer object
	// asks for aggregation, which no class here supports: CLASS_E_NOAGGREGATION.
	virtual HRESULT CreateInstance(IUnknown *outer, REFIID riid, void **ppv) = 0;
	// TRUE keeps the module loaded until a matching FALSE (DllCanUnloadNow
	// answers S_FALSE while a lock is held).
	virtual HRESULT LockServer(BOOL lock) = 0;

protected:
	~IClassFactory() = default;
};

// Owns one reference of an interface pointer; releases it when destroyed.
// Copying adds a reference, moving hands the reference over.
template <class T>
class ComPtr
{
public:
	ComPtr() = default;
	// Adds a reference of its own to p (the caller keeps its reference).
	explicit ComPtr(T *p) : p_(p)
	{
		if (p_)
			p_->AddRef();
	}
	ComPtr(const ComPtr &other) : ComPtr(other.p_) {}
	ComPtr(ComPtr &&other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
	ComPtr &operator=(ComPtr other) noexcept
	{
		std::swap(p_, other.p_);
		return *this;
	}
	~ComPtr() { reset(); }

	// Takes over the caller's reference of p without adding one.
	static ComPtr attach(T *p)
	{
		ComPtr c;
		c.p_ = p;
		return c;
	}
	// Hands the reference to the caller; this pointer becomes null.
	T *detach() { return std::exchange(p_, nullptr); }
	void reset()
	{
		if (T *p = std::exchange(p_, nullptr))
			p->Release();
	}

	T *get() const { return p_; }
	T *operator->() const { return p_; }
	explicit operator bool() const { return p_ != nullptr; }

	// Releases what is held and returns the slot for an out parameter, as in
	// factory->CreateInstance(nullptr, IID_IDispatch, ptr.put_void()).
	T **put()
	{
		reset();
		return &p_;
	}
	void **put_void() { return reinterpret_cast<void **>(put()); }

	// Asks the held object for another interface.
	template <class U>
	HRESULT query(REFIID riid, ComPtr<U> *out) const
	{
		if (!out)
			return E_POINTER;
		if (!p_)
			return E_POINTER;
		return p_->QueryInterface(riid, out->put_void());
	}

private:
	T *p_ = nullptr;
};

} // namespace automation

#endif
