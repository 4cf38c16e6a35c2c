/*
 * Checks HVPlots through its public calls. Records are added at the end and addressed by 1-based
 * position or by an optional unique key. Item hands out shared handles, so a change made through
 * one shows in every other. Bad positions or keys throw std::out_of_range, and a duplicate key
 * throws std::invalid_argument.
 */
#include "plots/HVPlots.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using voltaryx::plots::HVPlots;

namespace {

// Collects each record's ParName in iteration order, which the tests match against the order of
// Add calls.
std::vector<QString> names(const HVPlots &plots)
{
	std::vector<QString> out;
	for (const auto &plot : plots)
		out.push_back(plot->ParName());
	return out;
}

TEST(HVPlots, NewListIsEmpty)
{
	const HVPlots plots;
	EXPECT_EQ(plots.Count(), 0);
	EXPECT_TRUE(names(plots).empty());
	// Positions start at 1, so on an empty list even the first position is out of range.
	EXPECT_THROW(plots.Item(1), std::out_of_range);
}

TEST(HVPlots, AddStoresEveryFieldAndReturnsTheListedRecord)
{
	HVPlots plots;
	const auto added = plots.Add("VMon", 5, 3, "k\"V\"", 0x00FFFF);
	EXPECT_EQ(added->ParName(), "VMon");
	EXPECT_EQ(added->Channel(), 5);
	EXPECT_EQ(added->Board(), 3);
	EXPECT_EQ(added->ParUnit(), "k\"V\"");
	EXPECT_EQ(added->Color(), 0x00FFFF);
	// The newest record sits at position Count().
	EXPECT_EQ(plots.Item(plots.Count()), added);
	// Recolouring through Item shows through added, so both refer to one record.
	plots.Item(1)->setColor(0xFF0000);
	EXPECT_EQ(added->Color(), 0xFF0000);
}

TEST(HVPlots, RemovingMovesLaterRecordsUp)
{
	HVPlots plots;
	plots.Add("A", 0, 0, "", 1);
	plots.Add("B", 0, 0, "", 2);
	plots.Add("C", 0, 0, "", 3);
	EXPECT_EQ(names(plots), (std::vector<QString>{"A", "B", "C"}));
	const auto held = plots.Item(1);
	plots.Remove(1);
	EXPECT_EQ(plots.Count(), 2);
	EXPECT_EQ(plots.Item(1)->ParName(), "B");
	EXPECT_EQ(plots.Item(2)->ParName(), "C");
	EXPECT_EQ(held->ParName(), "A"); // a caller's record outlives its removal
}

TEST(HVPlots, BadPositionsFailAndLeaveTheListAlone)
{
	HVPlots plots;
	plots.Add("A", 0, 0, "", 1);
	// With one record, 0 and -1 fail just like 2, one past the end.
	for (const int position : {0, -1, 2}) {
		SCOPED_TRACE(position);
		EXPECT_THROW(plots.Item(position), std::out_of_range);
		EXPECT_THROW(plots.Remove(position), std::out_of_range);
	}
	EXPECT_EQ(plots.Count(), 1);
}

TEST(HVPlots, KeysAreOptionalAndUnique)
{
	HVPlots plots;
	plots.Add("A", 0, 0, "", 1);
	plots.Add("B", 0, 0, "", 2, "b");
	EXPECT_EQ(plots.Item(QString("b"))->ParName(), "B");
	EXPECT_THROW(plots.Item(QString("a")), std::out_of_range);
	EXPECT_THROW(plots.Item(QString()), std::out_of_range); // an empty key names no record
	// The rejected Add leaves the count at 2.
	EXPECT_THROW(plots.Add("C", 0, 0, "", 3, "b"), std::invalid_argument);
	EXPECT_EQ(plots.Count(), 2);
	plots.Remove(QString("b"));
	EXPECT_EQ(names(plots), (std::vector<QString>{"A"}));
	EXPECT_THROW(plots.Remove(QString("b")), std::out_of_range);
}

} // namespace
