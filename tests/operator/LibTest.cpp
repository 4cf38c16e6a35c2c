/*
 * Pins Lib's status texts, colours, prefixes, palette choice and graph tags against fixed inputs.
 * Status texts come from the first test in a fixed order that the status word passes, with "Good"
 * when none does. NextFreeColor walks Lib::Colors, filled by InitGlobals, and returns the first
 * entry no plot uses.
 */
#include "plots/Lib.h"
#include "plots/HVPlots.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

using namespace voltaryx;
using namespace voltaryx::plots;

namespace {

struct StatusCase {
	std::int32_t status;
	const char *text;
};

// Lets gtest print a failing case as "status -> text".
void PrintTo(const StatusCase &c, std::ostream *out)
{
	*out << c.status << " -> " << c.text;
}

class ChannelStatusText : public testing::TestWithParam<StatusCase>
{};

TEST_P(ChannelStatusText, FirstTestThatHoldsGivesTheText)
{
	// Order decides when several bits are set: 8 + 16 reads "OverCurrent" but 4 + 16 reads "Down",
	// and 1 << 12, which no test checks, reads "Good".
	EXPECT_EQ(Lib::ChStatusText(GetParam().status).toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Lib, ChannelStatusText,
                         testing::Values(StatusCase{0, "Good"}, StatusCase{1, "Good"}, StatusCase{2 + 4, "Up"},
                                         StatusCase{4 + 16, "Down"}, StatusCase{4 + 64 + 512, "E-Trp-Down"},
                                         StatusCase{4 + 512 + 8, "I-Trp-Down"}, StatusCase{4 + 8 + 256, "OVC-Down"},
                                         StatusCase{4 + 256, "E-Dis-Down"}, StatusCase{4 + 128 + 32, "Down"},
                                         StatusCase{2048 + 1024, "Unplugged"}, StatusCase{1024 + 2, "Cal. Error"},
                                         StatusCase{16 + 128, "OverVoltage"}, StatusCase{8 + 256, "Ext-Dis"},
                                         StatusCase{64 + 512, "E-Tripped"}, StatusCase{512 + 8, "I-Tripped"},
                                         StatusCase{8 + 16, "OverCurrent"}, StatusCase{128 + 32, "HVMax"},
                                         StatusCase{32, "UnderVoltage"}, StatusCase{1 << 12, "Good"}),
                         [](const testing::TestParamInfo<StatusCase> &info) {
	                         return "Status" + std::to_string(info.param.status);
                         });

TEST(Lib, BoardStatusTextTakesTheFirstBitInItsOrder)
{
	// Each pair expects the text of whichever bit is tested first; 0 and 64 match nothing and read
	// "Good".
	const StatusCase cases[] = {{1 + 2, "FW Checksum Error"},
	                            {1 + 4, "Power Fail"},
	                            {4 + 8, "HV Cal. Error"},
	                            {8 + 32, "Temp. Cal. Error"},
	                            {16 + 32, "Over Temp."},
	                            {16, "Under Temp."},
	                            {0, "Good"},
	                            {64, "Good"}};
	for (const StatusCase &c : cases) {
		SCOPED_TRACE(c.status);
		EXPECT_EQ(Lib::BdStatusText(c.status).toStdString(), c.text);
	}
}

TEST(Lib, StatusColoursShowAlarmsOnly)
{
	for (const std::int32_t alarm : {8, 16, 32, 2 + 32}) {
		SCOPED_TRACE(alarm);
		// Colours keep red in the low byte, so 0x0000FF is red, as the palette test below
		// confirms.
		EXPECT_EQ(Lib::StatusBackColor(alarm), 0x0000FF);
		EXPECT_EQ(Lib::StatusForeColor(alarm), 0xC0FFFF);
	}
	for (const std::int32_t calm : {0, 64, 4 + 128, 2048}) {
		SCOPED_TRACE(calm);
		// toQColor turns kButtonFace into the palette's Button colour rather than a fixed value.
		EXPECT_EQ(Lib::StatusBackColor(calm), widgets::kButtonFace);
		EXPECT_EQ(Lib::StatusForeColor(calm), 0);
	}
}

TEST(Lib, ButtonFaceResolvesToThePaletteButtonColour)
{
	QPalette palette;
	palette.setColor(QPalette::Button, QColor(12, 34, 56));
	EXPECT_EQ(widgets::toQColor(Lib::StatusBackColor(0), palette), QColor(12, 34, 56));
	EXPECT_EQ(widgets::toQColor(Lib::StatusBackColor(8), palette), QColor(255, 0, 0));
	EXPECT_EQ(widgets::toQColor(0x0080FF, palette), QColor(255, 128, 0)); // orange: red in the low byte
}

TEST(Lib, ExpPrefixKnowsOnlyTheSteppedExponents)
{
	EXPECT_EQ(Lib::ExpPrefix(-6), "u");
	EXPECT_EQ(Lib::ExpPrefix(3), "k");
	for (const std::int16_t other : {1, -12, 12, -1, 2})
		EXPECT_TRUE(Lib::ExpPrefix(other).isEmpty()) << other;
}

class NextFreeColorTest : public testing::Test
{
protected:
	// Runs before each test because the fixture and NextFreeColor both read Lib::Colors.
	void SetUp() override { Lib::InitGlobals(); }

	void addWithPalette(std::size_t index) { plots.Add("VMon", 0, 0, "k\"V\"", Lib::Colors.at(index)); }

	HVPlots plots;
};

TEST_F(NextFreeColorTest, EmptyListGivesGreen)
{
	EXPECT_EQ(Lib::NextFreeColor(plots), 0x00FF00);
}

TEST_F(NextFreeColorTest, TakesTheFirstEntryNoPlotUses)
{
	addWithPalette(0);
	addWithPalette(1);
	addWithPalette(3);
	plots.Add("IMon", 0, 0, "k\"A\"", 0x123456); // not a palette colour: blocks nothing
	// Entries 0, 1 and 3 are taken, so entry 2, 0x0000FF, is the first free one.
	EXPECT_EQ(Lib::NextFreeColor(plots), 0x0000FF);
	plots.Remove(1);
	// Removing position 1 frees entry 0, the green an empty list also gives.
	EXPECT_EQ(Lib::NextFreeColor(plots), 0x00FF00);
}

TEST_F(NextFreeColorTest, FullPaletteGivesZeroAndSharedColoursCountOnce)
{
	// Two plots share entry 0, so entries 0 to 10 leave entry 11 free; taking it too leaves none,
	// giving 0.
	addWithPalette(0);
	addWithPalette(0);
	for (std::size_t i = 1; i < 11; ++i)
		addWithPalette(i);
	EXPECT_EQ(Lib::NextFreeColor(plots), 0xC0C0FF);
	addWithPalette(11);
	EXPECT_EQ(Lib::NextFreeColor(plots), 0);
}

TEST(Lib, GraphTagRoundTrip)
{
	const QString tag = Lib::MakeGraphTag(0, 1, "IMon");
	EXPECT_EQ(tag, "Graph#0#1#IMon");
	EXPECT_EQ(Lib::GetTagBoard(tag), 0);
	EXPECT_EQ(Lib::GetTagChannel(tag), 1);
	EXPECT_EQ(Lib::GetTagParName(tag), "IMon");

	const QString negative = Lib::MakeGraphTag(-3, 12, "VMon");
	EXPECT_EQ(negative, "Graph#-3#12#VMon");
	EXPECT_EQ(Lib::GetTagBoard(negative), -3);
	EXPECT_EQ(Lib::GetTagChannel(negative), 12);
}

TEST(Lib, GraphTagParsersIgnoreExtraFieldsAndSurviveMissingOnes)
{
	EXPECT_EQ(Lib::GetTagParName("Graph#3#1#VMon#extra"), "VMon");
	// Missing fields parse to board 0 or an empty name instead of failing.
	EXPECT_EQ(Lib::GetTagBoard("Graph"), 0);
	EXPECT_EQ(Lib::GetTagParName("Graph#3"), "");
}

} // namespace
