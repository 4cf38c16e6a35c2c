#include "panels/R4620Panel.h"

#include "panels/FamilyColumns.h"

namespace voltaryx::panels {

PanelSpec R4620Panel::makeTable(const Heights &heights)
{
	using enum FieldClass;
	PanelSpec spec{.clientWidth = 9630, .clientHeight = heights.client, .rows = heights.rows};
	spec.frames = {
	    {.name = "frameMain",
	     .parent = "",
	     .left = 1440,
	     .top = 120,
	     .width = 6195,
	     .height = heights.frame,
	     .page = Page::Main},
	    {.name = "frameMore",
	     .parent = "",
	     .left = 1380,
	     .top = 120,
	     .width = 6195,
	     .height = heights.frame,
	     .page = Page::More},
	};
	spec.columns = withFamilyMainPage({
	    {.control = "V1Set",
	     .parameter = "V1Set",
	     .field = PrefixedSet,
	     .unit = "V",
	     .format = " \"V\"",
	     .frame = "frameMore",
	     .left = 60,
	     .width = 855,
	     .heading = "Label4(0)",
	     .headingText = "V1Set"},
	    {.control = "I1Set",
	     .parameter = "I1Set",
	     .field = PrefixedSet,
	     .unit = "A",
	     .frame = "frameMore",
	     .left = 960,
	     .width = 855,
	     .heading = "Label4(2)",
	     .headingText = "I1Set"},
	    {.control = "SVMax",
	     .parameter = "SVMax",
	     .field = PrefixedSet,
	     .unit = "V",
	     .format = "\"V\"",
	     .frame = "frameMore",
	     .left = 1860,
	     .width = 855,
	     .heading = "Label4(4)",
	     .headingText = "SVMax"},
	    {.control = "Trip",
	     .parameter = "Trip",
	     .field = PlainNumber,
	     .format = " \"s\"",
	     .frame = "frameMore",
	     .left = 2760,
	     .width = 855,
	     .heading = "Label4(5)",
	     .headingText = "Trip"},
	    {.control = "TripInt",
	     .parameter = "TripInt",
	     .field = PlainNumber,
	     .frame = "frameMore",
	     .left = 3660,
	     .width = 855,
	     .heading = "Label4(6)",
	     .headingText = "TripInt"},
	    {.control = "TripExt",
	     .parameter = "TripExt",
	     .field = PlainNumber,
	     .frame = "frameMore",
	     .left = 4560,
	     .width = 855,
	     .heading = "Label4(7)",
	     .headingText = "TripExt"},
	    {.control = "POn",
	     .parameter = "POn",
	     .field = Switch,
	     .frame = "frameMore",
	     .left = 5460,
	     .width = 675,
	     .heading = "Label4(8)",
	     .headingText = "POn",
	     .onText = "Ena",
	     .offText = "Dis"},
	});
	const int group = heights.statusGroup;
	spec.boardFields = {
	    {.control = "BdStatus",
	     .parameter = "BdStatus",
	     .kind = BoardFieldKind::StatusText,
	     .frame = "",
	     .left = 1440,
	     .top = group + 60,
	     .width = 3195,
	     .height = 315},
	    {.control = "Temp",
	     .parameter = "Temp",
	     .kind = BoardFieldKind::Slide,
	     .frame = "",
	     .left = 9000,
	     .top = 120,
	     .width = 555,
	     .height = heights.temp,
	     .caption = "Board Temperature (C°)"},
	};
	spec.headings = {
	    {.name = "lblBDStatus", .text = "Board Status", .frame = "", .left = 180, .top = group + 120, .width = 1275}};
	spec.shapes = {{.name = "Shape1", .frame = "", .left = 60, .top = group, .width = 4695, .height = 435}};
	spec.tabStrip = RectSpec{.left = 7440, .top = group + 60, .width = 1515, .height = 315};
	return spec;
}

R4620Panel::R4620Panel(forms::PowerSupply &h, const PanelSpec &spec) : BoardPanel(h, spec) {}

} // namespace voltaryx::panels
