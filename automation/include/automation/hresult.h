// Status codes of the automation layer.
//
// Every function of the layer reports through an HRESULT: 0 or another
// non-negative value on success, a negative value (the severity bit set) on
// failure. The values are those of the automation model, so a code read in a
// trace or a message box means what it always meant.
#ifndef AUTOMATION_HRESULT_H
#define AUTOMATION_HRESULT_H

#include <cstdint>
#include <string>

#include "automation/export.h"

namespace automation {

using HRESULT = std::int32_t;
using SCODE = HRESULT;

constexpr HRESULT make_hresult(std::uint32_t bits)
{
	return static_cast<HRESULT>(bits);
}

constexpr bool SUCCEEDED(HRESULT hr)
{
	return hr >= 0;
}
constexpr bool FAILED(HRESULT hr)
{
	return hr < 0;
}

// General results.
inline constexpr HRESULT S_OK = 0;                                  // done
inline constexpr HRESULT S_FALSE = 1;                               // done, answer "no"
inline constexpr HRESULT E_NOTIMPL = make_hresult(0x80004001);      // not implemented
inline constexpr HRESULT E_NOINTERFACE = make_hresult(0x80004002);  // interface not supported
inline constexpr HRESULT E_POINTER = make_hresult(0x80004003);      // null pointer argument
inline constexpr HRESULT E_ABORT = make_hresult(0x80004004);        // operation aborted
inline constexpr HRESULT E_FAIL = make_hresult(0x80004005);         // unspecified failure
inline constexpr HRESULT E_UNEXPECTED = make_hresult(0x8000FFFF);   // catastrophic failure
inline constexpr HRESULT E_ACCESSDENIED = make_hresult(0x80070005); // access denied
inline constexpr HRESULT E_OUTOFMEMORY = make_hresult(0x8007000E);  // out of memory
inline constexpr HRESULT E_INVALIDARG = make_hresult(0x80070057);   // invalid argument

// Class factories and the class loader.
inline constexpr HRESULT CLASS_E_NOAGGREGATION = make_hresult(0x80040110);     // no aggregation
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = make_hresult(0x80040111); // module lacks the class
inline constexpr HRESULT CO_E_CLASSSTRING = make_hresult(0x800401F3);          // bad class id or prog id
inline constexpr HRESULT CO_E_DLLNOTFOUND = make_hresult(0x800401F8);          // module not loadable
inline constexpr HRESULT CO_E_ERRORINDLL = make_hresult(0x800401F9);           // module lacks an entry point

// Registry.
inline constexpr HRESULT REGDB_E_READREGDB = make_hresult(0x80040150);    // registry file unreadable or damaged
inline constexpr HRESULT REGDB_E_WRITEREGDB = make_hresult(0x80040151);   // registry file not writable
inline constexpr HRESULT REGDB_E_KEYMISSING = make_hresult(0x80040152);   // key or value not found
inline constexpr HRESULT REGDB_E_INVALIDVALUE = make_hresult(0x80040153); // value malformed
inline constexpr HRESULT REGDB_E_CLASSNOTREG = make_hresult(0x80040154);  // class not registered

// Self-registration of a module.
inline constexpr HRESULT SELFREG_E_TYPELIB = make_hresult(0x80040200); // type library not (un)registered
inline constexpr HRESULT SELFREG_E_CLASS = make_hresult(0x80040201);   // class not (un)registered

// Dispatch.
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = make_hresult(0x80020001); // riid of Invoke not null
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = make_hresult(0x80020003);   // no such member or kind
inline constexpr HRESULT DISP_E_PARAMNOTFOUND =
    make_hresult(0x80020004); // named argument unknown; marks a left-out optional
inline constexpr HRESULT DISP_E_TYPEMISMATCH = make_hresult(0x80020005);     // argument not convertible
inline constexpr HRESULT DISP_E_UNKNOWNNAME = make_hresult(0x80020006);      // name not in the interface
inline constexpr HRESULT DISP_E_NONAMEDARGS = make_hresult(0x80020007);      // named arguments not supported
inline constexpr HRESULT DISP_E_BADVARTYPE = make_hresult(0x80020008);       // variant kind not valid
inline constexpr HRESULT DISP_E_EXCEPTION = make_hresult(0x80020009);        // exception raised
inline constexpr HRESULT DISP_E_OVERFLOW = make_hresult(0x8002000A);         // value out of range of the target kind
inline constexpr HRESULT DISP_E_BADINDEX = make_hresult(0x8002000B);         // index outside the array
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = make_hresult(0x8002000D);    // array locked
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = make_hresult(0x8002000E);    // wrong number of arguments
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = make_hresult(0x8002000F); // required argument left out

// Type libraries.
inline constexpr HRESULT TYPE_E_LIBNOTREGISTERED = make_hresult(0x8002801D); // no registration for the library
inline constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = make_hresult(0x8002802B);  // no such type in the library
inline constexpr HRESULT TYPE_E_CANTLOADLIBRARY = make_hresult(0x80029C4A);  // module holds no type library

// Streams.
inline constexpr HRESULT STG_E_WRITEFAULT = make_hresult(0x8003001D); // stream write failed
inline constexpr HRESULT STG_E_READFAULT = make_hresult(0x8003001E);  // stream read short or failed

// Returns the symbolic name and a short description of a code, as
// "E_INVALIDARG (invalid argument)"; an unknown code gives its hex form.
AUTOMATION_API std::string hresult_text(HRESULT hr);

// Returns the detail of the last failure of a registry, type-library or class
// loader call on this thread (file name and line of a damaged registry, the
// loader's message for a module that cannot be loaded, ...). Empty when the
// last such call gave no detail. The text belongs to the calling thread.
AUTOMATION_API std::string last_error_text();

} // namespace automation

#endif
