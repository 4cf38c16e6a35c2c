// The class loader: from a class id or a programmatic id to a live object.
//
// Creating an object of a class:
//   1. a programmatic id is looked up as <ProgID>\CLSID (a version-
//      independent id whose key has no CLSID follows its CurVer);
//   2. CLSID\{clsid}\InprocServer32 gives the module's path
//      (REGDB_E_CLASSNOTREG when the class or the path is not registered,
//      REGDB_E_INVALIDVALUE when the path is not absolute);
//   3. the module is loaded with dlopen, once per process and path
//      (CO_E_DLLNOTFOUND when that fails, the loader's message in
//      last_error_text());
//   4. its DllGetClassObject gives the class factory (CO_E_ERRORINDLL when
//      the module does not export it), whose CreateInstance makes the object.
// Modules stay loaded until CoFreeUnusedLibraries finds that their
// DllCanUnloadNow answers S_OK.
#ifndef AUTOMATION_LOADER_H
#define AUTOMATION_LOADER_H

#include <string_view>

#include "automation/export.h"
#include "automation/guid.h"
#include "automation/hresult.h"
#include "automation/types.h"
#include "automation/unknown.h"

namespace automation {

// Class contexts; only in-process servers exist here.
inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_ALL = 0x17;

// E_INVALIDARG when clsctx does not include CLSCTX_INPROC_SERVER.
AUTOMATION_API HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsctx, void *reserved, REFIID riid, void **ppv);
// CLASS_E_NOAGGREGATION for a non-null outer object.
AUTOMATION_API HRESULT CoCreateInstance(REFCLSID clsid, IUnknown *outer, DWORD clsctx, REFIID riid, void **ppv);
// REGDB_E_CLASSNOTREG for an id that is not registered, CO_E_CLASSSTRING for
// a registered id whose CLSID value is malformed.
AUTOMATION_API HRESULT CLSIDFromProgID(LPCOLESTR progid, CLSID *clsid);
// Unloads every module whose DllCanUnloadNow answers S_OK.
AUTOMATION_API void CoFreeUnusedLibraries();

// The class id of a text that is either "{clsid}" or a programmatic id.
AUTOMATION_API HRESULT class_id_of(std::string_view clsid_or_progid, CLSID *clsid);

} // namespace automation

#endif
