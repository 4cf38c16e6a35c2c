// The Y-axis rules of the parameter graph window, without a window.
#include "plots/GraphAxes.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

using voltaryx::plots::ChooseYAxis;
using voltaryx::plots::FreedYAxis;
using voltaryx::plots::ParUnitOf;
using voltaryx::plots::YAxisChoice;
using Kind = YAxisChoice::Kind;

namespace {

// Unit formats are a k followed by the unit in double quotes.
const QString kVolts = QStringLiteral("k\"V\"");
const QString kAmps = QStringLiteral("k\"A\"");
const QString kCelsius = QStringLiteral("k\"C\"");

// One row of the table: the graph's Y-axis formats in order, from axis 2 onward, whether it holds
// plots yet, the unit of the parameter being added, and the expected choice.
struct ChoiceCase {
	const char *name;
	QStringList y_formats;
	bool has_plots;
	QString par_unit;
	YAxisChoice expected;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const ChoiceCase &c, std::ostream *out)
{
	*out << c.name;
}

class ChooseYAxisTest : public testing::TestWithParam<ChoiceCase>
{};

TEST_P(ChooseYAxisTest, PicksTheAxisOfTheUnit)
{
	const ChoiceCase &c = GetParam();
	const YAxisChoice got = ChooseYAxis(c.y_formats, c.has_plots, c.par_unit);
	// The kinds are compared as ints so that a failing check prints readable numbers.
	EXPECT_EQ(static_cast<int>(got.kind), static_cast<int>(c.expected.kind));
	EXPECT_EQ(got.position, c.expected.position);
}

// An empty graph's one axis may still carry the format of a removed plot;
// the first plot takes axis 2 whatever it says.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseYAxisTest,
    testing::Values(ChoiceCase{"FirstPlotOfANewGraph", {QString()}, false, kVolts, {Kind::First, 2}},
                    ChoiceCase{"FirstPlotAfterTheLastOfAnotherUnitWent", {kAmps}, false, kVolts, {Kind::First, 2}},
                    ChoiceCase{"SameUnitSharesAxis2", {kVolts}, true, kVolts, {Kind::Shared, 2}},
                    ChoiceCase{"OtherUnitGetsANewAxis", {kVolts}, true, kAmps, {Kind::New, 3}},
                    ChoiceCase{"SameUnitAsTheThirdAxis", {kVolts, kAmps, kCelsius}, true, kCelsius, {Kind::Shared, 4}},
                    ChoiceCase{"UnitComparedCaseSensitively", {kVolts}, true, QStringLiteral("k\"v\""), {Kind::New, 3}},
                    ChoiceCase{"UnitComparedWhole", {QStringLiteral("k\"kV\"")}, true, kVolts, {Kind::New, 3}}),
    [](const testing::TestParamInfo<ChoiceCase> &info) { return std::string(info.param.name); });

// The formats of the Y axes before removal, the units of the plots still left, and the position of
// the axis to drop, or nullopt to keep them all.
struct FreedCase {
	const char *name;
	QStringList y_formats;
	QStringList remaining;
	std::optional<int> expected;
};

void PrintTo(const FreedCase &c, std::ostream *out)
{
	*out << c.name;
}

class FreedYAxisTest : public testing::TestWithParam<FreedCase>
{};

// A unit no remaining plot uses frees its axis, but the last Y axis is never freed and at most one
// axis goes per removal.
TEST_P(FreedYAxisTest, FreesAtMostTheFirstUnusedAxis)
{
	const FreedCase &c = GetParam();
	EXPECT_EQ(FreedYAxis(c.y_formats, c.remaining), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FreedYAxisTest,
    testing::Values(FreedCase{"UnitStillUsedKeepsEveryAxis", {kVolts, kAmps}, {kVolts, kAmps}, std::nullopt},
                    FreedCase{"LastPlotOfAUnitFreesItsAxis", {kVolts, kAmps}, {kVolts}, 3},
                    FreedCase{"LastPlotOfTheFirstUnitFreesAxis2", {kVolts, kAmps}, {kAmps}, 2},
                    FreedCase{"MiddleAxisFreed", {kVolts, kAmps, kCelsius}, {kCelsius, kVolts}, 3},
                    FreedCase{"LastPlotGoneKeepsTheOneAxis", {kVolts}, {}, std::nullopt},
                    FreedCase{"OneAxisLeftIsNeverFreed", {kVolts}, {kAmps}, std::nullopt},
                    // Should the graph ever hold two unused axes, only the first goes.
                    FreedCase{"OnlyTheFirstOfTwoUnusedAxes", {kVolts, kAmps, kCelsius}, {kAmps}, 2}),
    [](const testing::TestParamInfo<FreedCase> &info) { return std::string(info.param.name); });

// ParUnitOf wraps a unit as k"…": "V" gives k"V", four characters, and an empty unit gives k"".
TEST(ParUnitOf, QuotesTheUnitBehindK)
{
	EXPECT_EQ(ParUnitOf(QStringLiteral("V")), QStringLiteral("k\"V\""));
	EXPECT_EQ(ParUnitOf(QStringLiteral("V")).size(), 4);
	EXPECT_EQ(ParUnitOf(QString()), QStringLiteral("k\"\""));
}

} // namespace
