// The one owner of the lists that cross a library boundary.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

#include <voltaryx/malloc_list.h>

namespace {

constexpr std::size_t kMaxCount = std::numeric_limits<std::size_t>::max();

TEST(MallocList, AnEmptyListIsABlockToo)
{
	EXPECT_NE(voltaryx::AllocateList<std::uint16_t>(0), nullptr);
	EXPECT_NE(voltaryx::AllocateList<std::uint16_t>(0, std::nothrow), nullptr);
}

// The smallest counts whose size in bytes overflows, and the largest: refused
// before malloc could see a size that wrapped round, with bad_alloc or with
// no list.
template <class T>
void ExpectOverflowRefused()
{
	for (const std::size_t count : {kMaxCount / sizeof(T) + 1, kMaxCount}) {
		SCOPED_TRACE(count);
		EXPECT_THROW(voltaryx::AllocateList<T>(count), std::bad_alloc);
		EXPECT_EQ(voltaryx::AllocateList<T>(count, std::nothrow), nullptr);
	}
}

TEST(MallocList, ACountWhoseSizeOverflowsGetsNoList)
{
	ExpectOverflowRefused<std::uint16_t>();
	ExpectOverflowRefused<std::uint32_t>();
}

} // namespace
