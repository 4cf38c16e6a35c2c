#include "panels/R2043Table.h"

namespace voltaryx::panels {

const PanelSpec &r2043Table()
{
	using enum FieldClass;
	constexpr int kSwitchHeight = 255;
	constexpr int kRemote = 3; // the first channel of the remote board
	static const PanelSpec spec{
	    .clientWidth = 9210,
	    .clientHeight = 7605,
	    .rows = 21,
	    .fixedFrame = true,
	    .frames =
	        {
	            {.name = "Frame2", .parent = "", .left = 60, .top = 120, .width = 3255, .height = 1215,
	             .caption = "High Voltage Supply", .headingTop = 240, .firstRowTop = 540},
	            {.name = "Frame3", .parent = "", .left = 3420, .top = 120, .width = 1935, .height = 1215,
	             .caption = "Low Voltage Supply", .headingTop = 240, .firstRowTop = 540},
	            {.name = "Frame1", .parent = "", .left = 60, .top = 1440, .width = 9075, .height = 6075,
	             .caption = "R2044 Remote Board", .headingTop = 300, .firstRowTop = 600},
	        },
	    .columns =
	        {
	            {.control = "txtChName", .parameter = "", .field = Name, .frame = "Frame2", .left = 120, .width = 1335,
	             .lastChannel = 1, .heading = "Label8", .headingText = "Channel Name"},
	            {.control = "txtChName", .parameter = "", .field = Name, .frame = "Frame3", .left = 120, .width = 1335,
	             .firstChannel = 2, .lastChannel = 2, .heading = "Label10", .headingText = "Channel Name"},
	            {.control = "txtChName", .parameter = "", .field = Name, .frame = "Frame1", .left = 120, .width = 1335,
	             .firstChannel = kRemote, .heading = "Label1", .headingText = "Channel Name"},
	            {.control = "ledPw", .parameter = "Pw", .field = Switch, .frame = "Frame2", .left = 1500, .width = 315,
	             .height = kSwitchHeight, .lastChannel = 1, .heading = "Label7", .headingText = "Pw"},
	            {.control = "ledPw", .parameter = "Pw", .field = Switch, .frame = "Frame3", .left = 1500, .width = 315,
	             .height = kSwitchHeight, .firstChannel = 2, .lastChannel = 2, .heading = "Label9",
	             .headingText = "Pw"},
	            {.control = "ledPw", .parameter = "Pw", .field = Switch, .frame = "Frame1", .left = 1500, .width = 315,
	             .height = kSwitchHeight, .firstChannel = kRemote, .heading = "Label2", .headingText = "Pw"},
	            {.control = "lblStatus", .parameter = "Status", .field = Status, .frame = "Frame2", .left = 1860,
	             .width = 1275, .lastChannel = 1, .heading = "Label6", .headingText = "Status"},
	            {.control = "lblStatus", .parameter = "Status", .field = Status, .frame = "Frame1", .left = 7680,
	             .width = 1275, .firstChannel = kRemote, .elementOffset = 1, .heading = "Label15",
	             .headingText = "Status"},
	            {.control = "V0Set", .parameter = "V0Set", .field = PrefixedSet, .unit = "V", .format = " k\"V\"",
	             .frame = "Frame1", .left = 1860, .width = 735, .firstChannel = kRemote, .elementOffset = kRemote,
	             .heading = "Label3", .headingText = "V0Set"},
	            {.control = "VMon", .parameter = "VMon", .field = Monitored, .format = " k\"V\"", .frame = "Frame1",
	             .left = 2640, .width = 735, .firstChannel = kRemote, .elementOffset = kRemote, .heading = "lblVMon0",
	             .headingText = "VMon"},
	            {.control = "I0Set", .parameter = "I0Set", .field = PrefixedSet, .unit = "A", .frame = "Frame1",
	             .left = 3420, .width = 735, .firstChannel = kRemote, .elementOffset = kRemote, .heading = "Label5",
	             .headingText = "I0Set"},
	            {.control = "IMon", .parameter = "IMon", .field = Monitored, .format = " k\"A\"", .frame = "Frame1",
	             .left = 4200, .width = 735, .firstChannel = kRemote, .elementOffset = kRemote, .heading = "lblIMon0",
	             .headingText = "IMon"},
	            {.control = "RmpUp", .parameter = "RUp", .field = PlainNumber, .format = ". \"V/s\"", .frame = "Frame1",
	             .left = 4980, .width = 915, .firstChannel = kRemote, .elementOffset = kRemote, .heading = "Label19",
	             .headingText = "RmpUp"},
	            {.control = "RmpDwn", .parameter = "RDWn", .field = PlainNumber, .format = ". \"V/s\"",
	             .frame = "Frame1", .left = 5940, .width = 915, .firstChannel = kRemote, .elementOffset = kRemote,
	             .heading = "Label20", .headingText = "RmpDwn"},
	            {.control = "SVMax", .parameter = "SVMax", .field = PrefixedSet, .unit = "V", .format = "\"V\"",
	             .frame = "Frame1", .left = 6900, .width = 735, .firstChannel = kRemote, .elementOffset = kRemote,
	             .heading = "Label4(4)", .headingText = "SVMax"},
	        },
	    .order = {"txtChName", "ledPw", "lblStatus", "V0Set", "I0Set", "SVMax", "VMon", "IMon", "RmpUp", "RmpDwn"},
	    .boardFields =
	        {
	            {.control = "Temp", .parameter = "Temp", .kind = BoardFieldKind::Slide, .frame = "", .left = 5460,
	             .top = 180, .width = 3675, .height = 915, .caption = "Board Temperature (C°)"},
	        },
	};
	return spec;
}

} // namespace voltaryx::panels
