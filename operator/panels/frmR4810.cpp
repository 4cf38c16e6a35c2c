#include "panels/frmR4810.h"

namespace voltaryx::panels {

const PanelSpec &frmR4810::table()
{
	using enum FieldClass;
	static const PanelSpec spec{
	    .clientWidth = 9630,
	    .clientHeight = 4560,
	    .rows = 12,
	    .frames =
	        {
	            {.name = "frameMain", .parent = "", .left = 1440, .top = 120, .width = 6195, .height = 3915,
	             .page = Page::Main},
	            {.name = "frameMore", .parent = "", .left = 1440, .top = 120, .width = 6195, .height = 3915,
	             .page = Page::More},
	        },
	    .columns =
	        {
	            {.control = "txtChName", .parameter = "", .field = Name, .left = 60, .width = 1335,
	             .heading = "Label1", .headingText = "Channel Name"},
	            {.control = "lblStatus", .parameter = "Status", .field = Status, .left = 7620, .width = 1275,
	             .heading = "Label15", .headingText = "Status"},
	            {.control = "ledPw", .parameter = "Pw", .field = Switch, .frame = "frameMain", .left = 60,
	             .width = 315, .heading = "Label2", .headingText = "Pw"},
	            {.control = "V0Set", .parameter = "V0Set", .field = PrefixedSet, .unit = "V", .format = " k\"V\"",
	             .frame = "frameMain", .left = 420, .width = 915, .heading = "Label3", .headingText = "V0Set"},
	            {.control = "VMon", .parameter = "VMon", .field = Monitored, .format = " k\"V\"", .frame = "frameMain",
	             .left = 1380, .width = 915, .heading = "lblVMon0", .headingText = "VMon"},
	            {.control = "I0Set", .parameter = "I0Set", .field = PrefixedSet, .unit = "A", .frame = "frameMain",
	             .left = 2340, .width = 915, .heading = "Label5", .headingText = "I0Set"},
	            {.control = "IMon", .parameter = "IMon", .field = Monitored, .format = " k\"A\"", .frame = "frameMain",
	             .left = 3300, .width = 915, .heading = "lblIMon0", .headingText = "IMon"},
	            {.control = "RmpUp", .parameter = "RUp", .field = PlainNumber, .format = ". \"V/s\"",
	             .frame = "frameMain", .left = 4260, .width = 915, .heading = "Label19", .headingText = "RmpUp"},
	            {.control = "RmpDwn", .parameter = "RDWn", .field = PlainNumber, .format = ". \"V/s\"",
	             .frame = "frameMain", .left = 5220, .width = 915, .heading = "Label20", .headingText = "RmpDwn"},
	            {.control = "V1Set", .parameter = "V1Set", .field = PrefixedSet, .unit = "V", .format = " \"V\"",
	             .frame = "frameMore", .left = 0, .width = 735, .heading = "Label4(0)", .headingText = "V1Set"},
	            {.control = "I1Set", .parameter = "I1Set", .field = PrefixedSet, .unit = "A", .frame = "frameMore",
	             .left = 780, .width = 735, .heading = "Label4(2)", .headingText = "I1Set"},
	            {.control = "SVMax", .parameter = "SVMax", .field = PrefixedSet, .unit = "V", .format = "\"V\"",
	             .frame = "frameMore", .left = 1560, .width = 735, .heading = "Label4(4)", .headingText = "SVMax"},
	            {.control = "Trip", .parameter = "Trip", .field = PlainNumber, .format = " \"s\"", .frame = "frameMore",
	             .left = 2340, .width = 735, .heading = "Label4(5)", .headingText = "Trip"},
	            {.control = "TripInt", .parameter = "TripInt", .field = PlainNumber, .frame = "frameMore",
	             .left = 3120, .width = 735, .heading = "Label4(6)", .headingText = "TripInt"},
	            {.control = "TripExt", .parameter = "TripExt", .field = PlainNumber, .frame = "frameMore",
	             .left = 3900, .width = 735, .heading = "Label4(7)", .headingText = "TripExt"},
	            {.control = "POn", .parameter = "POn", .field = Switch, .frame = "frameMore", .left = 4680,
	             .width = 675, .heading = "Label4(8)", .headingText = "POn", .onText = "Ena", .offText = "Dis"},
	            {.control = "PDwn", .parameter = "PDwn", .field = Switch, .frame = "frameMore", .left = 5400,
	             .width = 735, .heading = "Label4(9)", .headingText = "PDwn", .onText = "Rmp", .offText = "Kill"},
	        },
	    .boardFields =
	        {
	            {.control = "HVMax", .parameter = "HVMax", .kind = BoardFieldKind::Value, .frame = "", .left = 1560,
	             .top = 4140, .width = 1215, .height = 315, .format = " k\"V\""},
	            {.control = "Temp", .parameter = "Temp", .kind = BoardFieldKind::Slide, .frame = "", .left = 9000,
	             .top = 120, .width = 555, .height = 3915, .caption = "Board Temperature (C°)"},
	        },
	    .headings = {{.name = "lblHVMax", .text = "Board HVMax", .frame = "", .left = 180, .top = 4200, .width = 1275}},
	    .shapes = {{.name = "Shape1", .frame = "", .left = 60, .top = 4080, .width = 2835, .height = 435}},
	    .tabStrip = RectSpec{7440, 4140, 1515, 315},
	};
	return spec;
}

frmR4810::frmR4810(forms::PowerSupply &h) : BoardPanel(h, table())
{}

} // namespace voltaryx::panels
