#include "panels/FamilyColumns.h"

namespace voltaryx::panels {
namespace {

using enum FieldClass;

constexpr int kGap = 45;        // between two columns of a run
constexpr int kRampWidth = 915; // RmpUp and RmpDwn
constexpr int kPOnWidth = 675;
constexpr int kPDwnWidth = 735;
constexpr int kSwitchToValues = 360; // from the left edge of Pw to that of V0Set

// What a column shows, given its place: the frame, the channels and the
// heading's name from `place` and the arguments, the rest from `what`.
ColumnSpec placed(ColumnSpec what, const RunPlace &place, int left, int width, const char *heading)
{
	what.frame = place.frame;
	what.left = left;
	what.width = width;
	what.firstChannel = place.firstChannel;
	what.lastChannel = place.lastChannel;
	what.elementOffset = place.elementOffset;
	what.heading = heading;
	return what;
}

// Columns side by side from `left`, each `width` wide and kGap apart.
class Row
{
public:
	Row(const RunPlace &place, int left) : place_(place), left_(left) {}
	void add(const ColumnSpec &what, int width, const char *heading)
	{
		columns_.push_back(placed(what, place_, left_, width, heading));
		left_ += width + kGap;
	}
	std::vector<ColumnSpec> columns() const { return columns_; }

private:
	RunPlace place_;
	int left_;
	std::vector<ColumnSpec> columns_;
};

const ColumnSpec kV0Set{.control = "V0Set",
                        .parameter = "V0Set",
                        .field = PrefixedSet,
                        .unit = "V",
                        .format = " k\"V\"",
                        .headingText = "V0Set"};
const ColumnSpec kVMon{
    .control = "VMon", .parameter = "VMon", .field = Monitored, .format = " k\"V\"", .headingText = "VMon"};
const ColumnSpec kHVMax{
    .control = "HVMax", .parameter = "HVMax", .field = Monitored, .format = " k\"V\"", .headingText = "HVMax"};
const ColumnSpec kI0Set{
    .control = "I0Set", .parameter = "I0Set", .field = PrefixedSet, .unit = "A", .headingText = "I0Set"};
const ColumnSpec kIMon{
    .control = "IMon", .parameter = "IMon", .field = Monitored, .format = " k\"A\"", .headingText = "IMon"};
const ColumnSpec kRmpUp{
    .control = "RmpUp", .parameter = "RUp", .field = PlainNumber, .format = ". \"V/s\"", .headingText = "RmpUp"};
const ColumnSpec kRmpDwn{
    .control = "RmpDwn", .parameter = "RDWn", .field = PlainNumber, .format = ". \"V/s\"", .headingText = "RmpDwn"};
const ColumnSpec kV1Set{.control = "V1Set",
                        .parameter = "V1Set",
                        .field = PrefixedSet,
                        .unit = "V",
                        .format = " \"V\"",
                        .headingText = "V1Set"};
const ColumnSpec kI1Set{
    .control = "I1Set", .parameter = "I1Set", .field = PrefixedSet, .unit = "A", .headingText = "I1Set"};
const ColumnSpec kSVMax{.control = "SVMax",
                        .parameter = "SVMax",
                        .field = PrefixedSet,
                        .unit = "V",
                        .format = "\"V\"",
                        .headingText = "SVMax"};
const ColumnSpec kTrip{
    .control = "Trip", .parameter = "Trip", .field = PlainNumber, .format = " \"s\"", .headingText = "Trip"};
const ColumnSpec kTripInt{.control = "TripInt", .parameter = "TripInt", .field = PlainNumber, .headingText = "TripInt"};
const ColumnSpec kTripExt{.control = "TripExt", .parameter = "TripExt", .field = PlainNumber, .headingText = "TripExt"};
const ColumnSpec kPOn{
    .control = "POn", .parameter = "POn", .field = Switch, .headingText = "POn", .onText = "Ena", .offText = "Dis"};
const ColumnSpec kPDwn{
    .control = "PDwn", .parameter = "PDwn", .field = Switch, .headingText = "PDwn", .onText = "Rmp", .offText = "Kill"};

} // namespace

ColumnSpec nameColumn(const RunPlace &place, int left, const char *heading)
{
	return placed({.control = "txtChName", .parameter = "", .field = Name, .headingText = "Channel Name"}, place, left,
	              1335, heading);
}

ColumnSpec statusColumn(const RunPlace &place, int left, const char *heading)
{
	return placed({.control = "lblStatus", .parameter = "Status", .field = Status, .headingText = "Status"}, place,
	              left, 1275, heading);
}

ColumnSpec powerColumn(const RunPlace &place, int left, const char *heading, int height)
{
	ColumnSpec column = placed({.control = "ledPw", .parameter = "Pw", .field = Switch, .headingText = "Pw"}, place,
	                           left, 315, heading);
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
	if (run.hvMax)
		row.add(kHVMax, run.valueWidth, run.headings[2]);
	row.add(kI0Set, run.valueWidth, run.headings[3]);
	row.add(kIMon, run.valueWidth, run.headings[4]);
	row.add(kRmpUp, kRampWidth, run.headings[5]);
	row.add(kRmpDwn, kRampWidth, run.headings[6]);
	std::vector<ColumnSpec> columns = row.columns();
	for (ColumnSpec &column : columns) {
		const QLatin1StringView control(column.control);
		column.headingClickable = run.clickableReadings && (control == "VMon" || control == "IMon");
	}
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
	if (run.pDwn)
		row.add(kPDwn, kPDwnWidth, run.headings[7]);
	return row.columns();
}

BoardFieldSpec temperatureSlide(int left, int top, int width, int height)
{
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

std::vector<ColumnSpec> twoPageFamilyColumns(const LimitsRun &more)
{
	const RunPlace beside{};
	const RunPlace main{.frame = "frameMain"};
	constexpr int kSwitchLeft = 60;
	return columnsOf(nameColumn(beside, 60, "Label1"), statusColumn(beside, 7620, "Label15"),
	                 powerColumn(main, kSwitchLeft, "Label2"),
	                 setMonitorColumns(main, {.left = kSwitchLeft + kSwitchToValues, .valueWidth = 915}),
	                 limitsColumns({.frame = "frameMore"}, more));
}

} // namespace voltaryx::panels
