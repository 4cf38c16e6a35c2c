// The name table on its own: exact lookup, name length limit and the order after removal.

#include "system_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Names in table order; each entry name is read as a NUL-terminated text.
std::vector<std::string> names_of(const tolm::SystemTable &table)
{
	std::vector<std::string> names;
	for (const auto &entry : table.entries())
		names.emplace_back(entry.name.data());
	return names;
}

TEST(SystemTable, LookupIsExactByteForByte)
{
	tolm::SystemTable table;
	// The handle given at add is what find_handle returns later.
	ASSERT_TRUE(table.add("system     1", 7));

	EXPECT_EQ(table.find_handle("system     1"), 7);
	// Near misses by case, by a trailing blank, by being a prefix or a longer text, by being
	// empty, and a lone high byte: none of them may match.
	for (const char *other : {"SYSTEM     1", "system     1 ", "system", "system     10", "", "\xE9"}) {
		SCOPED_TRACE(other);
		EXPECT_FALSE(table.find(other));
	}
	// A null name finds nothing.
	EXPECT_FALSE(table.find(nullptr));
}

TEST(SystemTable, NameFitsUpTo79Characters)
{
	// 79 characters fit and 80 do not; a null name never fits.
	EXPECT_TRUE(tolm::SystemTable::fits(std::string(79, 'n').c_str()));
	EXPECT_FALSE(tolm::SystemTable::fits(std::string(80, 'n').c_str()));
	EXPECT_FALSE(tolm::SystemTable::fits(nullptr));

	tolm::SystemTable table;
	const std::string longest(79, 'n');
	ASSERT_TRUE(table.add(longest.c_str(), 1));
	EXPECT_EQ(table.find_handle(longest.c_str()), 1);
}

TEST(SystemTable, RemovalMovesTheLastEntryIntoTheFreedPlace)
{
	tolm::SystemTable table;
	ASSERT_TRUE(table.add("a", 0));
	ASSERT_TRUE(table.add("b", 1));
	ASSERT_TRUE(table.add("c", 2));

	// Removing index 0 moves the last entry, "c", into its place. The handles stay with their
	// names.
	table.remove(0);
	EXPECT_EQ(names_of(table), (std::vector<std::string>{"c", "b"}));
	EXPECT_EQ(table.find_handle("b"), 1);
	EXPECT_EQ(table.find_handle("c"), 2);
	EXPECT_FALSE(table.find("a"));

	// "b" is now the last entry, so removing it moves nothing.
	table.remove(1);
	EXPECT_EQ(names_of(table), (std::vector<std::string>{"c"}));
	table.remove(0);
	EXPECT_TRUE(table.entries().empty());
}

} // namespace
