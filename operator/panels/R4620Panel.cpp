/*
 * Builds the table shared by the R4620 windows from the heights in which they differ, and passes
 * it on to BoardPanel.
 */
#include "panels/R4620Panel.h"

#include "panels/FamilyColumns.h"

#include <utility>

namespace voltaryx::panels {

PanelSpec R4620Panel::makeTable(const Heights &heights)
{
	PanelSpec spec{.clientWidth = 9630, .clientHeight = heights.client, .rows = heights.rows};
	TwoPageColumns pages =
	    twoPageFamilyColumns({.mainLeft = 1440, .moreLeft = 1380, .top = 120, .width = 6195, .height = heights.frame},
	                         {.left = 60, .width = 855});
	spec.frames = std::move(pages.frames);
	spec.columns = std::move(pages.columns);
	// The board status group is placed from its top: shape at group, status field and tab strip 60
	// below, heading 120 below; with group 5000 they sit at 5000, 5060 and 5120.
	const int group = heights.statusGroup;
	// The temperature slide comes last in refresh order.
	spec.boardFields = {
	    {.control = "BdStatus",
	     .parameter = "BdStatus",
	     .kind = BoardFieldKind::StatusText,
	     .frame = "",
	     .left = 1440,
	     .top = group + 60,
	     .width = 3195,
	     .height = 315},
	    temperatureSlide(9000, 120, 555, heights.temp),
	};
	spec.headings = {
	    {.name = "lblBDStatus", .text = "Board Status", .frame = "", .left = 180, .top = group + 120, .width = 1275}};
	spec.shapes = {{.name = "Shape1", .frame = "", .left = 60, .top = group, .width = 4695, .height = 435}};
	spec.tabStrip = RectSpec{.left = 7440, .top = group + 60, .width = 1515, .height = 315};
	return spec;
}

R4620Panel::R4620Panel(forms::PowerSupply &h, const PanelSpec &spec) : BoardPanel(h, spec) {}

} // namespace voltaryx::panels
