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
// a valid pointer too), or none when count * sizeof(T) overflows or malloc
// fails.
template <class T>
MallocList<T> AllocateList(std::size_t count, std::nothrow_t) noexcept
{
	if (count > std::numeric_limits<std::size_t>::max() / sizeof(T))
		return nullptr;
	return MallocList<T>(static_cast<T *>(std::malloc(count == 0 ? 1 : count * sizeof(T))));
}

// The same, throwing std::bad_alloc where the other gives none.
template <class T>
MallocList<T> AllocateList(std::size_t count)
{
	MallocList<T> list = AllocateList<T>(count, std::nothrow);
	if (!list)
		throw std::bad_alloc();
	return list;
}

} // namespace voltaryx

#endif // VOLTARYX_COMMON_MALLOC_LIST_H
