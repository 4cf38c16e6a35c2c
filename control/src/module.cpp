// The module TOLM_Tenvolt: its class factory, its four entry points, its
// registration and the data it holds (type library, registration script,
// toolbox bitmap, version information).
#include <automation/module.h>
#include <automation/registry.h>

#include <new>
#include <string>

#include "HVPowerSupply.h"
#include "identity.h"
#include "module_data.h"
#include "module_lock.h"
#include "registry_script.h"
#include "type_library.h"

namespace tenvolt {

using namespace automation;

namespace {

// Shared by module_lock, module_unlock and module_lock_count; the header's single-thread rule is
// why it is a plain long.
long lock_count = 0;

// The text in the registry script that registration_keys replaces with the module's path.
constexpr std::string_view kModulePlaceholder = "%MODULE%";

// These namespace-scope objects tie each resource number to bytes that live as long as the module:
// the type library, registration script, toolbox bitmap and version record.
const TypeLibResource type_library_resource(kTypeLibraryResource, type_library());
const ModuleResource registry_script_resource("REGISTRY", kRegistryScriptResource,
                                              hvpowersupply_registry_script().data(),
                                              hvpowersupply_registry_script().size());
const ModuleResource toolbox_bitmap_resource("BITMAP", kToolboxBitmapResource, toolbox_bitmap().data(),
                                             toolbox_bitmap().size());
const ModuleResource version_resource("VERSION", 1, &version_info(), sizeof(VersionInfo));

// The plain class factory of HVPowerSupply; one static instance, which
// counts only the locks its clients take.
class ClassFactory final : public IClassFactory
{
public:
	HRESULT QueryInterface(REFIID riid, void **ppv) override
	{
		if (!ppv)
			return E_POINTER;
		// Only IClassFactory and IUnknown are answered; for any other interface *ppv is cleared.
		if (riid != IID_IClassFactory && riid != IID_IUnknown) {
			*ppv = nullptr;
			return E_NOINTERFACE;
		}
		*ppv = static_cast<IClassFactory *>(this);
		return S_OK;
	}
	// The factory is one static object that is never deleted, so these counts track nothing;
	// LockServer is what holds the module.
	ULONG AddRef() override { return 2; }
	ULONG Release() override { return 1; }

	HRESULT CreateInstance(IUnknown *outer, REFIID riid, void **ppv) override
	{
		if (!ppv)
			return E_POINTER;
		*ppv = nullptr;
		// Aggregation is refused, so an outer unknown fails before any object is made.
		if (outer)
			return CLASS_E_NOAGGREGATION;
		HVPowerSupply *object = new (std::nothrow) HVPowerSupply();
		if (!object)
			return E_OUTOFMEMORY;
		const HRESULT hr = object->QueryInterface(riid, ppv);
		object->Release();
		return hr;
	}

	// Locks go to the module counter that DllCanUnloadNow reads.
	HRESULT LockServer(BOOL lock) override
	{
		if (lock)
			module_lock();
		else
			module_unlock();
		return S_OK;
	}
};

ClassFactory class_factory;

std::string this_module_path()
{
	// The file that holds DllRegisterServer is this module; an empty result makes registration
	// fail with SELFREG_E_CLASS.
	return module_file_name(reinterpret_cast<const void *>(&DllRegisterServer));
}

// The script's keys with the module's full path in place of its
// placeholder. The path goes inside quoted texts, where a quote is doubled.
std::optional<std::vector<ScriptKey>> registration_keys(const std::string &module_path)
{
	// Quotes are doubled before substitution, e.g. C:\a'b\x.dll becomes C:\a''b\x.dll inside the
	// script's quoted texts.
	const std::string quoted_path = replace_all(module_path, "'", "''");
	const std::string text = replace_all(hvpowersupply_registry_script(), kModulePlaceholder, quoted_path);
	// The parse error text is dropped; a failed parse gives nullopt, which both entry points turn
	// into SELFREG_E_CLASS.
	std::string error;
	return parse_registry_script(text, error);
}

std::string join(const std::string &parent, const std::string &name)
{
	// Top-level keys have an empty parent and keep their own name.
	return parent.empty() ? name : parent + '\\' + name;
}

// A ForceRemove key loses its old tree first, and a missing key is not a failure; then the key,
// its default value, its named values and its subkeys are written in that order, stopping at the
// first failure.
HRESULT write_key(const std::string &parent, const ScriptKey &key)
{
	const std::string path = join(parent, key.name);
	if (key.force_remove) {
		const HRESULT hr = registry::delete_tree(path);
		if (FAILED(hr) && hr != REGDB_E_KEYMISSING)
			return hr;
	}
	if (HRESULT hr = registry::create_key(path); FAILED(hr))
		return hr;
	if (key.default_value)
		if (HRESULT hr = registry::set_value(path, "", *key.default_value); FAILED(hr))
			return hr;
	for (const ScriptValue &value : key.values)
		if (HRESULT hr = registry::set_value(path, value.name, value.text); FAILED(hr))
			return hr;
	for (const ScriptKey &subkey : key.subkeys)
		if (HRESULT hr = write_key(path, subkey); FAILED(hr))
			return hr;
	return S_OK;
}

// A key marked NoRemove stays, and only what is below it is removed.
HRESULT remove_key(const std::string &parent, const ScriptKey &key)
{
	const std::string path = join(parent, key.name);
	if (key.no_remove) {
		for (const ScriptKey &subkey : key.subkeys)
			if (HRESULT hr = remove_key(path, subkey); FAILED(hr))
				return hr;
		return S_OK;
	}
	const HRESULT hr = registry::delete_tree(path);
	// A key that is already gone counts as removed.
	return hr == REGDB_E_KEYMISSING ? S_OK : hr;
}

HRESULT register_type_library(const std::string &module_path)
{
	ComPtr<ITypeLib> library;
	// The type library is built from the module's own description and registered with the module's
	// path.
	if (HRESULT hr = CreateTypeLibFromDesc(type_library(), library.put()); FAILED(hr))
		return hr;
	return RegisterTypeLib(library.get(), module_path.c_str(), nullptr);
}

} // namespace

void module_lock()
{
	++lock_count;
}

void module_unlock()
{
	--lock_count;
}

long module_lock_count()
{
	return lock_count;
}

} // namespace tenvolt

using namespace automation;

AUTOMATION_MODULE_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void **ppv)
{
	if (!ppv)
		return E_POINTER;
	*ppv = nullptr;
	// Only the HVPowerSupply class id is served; every request for it gets the same static
	// factory.
	if (rclsid != tenvolt::CLSID_HVPowerSupply)
		return CLASS_E_CLASSNOTAVAILABLE;
	return tenvolt::class_factory.QueryInterface(riid, ppv);
}

AUTOMATION_MODULE_EXPORT HRESULT DllCanUnloadNow()
{
	// S_FALSE keeps the module loaded while any object or factory lock is counted.
	return tenvolt::module_lock_count() == 0 ? S_OK : S_FALSE;
}

AUTOMATION_MODULE_EXPORT HRESULT DllRegisterServer()
{
	const std::string path = tenvolt::this_module_path();
	if (path.empty())
		return SELFREG_E_CLASS;
	const auto keys = tenvolt::registration_keys(path);
	if (!keys)
		return SELFREG_E_CLASS;
	// All the entries or none.
	registry::Transaction registration;
	for (const tenvolt::ScriptKey &key : *keys)
		if (HRESULT hr = tenvolt::write_key({}, key); FAILED(hr))
			return hr;
	if (HRESULT hr = tenvolt::register_type_library(path); FAILED(hr))
		return hr;
	// The type library is registered inside the same transaction, after every key has been
	// written.
	return registration.commit();
}

AUTOMATION_MODULE_EXPORT HRESULT DllUnregisterServer()
{
	// The keys come from the same script as registration, so NoRemove keys are kept as when they
	// were written.
	const auto keys = tenvolt::registration_keys(tenvolt::this_module_path());
	if (!keys)
		return SELFREG_E_CLASS;
	registry::Transaction removal;
	for (const tenvolt::ScriptKey &key : *keys)
		if (HRESULT hr = tenvolt::remove_key({}, key); FAILED(hr))
			return hr;
	const HRESULT hr = UnRegisterTypeLib(tenvolt::LIBID_TOLM_TENVOLTLib, tenvolt::kTypeLibraryMajor,
	                                     tenvolt::kTypeLibraryMinor, tenvolt::kTypeLibraryLocale);
	// A type library that was never registered does not stop unregistration.
	if (FAILED(hr) && hr != TYPE_E_LIBNOTREGISTERED)
		return hr;
	return removal.commit();
}
