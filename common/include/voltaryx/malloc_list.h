// Lists that cross a library boundary.  Every list that a library hands out
// is malloc()ed and its receiver releases it with free(), so that callers in
// any language share one allocator; this is the one owner of such a list on
// either side.
#ifndef VOLTARYX_COMMON_MALLOC_LIST_H
#define VOLTARYX_COMMON_MALLOC_LIST_H

#include <cstddef>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>

namespace voltaryx {

struct FreeDeleter {
	void operator()(void *block) const noexcept { std::free(block); }
};

// Owns a malloc()ed list of T until release() hands it on.
template <class T>
using MallocList = std::unique_ptr<T[], FreeDeleter>;

// Room for `count` elements of T (at least one byte, so that an empty list is
// a valid pointer too).  Throws std::bad_alloc when count * sizeof(T)
// overflows or malloc fails.
template <class T>
MallocList<T> AllocateList(std::size_t count)
{
	if (count > std::numeric_limits<std::size_t>::max() / sizeof(T))
		throw std::bad_alloc();
	void *block = std::malloc(count == 0 ? 1 : count * sizeof(T));
	if (!block)
		throw std::bad_alloc();
	return MallocList<T>(static_cast<T *>(block));
}

} // namespace voltaryx

#endif // VOLTARYX_COMMON_MALLOC_LIST_H
