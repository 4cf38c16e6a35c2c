// The one owner of the lists that cross a library boundary.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <voltaryx/crate_map_lists.h>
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

TEST(MallocList, BuildsNumberListsCopiesNameBlocksAndCells)
{
	const std::vector<std::string> names = {"A1", "", "B22"};
	const voltaryx::MallocList<char> block = voltaryx::MakeNameBlock(names, [](const std::string &n) { return n; });
	EXPECT_EQ(std::string_view(block.get(), 7), std::string_view("A1\0\0B22\0", 7));
	// An empty view without characters (an empty slot of a decoded crate map).
	const std::string_view none[] = {std::string_view(), "x"};
	const voltaryx::MallocList<char> sparse = voltaryx::MakeNameBlock(none, [](std::string_view n) { return n; });
	EXPECT_EQ(std::string_view(sparse.get(), 3), std::string_view("\0x\0", 3));

	const voltaryx::MallocList<std::uint8_t> sizes =
	    voltaryx::MakeList<std::uint8_t>(names, [](const std::string &n) { return n.size(); });
	EXPECT_EQ(std::vector<std::uint8_t>(sizes.get(), sizes.get() + 3), (std::vector<std::uint8_t>{2, 0, 3}));

	// Cells of 3 bytes: at most 2 characters each, NUL-padded, then an end cell.
	const voltaryx::MallocList<char> cells = voltaryx::MakeCellList<3>(names, [](const std::string &n) { return n; });
	EXPECT_EQ(std::string_view(cells.get(), 12), std::string_view("A1\0\0\0\0B2\0\0\0\0", 12));

	const std::vector<std::uint32_t> words = {0xFFFFFFFFu, 7};
	const voltaryx::MallocList<std::uint32_t> copy = voltaryx::CopyToList<std::uint32_t>(words);
	EXPECT_EQ(std::vector<std::uint32_t>(copy.get(), copy.get() + 2), words);
	EXPECT_NE(voltaryx::CopyToList<std::uint32_t>({}), nullptr);
}

// A crate map's lists go from the places of one call to the places of the next
// and are never lost on the way: what a null place cannot take stays owned
// (and is released with its owner, which the leak check sees).
TEST(CrateMapLists, TakeFromAndHandToMoveEveryListOnce)
{
	char *models = static_cast<char *>(std::malloc(1));
	std::uint16_t *serials = static_cast<std::uint16_t *>(std::malloc(sizeof(std::uint16_t)));
	char *descriptions = nullptr;
	voltaryx::CrateMapLists lists;
	lists.take_from({.models = &models, .descriptions = &descriptions, .serial_numbers = &serials});
	EXPECT_EQ(models, nullptr);
	EXPECT_EQ(serials, nullptr);
	ASSERT_NE(lists.models, nullptr);
	ASSERT_NE(lists.serial_numbers, nullptr);
	EXPECT_EQ(lists.descriptions, nullptr);

	const char *const owned_models = lists.models.get();
	char *handed_models = nullptr;
	lists.hand_to({.models = &handed_models});
	EXPECT_EQ(handed_models, owned_models);
	EXPECT_EQ(lists.models, nullptr);
	EXPECT_NE(lists.serial_numbers, nullptr); // no place for it: still owned
	std::free(handed_models);

	std::uint8_t *minors = reinterpret_cast<std::uint8_t *>(&lists); // any value the caller left there
	const voltaryx::CrateMapPlaces places{.firmware_minors = &minors};
	places.clear();
	EXPECT_EQ(minors, nullptr);
}

} // namespace
