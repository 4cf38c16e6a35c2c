// The rules of the board panels that need no window: the format texts and
// monitored values, the slot of a tag, the map between channels and elements
// and the call plan of a refresh, from the panels' tables.
#include "panels/FieldRules.h"
#include "panels/R2043Table.h"
#include "panels/RefreshPlan.h"
#include "panels/frmR4810.h"
#include "plots/Lib.h"
#include "widgets/NumberFormat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

using namespace voltaryx::panels;
using voltaryx::widgets::formatNumber;
using Member = PlannedCall::Member;

namespace {

// Checks the window-free rules of the board panels through the panel library's pure functions,
// with no crate and no window. The helpers value, exponent and name build the PlannedCall records
// a refresh plan should contain. lines renders a whole plan through describe, one text per call,
// so two plans are compared as strings and a failure prints both in full. The parameterised cases
// have PrintTo overloads and name generators, so gtest reports each case by its exponent and unit,
// or by panel and channel count, rather than as raw bytes.
std::string lines(const std::vector<PlannedCall> &calls)
{
	std::string text;
	// Each call becomes one line, so a call out of place shows as the first line where the two
	// texts differ.
	for (const PlannedCall &call : calls)
		text += describe(call).toStdString() + "\n";
	return text;
}

PlannedCall value(const char *parameter, std::optional<std::int16_t> channel = {})
{
	// A read of the parameter's value; with no channel it is a board-level read, as HVMax and Temp
	// are in the R4810 plan.
	return {Member::ParameterValue, QString::fromLatin1(parameter), {}, channel};
}

PlannedCall exponent(const char *parameter, std::int16_t channel)
{
	// A read of the parameter's Exp property on one channel; in the expected plans it comes right
	// before the value read of the same parameter.
	return {Member::ParameterProperty, QString::fromLatin1(parameter), QStringLiteral("Exp"), channel};
}

PlannedCall name(std::int16_t channel)
{
	// A read of a channel's name, which carries no parameter or property.
	return {Member::ChannelName, {}, {}, channel};
}

// ---- format texts and values ----

struct PrefixedCase {
	// Power of ten that picks the prefix: 3 gives k, -6 gives u.
	std::int16_t exponent;
	const char *unit;
	// Handed to formatNumber as is; the expected text shows it unscaled, so 1.4997 with exponent 3
	// reads 1.4997 kV, not 0.0014997 kV.
	double value;
	// Expected format text: a leading space, then prefix and unit in double quotes.
	const char *format;
	const char *shown;
};

// Lets gtest print a failing case by its exponent and unit only.
void PrintTo(const PrefixedCase &c, std::ostream *out)
{
	*out << "exponent " << c.exponent << " unit " << c.unit;
}

class PrefixedSetFormat : public testing::TestWithParam<PrefixedCase>
{};

TEST_P(PrefixedSetFormat, ShowsTheUnscaledValueBehindPrefixAndUnit)
{
	const PrefixedCase &c = GetParam();
	const QString format = prefixedFormat(c.exponent, QString::fromLatin1(c.unit));
	EXPECT_EQ(format.toStdString(), c.format);
	// formatNumber prints the number, then the quoted text without its quotes: " \"kV\"" turns
	// 1.4997 into 1.4997 kV.
	EXPECT_EQ(formatNumber(c.value, format).toStdString(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Exponents, PrefixedSetFormat,
                         testing::Values(PrefixedCase{3, "V", 1.4997, " \"kV\"", "1.4997 kV"},
                                         PrefixedCase{-6, "A", 1500, " \"uA\"", "1500 uA"},
                                         PrefixedCase{0, "V", 3000, " \"V\"", "3000 V"},
                                         // no prefix for 1: the plain unit, the number unscaled
                                         PrefixedCase{1, "V", 250, " \"V\"", "250 V"}),
                         [](const testing::TestParamInfo<PrefixedCase> &info) {
	                         // gtest names may not hold a minus sign, so {-6, "A"} becomes
	                         // ExponentMinus6_A and {3, "V"} becomes Exponent3_V.
	                         const int exponent = info.param.exponent;
	                         return (exponent < 0 ? "ExponentMinus" : "Exponent") + std::to_string(std::abs(exponent)) +
	                                "_" + info.param.unit;
                         });

TEST(MonitoredValue, IsTheSinglePrecisionProductInBaseUnits)
{
	// The product is taken in float, 1234.0f * 0.001f, and the exact equality needs it to match
	// bit for bit.
	EXPECT_EQ(voltaryx::plots::Lib::InBaseUnits(1234.0f, -3), 1234.0f * 0.001f);
	// With the format  k"V"  the product of 1.234 prints as 1.234 V; no k appears in the text.
	EXPECT_EQ(formatNumber(voltaryx::plots::Lib::InBaseUnits(1234.0f, -3), QStringLiteral(" k\"V\"")),
	          QStringLiteral("1.234 V"));
	EXPECT_EQ(voltaryx::plots::Lib::InBaseUnits(1500.0f, -6), 1500.0f * 1e-6f);
	EXPECT_EQ(voltaryx::plots::Lib::InBaseUnits(1500.0f, 0), 1500.0f);
	// A positive exponent multiplies: 2.5 with 3 gives 2500.
	EXPECT_EQ(voltaryx::plots::Lib::InBaseUnits(2.5f, 3), 2500.0f);
}

TEST(FieldClasses, OnlyNamesAndEditableNumbersAreGuarded)
{
	EXPECT_TRUE(isGuarded(FieldClass::Name));
	EXPECT_TRUE(isGuarded(FieldClass::PrefixedSet));
	EXPECT_TRUE(isGuarded(FieldClass::PlainNumber));
	EXPECT_FALSE(isGuarded(FieldClass::Switch));
	EXPECT_FALSE(isGuarded(FieldClass::Monitored));
	EXPECT_FALSE(isGuarded(FieldClass::Status));
}

TEST(PanelTag, GivesTheSlotAfterMon)
{
	// The digits after Mon are the slot: Mon15 gives 15.
	EXPECT_EQ(slotFromTag(QStringLiteral("Mon0")), std::int16_t{0});
	EXPECT_EQ(slotFromTag(QStringLiteral("Mon15")), std::int16_t{15});
	// Empty text, Mon with no digits and digits followed by other characters give no slot.
	EXPECT_EQ(slotFromTag(QString()), std::nullopt);
	EXPECT_EQ(slotFromTag(QStringLiteral("Mon")), std::nullopt);
	EXPECT_EQ(slotFromTag(QStringLiteral("Mon1x")), std::nullopt);
	// 40000 is past the int16 maximum of 32767, so it gives no slot rather than a wrapped number.
	EXPECT_EQ(slotFromTag(QStringLiteral("Mon40000")), std::nullopt);
}

// ---- the tables ----

TEST(PanelTables, AreSound)
{
	// checkSpec returns one text per flaw; joined, the empty string means the table has none.
	EXPECT_EQ(checkSpec(frmR4810::table()).join(u'\n').toStdString(), "");
	EXPECT_EQ(checkSpec(r2043Table()).join(u'\n').toStdString(), "");
}

TEST(PanelTables, FlawsAreFound)
{
	PanelSpec missing_order = r2043Table();
	// Dropping the last entry of the refresh order must be reported as a column outside that
	// order.
	missing_order.order.pop_back(); // RmpDwn
	EXPECT_TRUE(checkSpec(missing_order).join(u'\n').contains(QStringLiteral("RmpDwn is not in the refresh order")));

	PanelSpec overlap = r2043Table();
	overlap.columns[1].lastChannel = 3; // the Frame3 name run reaches into the remote board
	EXPECT_TRUE(checkSpec(overlap).join(u'\n').contains(QStringLiteral("overlap at channel 3")));

	PanelSpec beyond = frmR4810::table();
	// The R4810 rows are channels 0 to 11, so a column ending at 12 runs past them.
	beyond.columns[0].lastChannel = 12;
	EXPECT_TRUE(checkSpec(beyond).join(u'\n').contains(QStringLiteral("outside the rows")));

	PanelSpec no_temp = frmR4810::table();
	// The last board field is Temp, so the report names Temp.
	no_temp.boardFields.pop_back();
	EXPECT_TRUE(checkSpec(no_temp).join(u'\n').contains(QStringLiteral("Temp")));
}

TEST(ElementMap, IsTheIdentityByDefault)
{
	// On the R4810 every array covers all 12 rows and element k is channel k; channel 12 has no
	// element.
	for (const ElementArray &array : refreshOrder(frmR4810::table())) {
		// The control name labels which array failed.
		EXPECT_EQ(array.count(), 12) << array.control().toStdString();
		EXPECT_EQ(array.elementOf(0), 0);
		EXPECT_EQ(array.elementOf(11), 11);
		EXPECT_EQ(array.elementOf(12), std::nullopt);
		EXPECT_EQ(array.channelOf(7), 7);
	}
}

TEST(ElementMap, R2043StatusAndRemoteColumnsAreShifted)
{
	const std::vector<ElementArray> arrays = refreshOrder(r2043Table());
	// Finds an array by its control and returns a copy; an absent control throws, which gtest
	// reports as a failure of this test.
	const auto array = [&](const char *control) {
		for (const ElementArray &a : arrays) {
			if (a.control() == QLatin1String(control))
				return a;
		}
		throw std::runtime_error(control);
	};
	const ElementArray status = array("lblStatus");
	// lblStatus covers channels 0 to 20 except 2, so 20 elements: channels 0 and 1 keep their
	// index, channel 3 is element 2 and channel 20 is element 19.
	EXPECT_EQ(status.count(), 20);
	EXPECT_EQ(status.elementOf(1), 1);
	EXPECT_EQ(status.elementOf(2), std::nullopt);
	EXPECT_EQ(status.elementOf(3), 2);
	EXPECT_EQ(status.elementOf(20), 19);
	EXPECT_EQ(status.channelOf(2), 3);
	const ElementArray v0set = array("V0Set");
	// V0Set starts at channel 3: 18 elements for channels 3 to 20.
	EXPECT_EQ(v0set.count(), 18);
	EXPECT_EQ(v0set.elementOf(2), std::nullopt);
	EXPECT_EQ(v0set.elementOf(3), 0);
	EXPECT_EQ(v0set.channelOf(0), 3);
	EXPECT_EQ(v0set.channelOf(17), 20);
	const ElementArray names = array("txtChName");
	// Names cover all 21 channels one to one, and channel 2 lies in the Frame3 run.
	EXPECT_EQ(names.count(), 21);
	EXPECT_EQ(names.channelOf(2), 2);
	EXPECT_EQ(names.runOf(2)->frame, std::string("Frame3"));
}

// ---- the call plan ----

TEST(RefreshPlan, R4810ChannelInTheFamilyOrder)
{
	// One channel: the crate map, the two board reads, then channel 0 in the family order, with
	// each prefixed value preceded by its Exp read.
	const RefreshPlan plan = planRefresh(frmR4810::table(), 1);
	const std::vector<PlannedCall> expected = {
	    {Member::GetCrateMap, {}, {}, {}},
	    value("HVMax"),
	    value("Temp"),
	    name(0),
	    value("Pw", 0),
	    exponent("V0Set", 0),
	    value("V0Set", 0),
	    exponent("I0Set", 0),
	    value("I0Set", 0),
	    exponent("V1Set", 0),
	    value("V1Set", 0),
	    exponent("I1Set", 0),
	    value("I1Set", 0),
	    exponent("SVMax", 0),
	    value("SVMax", 0),
	    value("Trip", 0),
	    value("TripInt", 0),
	    value("TripExt", 0),
	    value("POn", 0),
	    value("PDwn", 0),
	    exponent("VMon", 0),
	    value("VMon", 0),
	    exponent("IMon", 0),
	    value("IMon", 0),
	    value("Status", 0),
	    value("RUp", 0),
	    value("RDWn", 0),
	};
	EXPECT_EQ(lines(plan.calls), lines(expected));
	// One channel fits the 12 rows.
	EXPECT_FALSE(plan.missingRow);
}

TEST(RefreshPlan, R2043ChannelsInItsOwnOrder)
{
	// Four channels reach channel 3, the first with set and monitored values.
	const RefreshPlan plan = planRefresh(r2043Table(), 4);
	const std::vector<PlannedCall> expected = {
	    {Member::GetCrateMap, {}, {}, {}},
	    value("Temp"),
	    name(0),
	    value("Pw", 0),
	    value("Status", 0),
	    name(1),
	    value("Pw", 1),
	    value("Status", 1),
	    name(2), // the low-voltage supply: no status
	    value("Pw", 2),
	    name(3),
	    value("Pw", 3),
	    value("Status", 3),
	    exponent("V0Set", 3),
	    value("V0Set", 3),
	    exponent("I0Set", 3),
	    value("I0Set", 3),
	    exponent("SVMax", 3),
	    value("SVMax", 3),
	    exponent("VMon", 3),
	    value("VMon", 3),
	    exponent("IMon", 3),
	    value("IMon", 3),
	    value("RUp", 3),
	    value("RDWn", 3),
	};
	EXPECT_EQ(lines(plan.calls), lines(expected));
}

struct CountCase {
	// Panel name; any name but R2043 selects the R4810 table.
	const char *panel;
	int channels;
	// Expected number of planned calls.
	std::size_t calls;
	// Whether the plan stops for lack of rows.
	bool missing_row;
};

void PrintTo(const CountCase &c, std::ostream *out)
{
	*out << c.panel << " with " << c.channels << " channels";
}

class RefreshCost : public testing::TestWithParam<CountCase>
{};

TEST_P(RefreshCost, CountsOneCallPerValueAndExponent)
{
	const CountCase &c = GetParam();
	const PanelSpec &spec = std::string(c.panel) == "R2043" ? r2043Table() : frmR4810::table();
	const RefreshPlan plan = planRefresh(spec, c.channels);
	EXPECT_EQ(plan.calls.size(), c.calls);
	EXPECT_EQ(plan.missingRow, c.missing_row);
}

// An R4810 channel costs name, Pw, seven prefixed parameters with their Exp reads (14), Trip,
// TripInt, TripExt, POn, PDwn, Status, RUp and RDWn: 24 calls. So 1 + 2 + 12 * 24 = 291 and 3 + 5
// * 24 = 123. The R2043 costs 2 for the crate map and Temp, 3 each for channels 0 and 1, 2 for
// channel 2 and 15 each for channels 3 to 20: 2 + 6 + 2 + 270 = 280. Past the rows the count stays
// at the full board and missingRow is set.
INSTANTIATE_TEST_SUITE_P(
    Boards, RefreshCost,
    testing::Values(
        // 1 crate map, 2 board reads, 24 calls a channel
        CountCase{"R4810", 12, 291, false}, CountCase{"R4810", 5, 123, false}, CountCase{"R4810", 0, 3, false},
        // the rows it has, then the refresh fails
        CountCase{"R4810", 13, 291, true},
        // the full R2043 board costs 280 calls
        CountCase{"R2043", 21, 280, false}, CountCase{"R2043", 0, 2, false}, CountCase{"R2043", 22, 280, true}),
    [](const testing::TestParamInfo<CountCase> &info) {
	    // For example R2043_22Channels.
	    return std::string(info.param.panel) + "_" + std::to_string(info.param.channels) + "Channels";
    });

} // namespace
