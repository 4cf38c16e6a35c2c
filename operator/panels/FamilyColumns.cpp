/*
 * Builds the ColumnSpec lists that the board panels share, from one table (kFamily) holding what
 * each element array shows. A panel calls the column and run helpers with a RunPlace and geometry;
 * `placed` copies the table entry and fills in the frame, channels, position and heading, and
 * `Row` lays a run out left to right with a fixed gap. `twoPageFamilyColumns` puts the frames and
 * columns of a two-page panel together. `familyOrder` and `statusAfterSwitchOrder` sort a panel's
 * arrays by their place in the table, not by their place in the list.
 */
#include "panels/FamilyColumns.h"

#include <QLatin1StringView>

#include <algorithm>
#include <array>

namespace voltaryx::panels {
namespace {

using enum FieldClass;

constexpr int kGap = 45;        // between two columns of a run
constexpr int kRampWidth = 915; // RmpUp and RmpDwn
constexpr int kPOnWidth = 675;
constexpr int kPDwnWidth = 735;
// With a 60-twip switch, V0Set starts at 60 + 360 = 420.
constexpr int kSwitchToValues = 360; // from the left edge of Pw to that of V0Set

// The family's element arrays, in the family order: the index of each in kFamily.
enum Column : std::size_t {
	// Each value indexes kFamily, so this enum and that table must stay in the same order.
	kName,
	kPower,
	kV0Set,
	kI0Set,
	kV1Set,
	kI1Set,
	kSVMax,
	kTrip,
	kTripInt,
	kTripExt,
	kPOn,
	kPDwn,
	kVMon,
	kIMon,
	kHVMax,
	kStatus,
	kRmpUp,
	kRmpDwn,
	// Not a column: it counts the others and sizes kFamily, so it must stay last.
	kColumns
};

// What each element array shows, in the family order; the one place where
// the arrays are named.
const std::array<ColumnSpec, kColumns> kFamily = {{
    {.control = "txtChName", .parameter = "", .field = Name, .headingText = "Channel Name"},
    {.control = "ledPw", .parameter = "Pw", .field = Switch, .headingText = "Pw"},
    {.control = "V0Set",
     .parameter = "V0Set",
     .field = PrefixedSet,
     .unit = "V",
     .format = " k\"V\"",
     .headingText = "V0Set"},
    {.control = "I0Set", .parameter = "I0Set", .field = PrefixedSet, .unit = "A", .headingText = "I0Set"},
    {.control = "V1Set",
     .parameter = "V1Set",
     .field = PrefixedSet,
     .unit = "V",
     .format = " \"V\"",
     .headingText = "V1Set"},
    {.control = "I1Set", .parameter = "I1Set", .field = PrefixedSet, .unit = "A", .headingText = "I1Set"},
    {.control = "SVMax",
     .parameter = "SVMax",
     .field = PrefixedSet,
     .unit = "V",
     .format = "\"V\"",
     .headingText = "SVMax"},
    {.control = "Trip", .parameter = "Trip", .field = PlainNumber, .format = " \"s\"", .headingText = "Trip"},
    {.control = "TripInt", .parameter = "TripInt", .field = PlainNumber, .headingText = "TripInt"},
    {.control = "TripExt", .parameter = "TripExt", .field = PlainNumber, .headingText = "TripExt"},
    {.control = "POn", .parameter = "POn", .field = Switch, .headingText = "POn", .onText = "Ena", .offText = "Dis"},
    {.control = "PDwn",
     .parameter = "PDwn",
     .field = Switch,
     .headingText = "PDwn",
     .onText = "Rmp",
     .offText = "Kill"},
    {.control = "VMon", .parameter = "VMon", .field = Monitored, .format = " k\"V\"", .headingText = "VMon"},
    {.control = "IMon", .parameter = "IMon", .field = Monitored, .format = " k\"A\"", .headingText = "IMon"},
    {.control = "HVMax", .parameter = "HVMax", .field = Monitored, .format = " k\"V\"", .headingText = "HVMax"},
    {.control = "lblStatus", .parameter = "Status", .field = Status, .headingText = "Status"},
    {.control = "RmpUp", .parameter = "RUp", .field = PlainNumber, .format = ". \"V/s\"", .headingText = "RmpUp"},
    {.control = "RmpDwn", .parameter = "RDWn", .field = PlainNumber, .format = ". \"V/s\"", .headingText = "RmpDwn"},
}};

// What a column shows, given its place: the frame, the channels and the
// heading's name from `place` and the arguments, the rest from the table.
ColumnSpec placed(Column what, const RunPlace &place, int left, int width, const char *heading)
{
	// The table entry supplies what the column shows; only the placement fields below are
	// overwritten.
	ColumnSpec column = kFamily[what];
	column.frame = place.frame;
	column.left = left;
	column.width = width;
	column.firstChannel = place.firstChannel;
	column.lastChannel = place.lastChannel;
	column.elementOffset = place.elementOffset;
	column.heading = heading;
	return column;
}

// Columns side by side from `left`, each `width` wide and kGap apart.
class Row
{
public:
	Row(const RunPlace &place, int left) : place_(place), left_(left) {}
	void add(Column what, int width, const char *heading)
	{
		columns_.push_back(placed(what, place_, left_, width, heading));
		// Moves the next column past this one plus the gap: after a 915-wide column at 420, the
		// next starts at 420 + 915 + 45 = 1380.
		left_ += width + kGap;
	}
	// Returns a copy, so the Row can go on growing after it is read.
	std::vector<ColumnSpec> columns() const { return columns_; }

private:
	RunPlace place_;
	int left_;
	std::vector<ColumnSpec> columns_;
};

bool has(const std::vector<ColumnSpec> &columns, const ColumnSpec &array)
{
	return std::any_of(columns.begin(), columns.end(), [&](const ColumnSpec &c) {
		return QLatin1StringView(c.control) == QLatin1StringView(array.control);
	});
}

} // namespace

ColumnSpec nameColumn(const RunPlace &place, int left, const char *heading)
{
	return placed(kName, place, left, 1335, heading);
}

ColumnSpec statusColumn(const RunPlace &place, int left, const char *heading)
{
	return placed(kStatus, place, left, 1275, heading);
}

ColumnSpec powerColumn(const RunPlace &place, int left, const char *heading, int height)
{
	// Only the switch column takes a height; the other helpers keep ColumnSpec's default.
	ColumnSpec column = placed(kPower, place, left, 315, heading);
	column.height = height;
	return column;
}

ColumnSpec svMaxColumn(const RunPlace &place, int left, int width, const char *heading)
{
	return placed(kSVMax, place, left, width, heading);
}

std::vector<ColumnSpec> setMonitorColumns(const RunPlace &place, const SetMonitorRun &run)
{
	Row row(place, run.left);
	row.add(kV0Set, run.valueWidth, run.headings[0]);
	row.add(kVMon, run.valueWidth, run.headings[1]);
	// Without HVMax, headings[2] goes unused and I0Set takes the place HVMax would have had.
	if (run.hvMax)
		row.add(kHVMax, run.valueWidth, run.headings[2]);
	row.add(kI0Set, run.valueWidth, run.headings[3]);
	row.add(kIMon, run.valueWidth, run.headings[4]);
	row.add(kRmpUp, kRampWidth, run.headings[5]);
	row.add(kRmpDwn, kRampWidth, run.headings[6]);
	std::vector<ColumnSpec> columns = row.columns();
	// This compares the pointers, which match the table's because every column in the run was
	// copied from kFamily by `placed`.
	for (ColumnSpec &column : columns)
		column.headingClickable = run.clickableReadings && (column.control == kFamily[kVMon].control ||
		                                                    column.control == kFamily[kIMon].control);
	return columns;
}

std::vector<ColumnSpec> limitsColumns(const RunPlace &place, const LimitsRun &run)
{
	Row row(place, run.left);
	row.add(kV1Set, run.width, run.headings[0]);
	row.add(kI1Set, run.width, run.headings[1]);
	row.add(kSVMax, run.width, run.headings[2]);
	row.add(kTrip, run.width, run.headings[3]);
	row.add(kTripInt, run.width, run.headings[4]);
	row.add(kTripExt, run.width, run.headings[5]);
	row.add(kPOn, kPOnWidth, run.headings[6]);
	// PDwn, when present, starts 675 + 45 = 720 twips after POn.
	if (run.pDwn)
		row.add(kPDwn, kPDwnWidth, run.headings[7]);
	return row.columns();
}

BoardFieldSpec temperatureSlide(int left, int top, int width, int height)
{
	// An empty frame puts the gauge in the window's client area.
	return {.control = "Temp",
	        .parameter = "Temp",
	        .kind = BoardFieldKind::Slide,
	        .frame = "",
	        .left = left,
	        .top = top,
	        .width = width,
	        .height = height,
	        .caption = "Board Temperature (C°)"};
}

TwoPageColumns twoPageFamilyColumns(const TwoPagePlace &pages, const LimitsRun &more)
{
	const FrameSpec main_page{.name = "frameMain",
	                          .parent = "",
	                          .left = pages.mainLeft,
	                          .top = pages.top,
	                          .width = pages.width,
	                          .height = pages.height,
	                          .page = Page::Main};
	// The second page copies the first, so both share top, width and height; only the name, left
	// edge and page differ.
	FrameSpec more_page = main_page;
	more_page.name = "frameMore";
	more_page.left = pages.moreLeft;
	more_page.page = Page::More;
	// The default place: no frame (the client area), the channels from 0 to kLastRow, no offset.
	const RunPlace beside{};
	const RunPlace main{.frame = main_page.name};
	constexpr int kSwitchLeft = 60;
	// The columns follow the argument order: name, status, switch, the set and monitor run, then
	// the limits run on the second page.
	return {{main_page, more_page},
	        columnsOf(nameColumn(beside, 60, "Label1"), statusColumn(beside, 7620, "Label15"),
	                  powerColumn(main, kSwitchLeft, "Label2"),
	                  setMonitorColumns(main, {.left = kSwitchLeft + kSwitchToValues, .valueWidth = 915}),
	                  limitsColumns({.frame = more_page.name}, more))};
}

std::vector<const char *> familyOrder(const std::vector<ColumnSpec> &columns)
{
	std::vector<const char *> order;
	// The order comes from kFamily, not from `columns`, so it stays the same however a panel lists
	// its columns; each array appears at most once.
	for (const ColumnSpec &array : kFamily) {
		if (has(columns, array))
			order.push_back(array.control);
	}
	return order;
}

std::vector<const char *> statusAfterSwitchOrder(const std::vector<ColumnSpec> &columns)
{
	std::vector<const char *> order = familyOrder(columns);
	const auto status = std::find(order.begin(), order.end(), kFamily[kStatus].control);
	const auto power = std::find(order.begin(), order.end(), kFamily[kPower].control);
	// For example, txtChName, ledPw, V0Set, VMon, lblStatus becomes txtChName, ledPw, lblStatus,
	// V0Set, VMon. If status already comes before the switch, or either one is absent, the order
	// is unchanged.
	if (status != order.end() && power != order.end() && status > power)
		std::rotate(power + 1, status, status + 1);
	return order;
}

} // namespace voltaryx::panels
