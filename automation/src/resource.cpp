#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "automation/module.h"

namespace automation {
namespace {

struct Resource {
	std::string module; // canonical path of the module that defines it
	std::string type;
	int id;
	const void *data;
	std::size_t size;
};

// Function-local statics: modules register their resources from their own
// static initialisers, which may run before or after ours.
std::mutex &table_mutex()
{
	static std::mutex m;
	return m;
}
std::vector<Resource> &table()
{
	// Never destroyed: modules may still use it from their own exit-time
	// destructors, and what it holds lives until the process ends.
	static auto *const v = new std::vector<Resource>;
	return *v;
}

std::string canonical(const char *path)
{
	if (!path || !*path)
		return {};
	char resolved[PATH_MAX];
	if (!realpath(path, resolved))
		return path;
	return resolved;
}

} // namespace

std::string module_file_name(const void *address)
{
	Dl_info info{};
	if (!dladdr(address, &info) || !info.dli_fname)
		return {};
	return canonical(info.dli_fname);
}

ModuleResource::ModuleResource(std::string_view type, int id, const void *data, std::size_t size) : data_(data)
{
	Resource r{module_file_name(data), std::string(type), id, data, size};
	const std::lock_guard lock(table_mutex());
	table().push_back(std::move(r));
}

ModuleResource::~ModuleResource()
{
	const std::lock_guard lock(table_mutex());
	auto &t = table();
	for (auto it = t.begin(); it != t.end(); ++it) {
		if (it->data == data_) {
			t.erase(it);
			break;
		}
	}
}

HRESULT find_module_resource(const char *path, std::string_view type, int id, const void **data, std::size_t *size)
{
	if (!path || !data)
		return E_POINTER;
	const std::string module = canonical(path);
	const std::lock_guard lock(table_mutex());
	for (const Resource &r : table()) {
		if (r.module == module && r.type == type && r.id == id) {
			*data = r.data;
			if (size)
				*size = r.size;
			return S_OK;
		}
	}
	return TYPE_E_ELEMENTNOTFOUND;
}

} // namespace automation
