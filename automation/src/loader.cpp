/*
 * Resolves classes to in-process modules and creates objects from them. CoGetClassObject reads the
 * module path from the default value of CLSID\{...}\InprocServer32 in the registry, loads that
 * shared object at most once per process into a list guarded by one mutex, and asks its
 * DllGetClassObject for the class object. CoCreateInstance then asks that factory for the
 * instance. Programmatic ids map to CLSIDs through their CLSID key or, failing that, through one
 * CurVer hop. CoFreeUnusedLibraries closes modules whose DllCanUnloadNow answers S_OK.
 */
#include "automation/loader.h"

#include <dlfcn.h>

#include <mutex>
#include <string>
#include <vector>

#include "automation/bstr.h"
#include "automation/module.h"
#include "automation/registry.h"
#include "last_error.h"

namespace automation {
namespace {

struct LoadedModule {
	std::string path;
	void *handle;
	DllGetClassObjectFn get_class_object;
	DllCanUnloadNowFn can_unload_now;
};

std::mutex &modules_mutex()
{
	static std::mutex m;
	return m;
}
std::vector<LoadedModule> &modules()
{
	// Never destroyed: modules may still use it from their own exit-time
	// destructors, and what it holds lives until the process ends.
	static auto *const v = new std::vector<LoadedModule>;
	return *v;
}

// The module at path, loaded once per process.
HRESULT load_module(const std::string &path, DllGetClassObjectFn *entry)
{
	const std::lock_guard lock(modules_mutex());
	// Matching is by the exact path text, so two different path texts for one file give two
	// entries.
	for (const LoadedModule &m : modules()) {
		if (m.path == path) {
			*entry = m.get_class_object;
			return S_OK;
		}
	}
	void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
	if (!handle) {
		const char *why = dlerror();
		// The text from dlerror, when there is one, becomes the detail.
		return detail::fail(CO_E_DLLNOTFOUND, why ? why : "cannot load " + path);
	}
	auto get = reinterpret_cast<DllGetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
	// DllCanUnloadNow is optional; without it, CoFreeUnusedLibraries never closes the module.
	auto can_unload = reinterpret_cast<DllCanUnloadNowFn>(dlsym(handle, "DllCanUnloadNow"));
	if (!get) {
		dlclose(handle);
		return detail::fail(CO_E_ERRORINDLL, path + " does not export DllGetClassObject");
	}
	modules().push_back({path, handle, get, can_unload});
	*entry = get;
	return S_OK;
}

} // namespace

HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsctx, void *, REFIID riid, void **ppv)
{
	if (!ppv)
		return E_POINTER;
	*ppv = nullptr;
	// Cleared first so that the detail read after a failure belongs to this call.
	detail::clear_last_error();
	if (!(clsctx & CLSCTX_INPROC_SERVER))
		return E_INVALIDARG;
	const std::string key = "CLSID\\" + to_string(clsid) + "\\InprocServer32";
	std::string path;
	if (const HRESULT hr = registry::query_value(key, "", &path); FAILED(hr)) {
		// Registry failures other than a missing key pass through unchanged.
		if (hr != REGDB_E_KEYMISSING)
			return hr;
		return detail::fail(REGDB_E_CLASSNOTREG, "class " + to_string(clsid) + " is not registered");
	}
	if (path.empty())
		return detail::fail(REGDB_E_CLASSNOTREG, "class " + to_string(clsid) + " has no module path");
	// A relative path would be looked for in the working folder or along
	// LD_LIBRARY_PATH: the module is the file the registration names.
	if (path.front() != '/')
		return detail::fail(REGDB_E_INVALIDVALUE, "class " + to_string(clsid) + " names the module " + path +
		                                              ", which is not an absolute path; register it again");
	DllGetClassObjectFn entry = nullptr;
	if (const HRESULT hr = load_module(path, &entry); FAILED(hr))
		return hr;
	return entry(clsid, riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown *outer, DWORD clsctx, REFIID riid, void **ppv)
{
	if (!ppv)
		return E_POINTER;
	*ppv = nullptr;
	if (outer)
		return CLASS_E_NOAGGREGATION;
	ComPtr<IClassFactory> factory;
	if (const HRESULT hr = CoGetClassObject(clsid, clsctx, nullptr, IID_IClassFactory, factory.put_void()); FAILED(hr))
		return hr;
	return factory->CreateInstance(nullptr, riid, ppv);
}

HRESULT CLSIDFromProgID(LPCOLESTR progid, CLSID *clsid)
{
	if (!progid || !clsid)
		return E_POINTER;
	const std::string name = latin1_from_utf16(progid);
	// A backslash would make the name a path into other keys, so such a name is rejected as
	// malformed, as an empty one is.
	if (name.empty() || name.find('\\') != std::string::npos)
		return CO_E_CLASSSTRING;
	std::string text;
	HRESULT hr = registry::query_value(name + "\\CLSID", "", &text);
	if (hr == REGDB_E_KEYMISSING) {
		std::string current;
		// Only one CurVer hop is followed, and its target must itself be a plain name; for
		// example, A.B with CurVer A.B.2 reads A.B.2\CLSID.
		if (SUCCEEDED(registry::query_value(name + "\\CurVer", "", &current)) && !current.empty() &&
		    current.find('\\') == std::string::npos)
			hr = registry::query_value(current + "\\CLSID", "", &text);
	}
	if (hr == REGDB_E_KEYMISSING)
		return detail::fail(REGDB_E_CLASSNOTREG, "programmatic id " + name + " is not registered");
	if (FAILED(hr))
		return hr;
	const auto g = parse_guid(text);
	if (!g)
		return detail::fail(CO_E_CLASSSTRING, "programmatic id " + name + " has a malformed CLSID " + text);
	*clsid = *g;
	return S_OK;
}

HRESULT class_id_of(std::string_view clsid_or_progid, CLSID *clsid)
{
	if (!clsid)
		return E_POINTER;
	detail::clear_last_error();
	// Text starting with '{' is taken as a CLSID and parsed without the registry; anything else is
	// treated as a programmatic id.
	if (!clsid_or_progid.empty() && clsid_or_progid.front() == '{') {
		const auto g = parse_guid(clsid_or_progid);
		if (!g)
			return CO_E_CLASSSTRING;
		*clsid = *g;
		return S_OK;
	}
	return CLSIDFromProgID(utf16_from_latin1(clsid_or_progid).c_str(), clsid);
}

void CoFreeUnusedLibraries()
{
	const std::lock_guard lock(modules_mutex());
	auto &m = modules();
	for (auto it = m.begin(); it != m.end();) {
		// Runs under the lock, so no module can be looked up while it is being closed; modules
		// without DllCanUnloadNow stay loaded.
		if (it->can_unload_now && it->can_unload_now() == S_OK) {
			dlclose(it->handle);
			it = m.erase(it);
		} else {
			++it;
		}
	}
}

} // namespace automation
