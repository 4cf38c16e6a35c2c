// What an in-process server module is, and the services a module uses.
//
// A module is a shared object (a CMake MODULE library) built with hidden
// visibility. It exports exactly four symbols, plain C functions with default
// visibility, defined with AUTOMATION_MODULE_EXPORT so that their prototypes
// are the ones below:
//
//   DllGetClassObject    the class factory of a class the module holds, or
//                        CLASS_E_CLASSNOTAVAILABLE for any other class id;
//   DllCanUnloadNow      S_OK when no object and no factory lock of the
//                        module is outstanding, S_FALSE otherwise;
//   DllRegisterServer    writes the module's registry entries (class keys,
//                        programmatic ids, InprocServer32 = the module's own
//                        path from module_file_name) and registers its type
//                        library with RegisterTypeLib;
//   DllUnregisterServer  removes them and calls UnRegisterTypeLib.
//
// Resources. A module holds data such as its type library or its
// registration script as resources: objects of ModuleResource (or
// TypeLibResource) with static storage duration, each with a type and an
// id. They announce themselves to this layer when the module is loaded and
// withdraw when it is unloaded; LoadTypeLib(path) finds the type library of
// the module at path as its resource "TYPELIB" 1.
#ifndef AUTOMATION_MODULE_H
#define AUTOMATION_MODULE_H

#include <string>
#include <string_view>

#include "automation/export.h"
#include "automation/guid.h"
#include "automation/hresult.h"
#include "automation/typelib.h"

AUTOMATION_MODULE_EXPORT automation::HRESULT DllGetClassObject(automation::REFCLSID rclsid, automation::REFIID riid,
                                                               void **ppv);
AUTOMATION_MODULE_EXPORT automation::HRESULT DllCanUnloadNow();
AUTOMATION_MODULE_EXPORT automation::HRESULT DllRegisterServer();
AUTOMATION_MODULE_EXPORT automation::HRESULT DllUnregisterServer();

namespace automation {

using DllGetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void **);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();

inline constexpr std::string_view RT_TYPELIB = "TYPELIB";

// The full path (symbolic links resolved) of the shared object that holds
// address, as in module_file_name(&DllRegisterServer); empty when unknown.
AUTOMATION_API std::string module_file_name(const void *address);

// A resource of the module that defines it. Define it at namespace scope;
// it must not outlive its module. Type and id together name it; data is kept
// by reference and must live as long as the resource.
class AUTOMATION_API ModuleResource
{
public:
	ModuleResource(std::string_view type, int id, const void *data, std::size_t size);
	ModuleResource(const ModuleResource &) = delete;
	ModuleResource &operator=(const ModuleResource &) = delete;
	~ModuleResource();

private:
	const void *data_;
};

// The module's type library: resource "TYPELIB" with the given id (1 for the
// library LoadTypeLib finds).
class TypeLibResource : public ModuleResource
{
public:
	TypeLibResource(int id, const TypeLibDesc &desc) : ModuleResource(RT_TYPELIB, id, &desc, sizeof desc) {}
};

// Finds resource (type, id) of the loaded module at path (compared after
// resolving symbolic links). The bytes stay valid while the module is
// loaded. TYPE_E_ELEMENTNOTFOUND when there is none.
AUTOMATION_API HRESULT find_module_resource(const char *path, std::string_view type, int id, const void **data,
                                            std::size_t *size);

} // namespace automation

#endif
