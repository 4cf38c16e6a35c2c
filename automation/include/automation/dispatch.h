// Late binding: the dispatch interface, its call frame and class information.
#ifndef AUTOMATION_DISPATCH_H
#define AUTOMATION_DISPATCH_H

#include "automation/bstr.h"
#include "automation/guid.h"
#include "automation/hresult.h"
#include "automation/types.h"
#include "automation/unknown.h"
#include "automation/variant.h"

namespace automation {

class ITypeInfo;

inline constexpr IID IID_IDispatch = make_guid("{00020400-0000-0000-C000-000000000046}");
inline constexpr IID IID_IProvideClassInfo = make_guid("{B196B283-BAB4-101A-B69C-00AA00341D07}");
inline constexpr IID IID_IProvideClassInfo2 = make_guid("{A6BC3AC0-DBAA-11CE-9DE3-00AA004BB851}");

// Invoke flags: what the caller asks of a member. A caller that wants a
// value of a member that may be a method or a property passes
// DISPATCH_METHOD | DISPATCH_PROPERTYGET.
inline constexpr WORD DISPATCH_METHOD = 0x1;
inline constexpr WORD DISPATCH_PROPERTYGET = 0x2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
inline constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_VALUE = 0;
// The named argument that carries the new value of a property put.
inline constexpr DISPID DISPID_PROPERTYPUT = -3;
inline constexpr MEMBERID MEMBERID_NIL = DISPID_UNKNOWN;

// The arguments of one Invoke. rgvarg holds cArgs variants in REVERSE order:
// the last argument first. The first cNamedArgs of them are named arguments
// whose parameter ids stand in rgdispidNamedArgs; the others are positional.
// A property put passes its new value as a named argument with the id
// DISPID_PROPERTYPUT. A left-out optional argument is passed as VT_ERROR
// holding DISP_E_PARAMNOTFOUND; an argument the callee writes into is passed
// as VT_BYREF | VT_VARIANT pointing at the caller's variant.
struct DISPPARAMS {
	VARIANTARG *rgvarg;
	DISPID *rgdispidNamedArgs;
	UINT cArgs;
	UINT cNamedArgs;
};

// Filled by a callee that returns DISP_E_EXCEPTION; the caller frees the texts.
struct EXCEPINFO {
	WORD wCode;
	WORD wReserved;
	BSTR bstrSource;
	BSTR bstrDescription;
	BSTR bstrHelpFile;
	DWORD dwHelpContext;
	void *pvReserved;
	void *pfnDeferredFillIn;
	SCODE scode;
};

class IDispatch : public IUnknown
{
public:
	// 1 when the object offers type information, 0 otherwise.
	virtual HRESULT GetTypeInfoCount(UINT *pctinfo) = 0;
	virtual HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo **ppTInfo) = 0;
	// Maps a member name (names[0]) and optionally names of its parameters
	// (names[1..]) to ids; names compare case-insensitively. riid must be
	// GUID_NULL. DISP_E_UNKNOWNNAME when a name is unknown; its id is then
	// DISPID_UNKNOWN and the others are still filled.
	virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR *names, UINT cNames, LCID lcid, DISPID *rgDispId) = 0;
	// Calls member dispIdMember (riid GUID_NULL). pVarResult, when not null,
	// must hold nothing to release and receives the result; the caller clears
	// it afterwards. On DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW or
	// DISP_E_PARAMNOTFOUND, *puArgErr gives the index in rgvarg of the
	// argument at fault.
	virtual HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS *pDispParams,
	                       VARIANT *pVarResult, EXCEPINFO *pExcepInfo, UINT *puArgErr) = 0;

protected:
	~IDispatch() = default;
};

// GetGUID kinds.
inline constexpr DWORD GUIDKIND_DEFAULT_SOURCE_DISP_IID = 1;

class IProvideClassInfo : public IUnknown
{
public:
	// The type information of the object's class (its coclass).
	virtual HRESULT GetClassInfo(ITypeInfo **ppTI) = 0;

protected:
	~IProvideClassInfo() = default;
};

class IProvideClassInfo2 : public IProvideClassInfo
{
public:
	// For GUIDKIND_DEFAULT_SOURCE_DISP_IID: the id of the object's default
	// event interface.
	virtual HRESULT GetGUID(DWORD dwGuidKind, GUID *pGUID) = 0;

protected:
	~IProvideClassInfo2() = default;
};

} // namespace automation

#endif
