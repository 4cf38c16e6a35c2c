// Lists that cross a library boundary.  Every list that a library hands out
// is malloc()ed and its receiver releases it with free(), so that callers in
// any language share one allocator; this is the one owner of such a list on
// either side, and the one place where such lists are built.
#ifndef VOLTARYX_COMMON_MALLOC_LIST_H
#define VOLTARYX_COMMON_MALLOC_LIST_H

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <ranges>
#include <span>
#include <string_view>
#include <type_traits>

namespace voltaryx {

struct FreeDeleter {
	void operator()(void *block) const noexcept { std::free(block); }
};

// Owns a malloc()ed list of T until release() hands it on.
template <class T>
using MallocList = std::unique_ptr<T[], FreeDeleter>;

// Room for `count` elements of T (at least one byte, so that an empty list is
// a valid pointer too), or none when count * sizeof(T) overflows or malloc
// fails.  The receiver gets raw memory and releases it with free(): T must be
// a type whose bytes are its value, which needs no destructor, and which
// malloc()'s alignment serves.
template <class T>
MallocList<T> AllocateList(std::size_t count, std::nothrow_t) noexcept
{
	static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
	              "a list handed over as raw memory holds plain values only");
	static_assert(alignof(T) <= alignof(std::max_align_t), "malloc() does not align this type");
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

// One element per item of `items`, in their order: `element(item)`.  Throws
// std::bad_alloc.
template <class T, std::ranges::sized_range Items, class Element>
MallocList<T> MakeList(Items &&items, Element &&element)
{
	MallocList<T> list = AllocateList<T>(std::ranges::size(items));
	T *next = list.get();
	for (auto &&item : items)
		*next++ = element(item);
	return list;
}

// A copy of `elements`.  Throws std::bad_alloc.
template <class T>
MallocList<T> CopyToList(std::span<const T> elements)
{
	MallocList<T> list = AllocateList<T>(elements.size());
	if (!elements.empty())
		std::memcpy(list.get(), elements.data(), elements.size_bytes());
	return list;
}

// A name block: the text `text(item)` of each item, each ended by a NUL, back
// to back in item order.  Throws std::bad_alloc.
template <std::ranges::forward_range Items, class Text>
MallocList<char> MakeNameBlock(Items &&items, Text &&text)
{
	std::size_t bytes = 0;
	for (auto &&item : items) {
		auto &&value = text(item); // a text returned by value lives to the end of the step
		bytes += std::string_view(value).size() + 1;
	}
	MallocList<char> block = AllocateList<char>(bytes);
	char *next = block.get();
	for (auto &&item : items) {
		auto &&value = text(item);
		const std::string_view name = value;
		if (!name.empty()) // an empty view may have no characters at all
			std::memcpy(next, name.data(), name.size());
		next += name.size();
		*next++ = '\0';
	}
	return block;
}

// A cell list: one cell of CellBytes per item, holding `text(item)` cut to
// CellBytes - 1 characters and padded with NULs, in item order, then an end
// cell of NULs.  Throws std::bad_alloc.
template <std::size_t CellBytes, std::ranges::sized_range Items, class Text>
MallocList<char> MakeCellList(Items &&items, Text &&text)
{
	static_assert(CellBytes > 0);
	const std::size_t cells = std::ranges::size(items);
	if (cells >= std::numeric_limits<std::size_t>::max() / CellBytes)
		throw std::bad_alloc();
	const std::size_t bytes = (cells + 1) * CellBytes;
	MallocList<char> list = AllocateList<char>(bytes);
	std::memset(list.get(), 0, bytes);
	char *cell = list.get();
	for (auto &&item : items) {
		auto &&value = text(item);
		const std::string_view name = std::string_view(value).substr(0, CellBytes - 1);
		if (!name.empty())
			std::memcpy(cell, name.data(), name.size());
		cell += CellBytes;
	}
	return list;
}

} // namespace voltaryx

#endif // VOLTARYX_COMMON_MALLOC_LIST_H
