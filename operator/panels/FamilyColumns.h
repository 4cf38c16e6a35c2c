#ifndef VOLTARYX_PANELS_FAMILYCOLUMNS_H
#define VOLTARYX_PANELS_FAMILYCOLUMNS_H

#include "panels/PanelSpec.h"

#include <vector>

namespace voltaryx::panels {

/*
 * The columns and runs of columns that the panels share, from one table of
 * the family's element arrays: what a column shows (control, parameter,
 * class, unit, format, heading text) and the family order stand there
 * once; a panel gives its place and geometry. Positions and widths are in
 * twips.
 */

/* Where a run stands: its frame and the channels it shows, element channel - elementOffset. */
struct RunPlace {
	const char *frame = "";
	int firstChannel = 0;
	int lastChannel = kLastRow;
	int elementOffset = 0;
};

/* txtChName, the channel names: 1335 twips wide at `left`. */
ColumnSpec nameColumn(const RunPlace &place, int left, const char *heading);
/* lblStatus, the channel status: 1275 twips wide at `left`. */
ColumnSpec statusColumn(const RunPlace &place, int left, const char *heading);
/* ledPw, the channel's on/off switch: 315 twips wide at `left`. */
ColumnSpec powerColumn(const RunPlace &place, int left, const char *heading, int height = kRowHeight);
/* SVMax, the channel's software voltage limit, as V. */
ColumnSpec svMaxColumn(const RunPlace &place, int left, int width, const char *heading);

/* The set values, readings and ramps of a channel: V0Set, VMon, (HVMax,) I0Set, IMon, RmpUp, RmpDwn. */
struct SetMonitorRun {
	int left;                       // of V0Set
	int valueWidth;                 // V0Set to IMon, 45 twips apart; the ramps are 915 twips wide, 45 apart
	bool hvMax = false;             // an HVMax reading after VMon
	bool clickableReadings = false; // the VMon and IMon headings raise Click()
	const char *headings[7] = {"Label3", "lblVMon0", "Label13", "Label5", "lblIMon0", "Label19", "Label20"};
};
std::vector<ColumnSpec> setMonitorColumns(const RunPlace &place, const SetMonitorRun &run);

/* The second set values, limits and trips of a channel: V1Set, I1Set, SVMax, Trip, TripInt, TripExt, POn, (PDwn). */
struct LimitsRun {
	int left;  // of V1Set
	int width; // V1Set to TripExt, 45 twips apart; POn is 675 twips wide, PDwn 735, 45 apart
	bool pDwn = false;
	const char *headings[8] = {"Label4(0)", "Label4(2)", "Label4(4)", "Label4(5)",
	                           "Label4(6)", "Label4(7)", "Label4(8)", "Label4(9)"};
};
std::vector<ColumnSpec> limitsColumns(const RunPlace &place, const LimitsRun &run);

/* Where the two pages of a two-page panel stand, both at the same top, width and height. */
struct TwoPagePlace {
	int mainLeft, moreLeft;
	int top, width, height;
};

/* The pages of a two-page panel and the columns on and beside them. */
struct TwoPageColumns {
	std::vector<FrameSpec> frames; // frameMain, then frameMore
	std::vector<ColumnSpec> columns;
};

/*
 * A two-page panel of the R4810 and R4620 families: the pages frameMain
 * and frameMore at `pages`, the name and status columns beside them, the
 * switch and `setMonitorColumns` in frameMain, which both families lay out
 * alike, and `more`, the geometry of limitsColumns in frameMore.
 */
TwoPageColumns twoPageFamilyColumns(const TwoPagePlace &pages, const LimitsRun &more);

/* Temp, the board temperature every panel shows: a slide gauge, upright where it is taller than wide. */
BoardFieldSpec temperatureSlide(int left, int top, int width, int height);

/*
 * The family order of the element arrays that `columns` has: txtChName,
 * ledPw, V0Set, I0Set, V1Set, I1Set, SVMax, Trip, TripInt, TripExt, POn,
 * PDwn, VMon, IMon, HVMax (on the R4311 panel, where it is a column),
 * lblStatus, RmpUp, RmpDwn.
 */
std::vector<const char *> familyOrder(const std::vector<ColumnSpec> &columns);
/* The family order of `columns` with the status right after the switch. */
std::vector<const char *> statusAfterSwitchOrder(const std::vector<ColumnSpec> &columns);

/* The rows and runs given, in their order, as one list of columns. */
inline void appendColumns(std::vector<ColumnSpec> &to, const ColumnSpec &row)
{
	to.push_back(row);
}
inline void appendColumns(std::vector<ColumnSpec> &to, const std::vector<ColumnSpec> &run)
{
	to.insert(to.end(), run.begin(), run.end());
}
template <typename... Parts>
std::vector<ColumnSpec> columnsOf(const Parts &...parts)
{
	std::vector<ColumnSpec> columns;
	(appendColumns(columns, parts), ...);
	return columns;
}

} // namespace voltaryx::panels

#endif
