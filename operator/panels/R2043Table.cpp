/*
 * Builds the R2043 panel table on the first call and returns that same static table afterwards;
 * columns is initialised before spec because spec copies it and derives its order from it.
 */
#include "panels/R2043Table.h"

#include "panels/FamilyColumns.h"

namespace voltaryx::panels {

const PanelSpec &r2043Table()
{
	constexpr int kSwitchHeight = 255;
	// With 21 rows and kLastRow, the remote board has channels 3 to 20; the high-voltage group
	// ends at channel 1 and the low-voltage group is channel 2 alone.
	constexpr int kRemote = 3; // the first channel of the remote board
	// The groups: the high-voltage supply, the low-voltage supply, the remote
	// board, whose value columns are indexed from its first channel.
	const RunPlace hv{.frame = "Frame2", .lastChannel = 1};
	const RunPlace lv{.frame = "Frame3", .firstChannel = 2, .lastChannel = 2};
	const RunPlace remote{.frame = "Frame1", .firstChannel = kRemote};
	// With offset 3 the remote value columns start at element 0: channel 3 shows in element 0,
	// channel 20 in element 17.
	const RunPlace remoteValues{.frame = "Frame1", .firstChannel = kRemote, .elementOffset = kRemote};
	// The remote status run has offset 1, so channel 3 lands in element 2, just after the elements
	// of channels 0 and 1 of the high-voltage status run.
	static const std::vector<ColumnSpec> columns =
	    columnsOf(nameColumn(hv, 120, "Label8"), nameColumn(lv, 120, "Label10"), nameColumn(remote, 120, "Label1"),
	              powerColumn(hv, 1500, "Label7", kSwitchHeight), powerColumn(lv, 1500, "Label9", kSwitchHeight),
	              powerColumn(remote, 1500, "Label2", kSwitchHeight), statusColumn(hv, 1860, "Label6"),
	              statusColumn({.frame = "Frame1", .firstChannel = kRemote, .elementOffset = 1}, 7680, "Label15"),
	              setMonitorColumns(remoteValues, {.left = 1860, .valueWidth = 735}),
	              svMaxColumn(remoteValues, 6900, 735, "Label4(4)"));
	// A board channel of 21 or above has no row; every frame stands in the client area.
	static const PanelSpec spec{
	    .clientWidth = 9210,
	    .clientHeight = 7605,
	    .rows = 21,
	    .fixedFrame = true,
	    .frames =
	        {
	            {.name = "Frame2",
	             .parent = "",
	             .left = 60,
	             .top = 120,
	             .width = 3255,
	             .height = 1215,
	             .caption = "High Voltage Supply",
	             .headingTop = 240,
	             .firstRowTop = 540},
	            {.name = "Frame3",
	             .parent = "",
	             .left = 3420,
	             .top = 120,
	             .width = 1935,
	             .height = 1215,
	             .caption = "Low Voltage Supply",
	             .headingTop = 240,
	             .firstRowTop = 540},
	            {.name = "Frame1",
	             .parent = "",
	             .left = 60,
	             .top = 1440,
	             .width = 9075,
	             .height = 6075,
	             .caption = "R2044 Remote Board",
	             .headingTop = 300,
	             .firstRowTop = 600},
	        },
	    .columns = columns,
	    // The family's with the status right after the switch.
	    .order = statusAfterSwitchOrder(columns),
	    .boardFields =
	        {
	            temperatureSlide(5460, 180, 3675, 915),
	        },
	};
	return spec;
}

} // namespace voltaryx::panels
