/*
 * Builds the R4810 panel's table once and hands it to BoardPanel. The table holds the two-page
 * family columns and frames, a board HVMax value field with its label and surrounding shape, the
 * temperature slide and the tab strip.
 */
#include "panels/frmR4810.h"

#include "panels/FamilyColumns.h"

namespace voltaryx::panels {

const PanelSpec &frmR4810::table()
{
	// Initialised before `spec`, which copies its frames and columns; both statics live for the
	// rest of the program.
	static const TwoPageColumns pages =
	    twoPageFamilyColumns({.mainLeft = 1440, .moreLeft = 1440, .top = 120, .width = 6195, .height = 3915},
	                         {.left = 0, .width = 735, .pDwn = true});
	static const PanelSpec spec{
	    .clientWidth = 9630,
	    .clientHeight = 4560,
	    .rows = 12,
	    .frames = pages.frames,
	    .columns = pages.columns,
	    .boardFields =
	        {
	            {.control = "HVMax",
	             .parameter = "HVMax",
	             .kind = BoardFieldKind::Value,
	             .frame = "",
	             .left = 1560,
	             .top = 4140,
	             .width = 1215,
	             .height = 315,
	             .format = " k\"V\""},
	            temperatureSlide(9000, 120, 555, 3915),
	        },
	    .headings = {{.name = "lblHVMax", .text = "Board HVMax", .frame = "", .left = 180, .top = 4200, .width = 1275}},
	    .shapes = {{.name = "Shape1", .frame = "", .left = 60, .top = 4080, .width = 2835, .height = 435}},
	    .tabStrip = RectSpec{7440, 4140, 1515, 315},
	};
	return spec;
}

frmR4810::frmR4810(forms::PowerSupply &h) : BoardPanel(h, table()) {}

} // namespace voltaryx::panels
