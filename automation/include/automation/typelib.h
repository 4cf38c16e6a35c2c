// Type libraries: descriptions of enumerations, classes and interfaces, and
// the dispatcher that serves IDispatch from them.
//
// A type library is a TypeLibDesc, written as data by the module that holds
// it. Each member of an interface names its dispatch id, kind and
// parameters, and is bound to the C++ member function that implements it
// (automation::bind<&IFoo::get_Bar>), so that ITypeInfo::Invoke can call the
// object's own virtual function. The module hands the description to this
// layer as its type-library resource 1 (a TypeLibResource object with static
// storage duration in the module, see module.h); LoadTypeLib loads the module
// and finds it, RegisterTypeLib records the module under TypeLib\{libid}\M.m
// in the registry, LoadRegTypeLib loads a registered library by id.
//
// Rules of a description, checked when a library is created (E_INVALIDARG,
// with the offending member in last_error_text()):
//   - parameter kinds are VT_I2, VT_I4, VT_R4, VT_R8, VT_BOOL, VT_BSTR,
//     VT_DISPATCH, VT_VARIANT, VT_USERDEFINED (an enumeration, carried as
//     VT_I4 and named by type_name) and VT_BYREF | VT_VARIANT (an out variant);
//   - optional parameters are variants (VT_VARIANT or VT_BYREF | VT_VARIANT);
//   - a retval parameter comes last and has the kind of the value it returns;
//   - a property put has at least one parameter, the new value, last;
//   - the bound function takes exactly the parameters, in order, with C++
//     types that fit the kinds (SHORT for VT_I2 and VT_BOOL, LONG, FLOAT,
//     DOUBLE, BSTR, IDispatch*, VARIANT, an enum type for VT_USERDEFINED,
//     VARIANT* for an out variant, and a pointer to one of these for the
//     retval).
#ifndef AUTOMATION_TYPELIB_H
#define AUTOMATION_TYPELIB_H

#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "automation/dispatch.h"
#include "automation/export.h"
#include "automation/guid.h"
#include "automation/hresult.h"
#include "automation/types.h"
#include "automation/unknown.h"
#include "automation/variant.h"

namespace automation {

class ITypeLib;

inline constexpr IID IID_ITypeInfo = make_guid("{00020401-0000-0000-C000-000000000046}");
inline constexpr IID IID_ITypeLib = make_guid("{00020402-0000-0000-C000-000000000046}");

enum INVOKEKIND : WORD {
	INVOKE_FUNC = DISPATCH_METHOD,
	INVOKE_PROPERTYGET = DISPATCH_PROPERTYGET,
	INVOKE_PROPERTYPUT = DISPATCH_PROPERTYPUT,
	INVOKE_PROPERTYPUTREF = DISPATCH_PROPERTYPUTREF,
};

enum TYPEKIND : WORD { TKIND_ENUM = 0, TKIND_INTERFACE = 3, TKIND_DISPATCH = 4, TKIND_COCLASS = 5 };

inline constexpr USHORT PARAMFLAG_NONE = 0x00;
inline constexpr USHORT PARAMFLAG_FIN = 0x01;
inline constexpr USHORT PARAMFLAG_FOUT = 0x02;
inline constexpr USHORT PARAMFLAG_FRETVAL = 0x08;
inline constexpr USHORT PARAMFLAG_FOPT = 0x10;

inline constexpr WORD TYPEFLAG_FAPPOBJECT = 0x0001;
inline constexpr WORD TYPEFLAG_FCANCREATE = 0x0002;
inline constexpr WORD TYPEFLAG_FCONTROL = 0x0020;
inline constexpr WORD TYPEFLAG_FDUAL = 0x0040;
inline constexpr WORD TYPEFLAG_FOLEAUTOMATION = 0x0100;
inline constexpr WORD TYPEFLAG_FDISPATCHABLE = 0x1000;

// How a C++ parameter of a bound function is fed from a variant.
enum class ArgKind : BYTE {
	i2,
	i4,
	r4,
	r8,
	bstr,
	dispatch,
	variant,
	enumeration,
	variant_out,
	i2_ret,
	i4_ret,
	r4_ret,
	r8_ret,
	bstr_ret,
	dispatch_ret,
	variant_ret,
	enumeration_ret,
};

// Calls the bound function on instance (the interface pointer the function
// belongs to, as void*). args holds one variant per parameter in declared
// order, each already of the declared kind; a retval's variant receives the
// value.
using Invoker = HRESULT (*)(void *instance, VARIANT *const *args);

struct Binding {
	Invoker call;
	std::span<const ArgKind> kinds;
};

namespace detail {

template <class T>
struct Arg;

template <class T>
struct ValueArg {
	T value;
	T get() { return value; }
	void finish() {}
};

template <>
struct Arg<SHORT> : ValueArg<SHORT> {
	static constexpr ArgKind kind = ArgKind::i2;
	explicit Arg(VARIANT *v) : ValueArg<SHORT>{v->vt == VT_BOOL ? v->boolVal : v->iVal} {}
};
template <>
struct Arg<LONG> : ValueArg<LONG> {
	static constexpr ArgKind kind = ArgKind::i4;
	explicit Arg(VARIANT *v) : ValueArg<LONG>{v->lVal} {}
};
template <>
struct Arg<FLOAT> : ValueArg<FLOAT> {
	static constexpr ArgKind kind = ArgKind::r4;
	explicit Arg(VARIANT *v) : ValueArg<FLOAT>{v->fltVal} {}
};
template <>
struct Arg<DOUBLE> : ValueArg<DOUBLE> {
	static constexpr ArgKind kind = ArgKind::r8;
	explicit Arg(VARIANT *v) : ValueArg<DOUBLE>{v->dblVal} {}
};
template <>
struct Arg<BSTR> : ValueArg<BSTR> {
	static constexpr ArgKind kind = ArgKind::bstr;
	explicit Arg(VARIANT *v) : ValueArg<BSTR>{v->bstrVal} {}
};
template <>
struct Arg<IDispatch *> : ValueArg<IDispatch *> {
	static constexpr ArgKind kind = ArgKind::dispatch;
	explicit Arg(VARIANT *v) : ValueArg<IDispatch *>{v->pdispVal} {}
};
// A variant by value is the caller's variant, not a copy the callee owns.
template <>
struct Arg<VARIANT> : ValueArg<VARIANT> {
	static constexpr ArgKind kind = ArgKind::variant;
	explicit Arg(VARIANT *v) : ValueArg<VARIANT>{*v} {}
};
template <class E>
requires std::is_enum_v<E>
struct Arg<E> : ValueArg<E> {
	static constexpr ArgKind kind = ArgKind::enumeration;
	explicit Arg(VARIANT *v) : ValueArg<E>{static_cast<E>(v->lVal)} {}
};
template <>
struct Arg<VARIANT *> {
	static constexpr ArgKind kind = ArgKind::variant_out;
	VARIANT *target;
	explicit Arg(VARIANT *v) : target(v) {}
	VARIANT *get() { return target; }
	void finish() {}
};

// A retval: the function writes a local, which then goes into the variant.
template <class T, ArgKind K>
struct RetArg {
	static constexpr ArgKind kind = K;
	T value{};
	VARIANT *target;
	explicit RetArg(VARIANT *v) : target(v) {}
	T *get() { return &value; }
};
template <>
struct Arg<SHORT *> : RetArg<SHORT, ArgKind::i2_ret> {
	using RetArg::RetArg;
	void finish()
	{
		if (target->vt == VT_BOOL)
			target->boolVal = value;
		else
			target->iVal = value;
	}
};
template <>
struct Arg<LONG *> : RetArg<LONG, ArgKind::i4_ret> {
	using RetArg::RetArg;
	void finish() { target->lVal = value; }
};
template <>
struct Arg<FLOAT *> : RetArg<FLOAT, ArgKind::r4_ret> {
	using RetArg::RetArg;
	void finish() { target->fltVal = value; }
};
template <>
struct Arg<DOUBLE *> : RetArg<DOUBLE, ArgKind::r8_ret> {
	using RetArg::RetArg;
	void finish() { target->dblVal = value; }
};
template <>
struct Arg<BSTR *> : RetArg<BSTR, ArgKind::bstr_ret> {
	using RetArg::RetArg;
	void finish() { target->bstrVal = value; }
};
template <>
struct Arg<IDispatch **> : RetArg<IDispatch *, ArgKind::dispatch_ret> {
	using RetArg::RetArg;
	void finish() { target->pdispVal = value; }
};
template <class E>
requires std::is_enum_v<E>
struct Arg<E *> : RetArg<E, ArgKind::enumeration_ret> {
	using RetArg<E, ArgKind::enumeration_ret>::RetArg;
	void finish() { this->target->lVal = static_cast<LONG>(this->value); }
};

template <auto Method>
struct Bound;

template <class I, class... A, HRESULT (I::*Method)(A...)>
struct Bound<Method> {
	static constexpr ArgKind kinds[sizeof...(A) + 1] = {Arg<A>::kind..., ArgKind::i2};

	static HRESULT call(void *instance, VARIANT *const *args)
	{
		return call_with(static_cast<I *>(instance), args, std::index_sequence_for<A...>{});
	}

	template <std::size_t... K>
	static HRESULT call_with(I *self, [[maybe_unused]] VARIANT *const *args, std::index_sequence<K...>)
	{
		std::tuple<Arg<A>...> held{Arg<A>(args[K])...};
		const HRESULT hr = (self->*Method)(std::get<K>(held).get()...);
		(std::get<K>(held).finish(), ...);
		return hr;
	}
};

} // namespace detail

// The binding of one member to the C++ function that implements it, as
// bind<&IHVPowerSupply::get_Address>.
template <auto Method>
inline constexpr Binding bind{
    &detail::Bound<Method>::call,
    std::span<const ArgKind>(detail::Bound<Method>::kinds, std::size(detail::Bound<Method>::kinds) - 1)};

struct ParamDesc {
	std::string_view name;        // empty for the new value of a property put
	VARTYPE vt;                   // see the rules at the top of this file
	USHORT flags = PARAMFLAG_FIN; // PARAMFLAG_F*
	std::string_view type_name{}; // the enumeration of a VT_USERDEFINED parameter
};

struct FuncDesc {
	MEMBERID memid;
	std::string_view name;
	INVOKEKIND invkind;
	std::vector<ParamDesc> params; // in declared order, the retval (if any) last
	std::string_view help;
	const Binding *binding; // null only in an interface that is never invoked
};

struct EnumValue {
	std::string_view name;
	LONG value;
};

// One type of a library: an enumeration (values), an interface (functions)
// or a class (the ids of its interfaces, the default one first).
struct TypeDesc {
	TYPEKIND kind;
	std::string_view name;
	GUID guid;
	std::string_view help;
	WORD flags = 0;
	std::vector<EnumValue> values{};
	std::vector<FuncDesc> functions{};
	std::vector<IID> interfaces{};
};

struct TypeLibDesc {
	std::string_view name;
	GUID libid;
	WORD major;
	WORD minor;
	LCID lcid;
	std::string_view help;
	WORD flags;
	std::vector<TypeDesc> types; // in library order
};

class ITypeInfo : public IUnknown
{
public:
	virtual const TypeDesc &description() const = 0;
	// As IDispatch::GetIDsOfNames.
	virtual HRESULT GetIDsOfNames(LPOLESTR *names, UINT cNames, MEMBERID *ids) = 0;
	// Calls member memid of instance (a pointer to the interface this type
	// describes, as void*) with the arguments of a dispatch call:
	//   - the function is chosen by wFlags: a put needs a put, otherwise a
	//     method is preferred to a property get when both flags are given;
	//     none fits: DISP_E_MEMBERNOTFOUND;
	//   - too many arguments, or too few to reach the last required parameter
	//     when nothing is named: DISP_E_BADPARAMCOUNT;
	//   - a named id that is no parameter, a put without DISPID_PROPERTYPUT or
	//     DISPID_PROPERTYPUT outside a put: DISP_E_PARAMNOTFOUND;
	//   - a required parameter left out or passed as the missing marker:
	//     DISP_E_PARAMNOTOPTIONAL;
	//   - left-out optional parameters reach the function as VT_ERROR
	//     DISP_E_PARAMNOTFOUND; an out variant reaches it as the variant the
	//     caller's VT_BYREF | VT_VARIANT points at (an argument passed by
	//     value reaches it as a copy, so what the callee writes is dropped);
	//   - other arguments are converted to the declared kind by
	//     VariantChangeType; DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW with
	//     *puArgErr set when that fails;
	//   - the result of the function is returned; on success the retval is
	//     stored in pVarResult (when not null), on failure nothing is stored;
	//   - an exception out of the function gives DISP_E_EXCEPTION with its
	//     text in pExcepInfo (E_OUTOFMEMORY for std::bad_alloc).
	virtual HRESULT Invoke(void *instance, MEMBERID memid, WORD wFlags, DISPPARAMS *pDispParams, VARIANT *pVarResult,
	                       EXCEPINFO *pExcepInfo, UINT *puArgErr) = 0;
	// Name and help text of a member, or of the type itself for MEMBERID_NIL;
	// any out pointer may be null. TYPE_E_ELEMENTNOTFOUND for an unknown id.
	virtual HRESULT GetDocumentation(MEMBERID memid, BSTR *name, BSTR *doc, DWORD *helpContext, BSTR *helpFile) = 0;
	virtual HRESULT GetContainingTypeLib(ITypeLib **lib, UINT *index) = 0;

protected:
	~ITypeInfo() = default;
};

class ITypeLib : public IUnknown
{
public:
	virtual const TypeLibDesc &description() const = 0;
	virtual UINT GetTypeInfoCount() = 0;
	// TYPE_E_ELEMENTNOTFOUND for an index or id the library does not hold.
	virtual HRESULT GetTypeInfo(UINT index, ITypeInfo **ppTInfo) = 0;
	virtual HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo **ppTInfo) = 0;
	// Name and help text of type index, or of the library for index -1.
	virtual HRESULT GetDocumentation(INT index, BSTR *name, BSTR *doc, DWORD *helpContext, BSTR *helpFile) = 0;

protected:
	~ITypeLib() = default;
};

// Builds a library over a description that outlives it (checked by the rules
// above).
AUTOMATION_API HRESULT CreateTypeLibFromDesc(const TypeLibDesc &desc, ITypeLib **out);

// Loads the module at path (an absolute path or one the dynamic loader
// finds) and gives its type-library resource 1. TYPE_E_CANTLOADLIBRARY when
// the module cannot be loaded or holds no type library. A loaded library
// stays loaded, and its module mapped, until the process ends.
AUTOMATION_API HRESULT LoadTypeLib(const char *path, ITypeLib **out);
// Writes TypeLib\{libid}\M.m (default value: the library's help text) with
// the subkeys <lcid in hex>\linux64 (the module's full path), FLAGS (the
// library flags in hex) and HELPDIR (helpDir, or the module's folder when
// null).
AUTOMATION_API HRESULT RegisterTypeLib(ITypeLib *lib, const char *fullPath, const char *helpDir);
// Removes TypeLib\{libid}\M.m, TypeLib\{libid} once no version is left and
// TypeLib once no library is.
// TYPE_E_LIBNOTREGISTERED when it is not registered.
AUTOMATION_API HRESULT UnRegisterTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid);
// Loads a registered library: TYPE_E_LIBNOTREGISTERED when the version is not
// registered, otherwise the result of LoadTypeLib on the registered path.
AUTOMATION_API HRESULT LoadRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, ITypeLib **out);

// The classic entry points of the dispatcher, for an object's own
// IDispatch: they forward to the type information.
AUTOMATION_API HRESULT DispGetIDsOfNames(ITypeInfo *ti, LPOLESTR *names, UINT cNames, DISPID *ids);
AUTOMATION_API HRESULT DispInvoke(void *instance, ITypeInfo *ti, DISPID memid, WORD wFlags, DISPPARAMS *params,
                                  VARIANT *result, EXCEPINFO *excep, UINT *argErr);

// IDispatch for an interface I derived from IDispatch, served from a
// registered type library: the library is loaded at the first call that
// needs it (LoadRegTypeLib), so late binding works only once the module is
// registered. The object passes static_cast<I*>(this) as the instance.
template <class I>
class DispatchImpl : public I
{
public:
	HRESULT GetTypeInfoCount(UINT *pctinfo) override
	{
		if (!pctinfo)
			return E_POINTER;
		*pctinfo = 1;
		return S_OK;
	}
	HRESULT GetTypeInfo(UINT iTInfo, LCID, ITypeInfo **ppTInfo) override
	{
		if (!ppTInfo)
			return E_POINTER;
		*ppTInfo = nullptr;
		if (iTInfo != 0)
			return DISP_E_BADINDEX;
		if (const HRESULT hr = load_type_info(); FAILED(hr))
			return hr;
		type_info_->AddRef();
		*ppTInfo = type_info_.get();
		return S_OK;
	}
	HRESULT GetIDsOfNames(REFIID riid, LPOLESTR *names, UINT cNames, LCID, DISPID *ids) override
	{
		if (riid != GUID_NULL)
			return DISP_E_UNKNOWNINTERFACE;
		if (const HRESULT hr = load_type_info(); FAILED(hr))
			return hr;
		return type_info_->GetIDsOfNames(names, cNames, ids);
	}
	HRESULT Invoke(DISPID memid, REFIID riid, LCID, WORD wFlags, DISPPARAMS *params, VARIANT *result, EXCEPINFO *excep,
	               UINT *argErr) override
	{
		if (riid != GUID_NULL)
			return DISP_E_UNKNOWNINTERFACE;
		if (const HRESULT hr = load_type_info(); FAILED(hr))
			return hr;
		return type_info_->Invoke(static_cast<I *>(this), memid, wFlags, params, result, excep, argErr);
	}

protected:
	DispatchImpl(const GUID &libid, const IID &iid, WORD major, WORD minor)
	    : libid_(libid), iid_(iid), major_(major), minor_(minor)
	{}
	~DispatchImpl() = default;

	// The type information of I (loaded on first use).
	HRESULT load_type_info()
	{
		if (type_info_)
			return S_OK;
		ComPtr<ITypeLib> lib;
		if (const HRESULT hr = LoadRegTypeLib(libid_, major_, minor_, 0, lib.put()); FAILED(hr))
			return hr;
		return lib->GetTypeInfoOfGuid(iid_, type_info_.put());
	}

private:
	GUID libid_;
	IID iid_;
	WORD major_;
	WORD minor_;
	ComPtr<ITypeInfo> type_info_;
};

} // namespace automation

#endif
