// regsvr MODULE             calls the module's DllRegisterServer
// regsvr -u MODULE          calls its DllUnregisterServer
// regsvr [-u] --system MODULE  the same in the system's registry (the first
//                           folder of $XDG_CONFIG_DIRS, /etc/xdg by default)
// regsvr --help             prints the usage to standard output
//
// Exit status: 0 done, 1 the entry point failed, 2 wrong usage, 3 the module
// could not be loaded or lacks the entry point.
#include <dlfcn.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "automation/hresult.h"
#include "automation/module.h"
#include "automation/registry.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitLoad = 3;

std::string system_file()
{
	const std::vector<std::string> files = automation::registry::system_file_paths();
	return files.empty() ? std::string("none: no absolute path in XDG_CONFIG_DIRS") : files.front();
}

void print_usage(std::FILE *to)
{
	std::fprintf(to,
	             "usage: regsvr [-u] MODULE\n"
	             "       regsvr [-u] --system MODULE\n"
	             "  Registers the classes of the module (a shared object such as TOLM_Tenvolt.so)\n"
	             "  for this user, in %s; with -u, removes them.\n"
	             "  With --system, for every user of the machine, in the first folder of\n"
	             "  $XDG_CONFIG_DIRS (%s); a user's own registration of a class comes first.\n"
	             "  Exit status: 0 done, 1 the module's registration failed, 2 wrong usage,\n"
	             "  3 the module could not be loaded or is no module.\n",
	             automation::registry::user_file_path().c_str(), system_file().c_str());
}

int usage()
{
	print_usage(stderr);
	return kExitUsage;
}

} // namespace

int main(int argc, char **argv)
{
	bool unregister = false;
	bool system = false;
	const char *module = nullptr;
	for (int i = 1; i < argc; ++i) {
		if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
			print_usage(stdout);
			return 0;
		}
		if (std::strcmp(argv[i], "-u") == 0 && !unregister) {
			unregister = true;
		} else if (std::strcmp(argv[i], "--system") == 0 && !system) {
			system = true;
		} else if (argv[i][0] == '-' || module) {
			return usage();
		} else {
			module = argv[i];
		}
	}
	if (!module)
		return usage();
	if (system) {
		if (automation::registry::system_file_paths().empty()) {
			std::fprintf(stderr, "regsvr: no system registry: XDG_CONFIG_DIRS holds no absolute path\n");
			return kExitUsage;
		}
		automation::registry::set_scope(automation::registry::Scope::system);
	}

	// A bare name would make dlopen search the library path; the module is
	// the file named on the command line.
	char resolved[PATH_MAX];
	if (!realpath(module, resolved)) {
		std::fprintf(stderr, "regsvr: cannot find %s: %s\n", module, std::strerror(errno));
		return kExitLoad;
	}
	void *handle = dlopen(resolved, RTLD_NOW | RTLD_LOCAL);
	if (!handle) {
		std::fprintf(stderr, "regsvr: cannot load %s: %s\n", resolved, dlerror());
		return kExitLoad;
	}
	const char *entry_name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
	auto entry = reinterpret_cast<automation::DllRegisterServerFn>(dlsym(handle, entry_name));
	if (!entry) {
		std::fprintf(stderr, "regsvr: %s does not export %s\n", resolved, entry_name);
		return kExitLoad;
	}
	const automation::HRESULT hr = entry();
	if (automation::FAILED(hr)) {
		const std::string detail = automation::last_error_text();
		std::fprintf(stderr, "regsvr: %s in %s failed: %s%s%s\n", entry_name, resolved,
		             automation::hresult_text(hr).c_str(), detail.empty() ? "" : ": ", detail.c_str());
		return kExitFailed;
	}
	const std::string registry = automation::registry::file_path();
	if (unregister)
		std::printf("regsvr: removed the registration of %s from %s\n", resolved, registry.c_str());
	else
		std::printf("regsvr: registered %s in %s\n", resolved, registry.c_str());
	return 0;
}
