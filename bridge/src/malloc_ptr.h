#ifndef BRIDGE_SRC_MALLOC_PTR_H
#define BRIDGE_SRC_MALLOC_PTR_H

#include <cstdlib>
#include <memory>

namespace tolm {

struct FreeDeleter {
	void operator()(void *block) const noexcept { std::free(block); }
};

// A list allocated with malloc, the allocator that every library and caller of the system
// shares; released with free unless handed over to the caller.
template <typename T>
using MallocPtr = std::unique_ptr<T, FreeDeleter>;

} // namespace tolm

#endif // BRIDGE_SRC_MALLOC_PTR_H
