/*
 * Names HRESULT codes for messages and keeps a per-thread detail text for the last failure.
 * hresult_text looks a code up in a fixed table and prints its symbol with a short description,
 * falling back to hex for codes not listed. detail::fail stores the text and returns the code, so
 * a failing function reports both in one statement. last_error_text hands a copy to callers such
 * as the client's error messages, and clear_last_error empties the text at the start of an
 * operation so an older failure is not reported with a newer one.
 */
#include "automation/hresult.h"

#include <array>
#include <cstdio>
#include <utility>

#include "last_error.h"

namespace automation {
namespace {

struct CodeText {
	HRESULT hr;
	const char *name;
	const char *text;
};

// The table is searched linearly and the first match wins, so a code listed twice shows only its
// first entry.
constexpr std::array kCodes{
    CodeText{S_OK, "S_OK", "success"},
    CodeText{S_FALSE, "S_FALSE", "success, answer no"},
    CodeText{E_NOTIMPL, "E_NOTIMPL", "not implemented"},
    CodeText{E_NOINTERFACE, "E_NOINTERFACE", "interface not supported"},
    CodeText{E_POINTER, "E_POINTER", "null pointer"},
    CodeText{E_ABORT, "E_ABORT", "operation aborted"},
    CodeText{E_FAIL, "E_FAIL", "unspecified failure"},
    CodeText{E_UNEXPECTED, "E_UNEXPECTED", "unexpected failure"},
    CodeText{E_ACCESSDENIED, "E_ACCESSDENIED", "access denied"},
    CodeText{E_OUTOFMEMORY, "E_OUTOFMEMORY", "out of memory"},
    CodeText{E_INVALIDARG, "E_INVALIDARG", "invalid argument"},
    CodeText{CLASS_E_NOAGGREGATION, "CLASS_E_NOAGGREGATION", "class does not support aggregation"},
    CodeText{CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE", "class not available in the module"},
    CodeText{CO_E_CLASSSTRING, "CO_E_CLASSSTRING", "invalid class string"},
    CodeText{CO_E_DLLNOTFOUND, "CO_E_DLLNOTFOUND", "module could not be loaded"},
    CodeText{CO_E_ERRORINDLL, "CO_E_ERRORINDLL", "module lacks an entry point"},
    CodeText{REGDB_E_READREGDB, "REGDB_E_READREGDB", "registry could not be read"},
    CodeText{REGDB_E_WRITEREGDB, "REGDB_E_WRITEREGDB", "registry could not be written"},
    CodeText{REGDB_E_KEYMISSING, "REGDB_E_KEYMISSING", "registry key or value not found"},
    CodeText{REGDB_E_INVALIDVALUE, "REGDB_E_INVALIDVALUE", "invalid registry value"},
    CodeText{REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG", "class not registered"},
    CodeText{SELFREG_E_TYPELIB, "SELFREG_E_TYPELIB", "type library not registered"},
    CodeText{SELFREG_E_CLASS, "SELFREG_E_CLASS", "class not registered by the module"},
    CodeText{DISP_E_UNKNOWNINTERFACE, "DISP_E_UNKNOWNINTERFACE", "unknown interface"},
    CodeText{DISP_E_MEMBERNOTFOUND, "DISP_E_MEMBERNOTFOUND", "member not found"},
    CodeText{DISP_E_PARAMNOTFOUND, "DISP_E_PARAMNOTFOUND", "parameter not found"},
    CodeText{DISP_E_TYPEMISMATCH, "DISP_E_TYPEMISMATCH", "type mismatch"},
    CodeText{DISP_E_UNKNOWNNAME, "DISP_E_UNKNOWNNAME", "unknown name"},
    CodeText{DISP_E_NONAMEDARGS, "DISP_E_NONAMEDARGS", "no named arguments"},
    CodeText{DISP_E_BADVARTYPE, "DISP_E_BADVARTYPE", "bad variable type"},
    CodeText{DISP_E_EXCEPTION, "DISP_E_EXCEPTION", "exception occurred"},
    CodeText{DISP_E_OVERFLOW, "DISP_E_OVERFLOW", "out of present range"},
    CodeText{DISP_E_BADINDEX, "DISP_E_BADINDEX", "invalid index"},
    CodeText{DISP_E_ARRAYISLOCKED, "DISP_E_ARRAYISLOCKED", "memory is locked"},
    CodeText{DISP_E_BADPARAMCOUNT, "DISP_E_BADPARAMCOUNT", "invalid number of parameters"},
    CodeText{DISP_E_PARAMNOTOPTIONAL, "DISP_E_PARAMNOTOPTIONAL", "parameter not optional"},
    CodeText{TYPE_E_LIBNOTREGISTERED, "TYPE_E_LIBNOTREGISTERED", "library not registered"},
    CodeText{TYPE_E_ELEMENTNOTFOUND, "TYPE_E_ELEMENTNOTFOUND", "element not found"},
    CodeText{TYPE_E_CANTLOADLIBRARY, "TYPE_E_CANTLOADLIBRARY", "type library could not be loaded"},
    CodeText{STG_E_WRITEFAULT, "STG_E_WRITEFAULT", "stream write fault"},
    CodeText{STG_E_READFAULT, "STG_E_READFAULT", "stream read fault"},
};

// Thread-local, so a failure on one thread never overwrites the detail another thread is about to
// read.
thread_local std::string last_error;

} // namespace

std::string hresult_text(HRESULT hr)
{
	for (const CodeText &c : kCodes) {
		if (c.hr == hr)
			return std::string(c.name) + " (" + c.text + ")";
	}
	char hex[16];
	// Prints eight hex digits of the bit pattern, for example "0x800A0001" for an unlisted code;
	// the 11 characters fit in hex.
	std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(hr));
	return hex;
}

std::string last_error_text()
{
	// Returns a copy, so later failures on this thread do not change text already taken.
	return last_error;
}

namespace detail {

HRESULT fail(HRESULT hr, std::string text)
{
	// Replaces any earlier detail rather than appending to it.
	last_error = std::move(text);
	return hr;
}

void clear_last_error()
{
	last_error.clear();
}

} // namespace detail
} // namespace automation
