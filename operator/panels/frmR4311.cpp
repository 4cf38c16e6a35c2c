#include "panels/frmR4311.h"

#include "plots/Lib.h"
#include "plots/frmR4311Graph.h"

#include <array>
#include <string_view>

namespace voltaryx::panels {
namespace {

constexpr int kMacroChannels = 2;
constexpr int kPerMacroChannel = plots::SubChannelsPerMacroChannel;

// The frames of one macro channel: the bordered frame and its two pages.
struct MacroChannelFrames {
	const char *frame, *main, *more;
	const char *caption;
	int top;
};
constexpr MacroChannelFrames kMacroChannelFrames[kMacroChannels] = {
    {"Frame1", "frameMC0Main", "frameMC0More", "Macro Channel 0", 60},
    {"Frame2", "frameMC1Main", "frameMC1More", "Macro Channel 1", 2820},
};

enum class Place { Beside, Main, More };

// A column as both macro channels have it; `headings` names its heading in
// each. The table makes one run per macro channel of it.
struct Column {
	const char *control;
	const char *parameter;
	FieldClass field;
	Place place;
	int left, width;
	const char *headingText;
	std::array<const char *, kMacroChannels> headings;
	const char *unit = "";
	const char *format = "";
	const char *onText = "";
	const char *offText = "";
	int height = kRowHeight;
};

const char *frameOf(Place place, const MacroChannelFrames &frames)
{
	switch (place) {
	case Place::Beside: return frames.frame;
	case Place::Main: return frames.main;
	case Place::More: break;
	}
	return frames.more;
}

PanelSpec makeTable()
{
	using enum FieldClass;
	static const Column kColumns[] = {
	    {"txtChName", "", Name, Place::Beside, 120, 1335, "Channel Name", {"Label1", "Label6"}},
	    {"lblStatus", "Status", Status, Place::Beside, 7680, 1275, "Status", {"Label15", "Label16"}},
	    {"ledPw", "Pw", Switch, Place::Main, 0, 315, "Pw", {"Label2", "Label7"}, "", "", "", "", 255},
	    {"V0Set", "V0Set", PrefixedSet, Place::Main, 360, 735, "V0Set", {"Label3", "Label8"}, "V", " k\"V\""},
	    {"VMon", "VMon", Monitored, Place::Main, 1140, 735, "VMon", {"lblVMon0", "lblVMon1"}, "", " k\"V\""},
	    {"HVMax", "HVMax", Monitored, Place::Main, 1920, 735, "HVMax", {"Label13", "Label14"}, "", " k\"V\""},
	    {"I0Set", "I0Set", PrefixedSet, Place::Main, 2700, 735, "I0Set", {"Label5", "Label10"}, "A"},
	    {"IMon", "IMon", Monitored, Place::Main, 3480, 735, "IMon", {"lblIMon0", "lblIMon1"}, "", " k\"A\""},
	    {"RmpUp", "RUp", PlainNumber, Place::Main, 4260, 915, "RmpUp", {"Label19", "Label17"}, "", ". \"V/s\""},
	    {"RmpDwn", "RDWn", PlainNumber, Place::Main, 5220, 915, "RmpDwn", {"Label20", "Label18"}, "", ". \"V/s\""},
	    {"V1Set", "V1Set", PrefixedSet, Place::More, 0, 735, "V1Set", {"Label4(0)", "Label4(17)"}, "V", " \"V\""},
	    {"I1Set", "I1Set", PrefixedSet, Place::More, 780, 735, "I1Set", {"Label4(2)", "Label4(16)"}, "A"},
	    {"SVMax", "SVMax", PrefixedSet, Place::More, 1560, 735, "SVMax", {"Label4(4)", "Label4(15)"}, "V", "\"V\""},
	    {"Trip", "Trip", PlainNumber, Place::More, 2340, 735, "Trip", {"Label4(5)", "Label4(14)"}, "", " \"s\""},
	    {"TripInt", "TripInt", PlainNumber, Place::More, 3120, 735, "TripInt", {"Label4(6)", "Label4(13)"}},
	    {"TripExt", "TripExt", PlainNumber, Place::More, 3900, 735, "TripExt", {"Label4(7)", "Label4(12)"}},
	    {"POn", "POn", Switch, Place::More, 4680, 675, "POn", {"Label4(8)", "Label4(11)"}, "", "", "Ena", "Dis"},
	    {"PDwn", "PDwn", Switch, Place::More, 5400, 735, "PDwn", {"Label4(9)", "Label4(10)"}, "", "", "Rmp", "Kill"},
	};

	PanelSpec spec{
	    .clientWidth = 9855,
	    .clientHeight = 6000,
	    .rows = kMacroChannels * kPerMacroChannel,
	    // The family order with HVMax between IMon and the status.
	    .order = {"txtChName", "ledPw", "V0Set", "I0Set", "V1Set", "I1Set", "SVMax", "Trip", "TripInt", "TripExt",
	              "POn", "PDwn", "VMon", "IMon", "HVMax", "lblStatus", "RmpUp", "RmpDwn"},
	    .boardFields = {{.control = "Temp",
	                     .parameter = "Temp",
	                     .kind = BoardFieldKind::Slide,
	                     .frame = "",
	                     .left = 9240,
	                     .top = 120,
	                     .width = 555,
	                     .height = 5415,
	                     .caption = "Board Temperature (C°)"}},
	    .tabStrip = RectSpec{7620, 5640, 1515, 315},
	};
	for (const MacroChannelFrames &frames : kMacroChannelFrames) {
		spec.frames.push_back({.name = frames.frame,
		                       .parent = "",
		                       .left = 60,
		                       .top = frames.top,
		                       .width = 9075,
		                       .height = 2715,
		                       .caption = frames.caption,
		                       .headingTop = 240,
		                       .firstRowTop = 540});
		for (const Page page : {Page::Main, Page::More})
			spec.frames.push_back({.name = page == Page::Main ? frames.main : frames.more,
			                       .parent = frames.frame,
			                       .left = 1500,
			                       .top = 240,
			                       .width = 6195,
			                       .height = 2415,
			                       .page = page});
	}
	for (const Column &column : kColumns) {
		for (int m = 0; m < kMacroChannels; ++m) {
			spec.columns.push_back({.control = column.control,
			                        .parameter = column.parameter,
			                        .field = column.field,
			                        .unit = column.unit,
			                        .format = column.format,
			                        .frame = frameOf(column.place, kMacroChannelFrames[m]),
			                        .left = column.left,
			                        .width = column.width,
			                        .height = column.height,
			                        .firstChannel = m * kPerMacroChannel,
			                        .lastChannel = (m + 1) * kPerMacroChannel - 1,
			                        .heading = column.headings[static_cast<std::size_t>(m)],
			                        .headingText = column.headingText,
			                        .headingClickable = column.control == std::string_view("VMon") ||
			                                            column.control == std::string_view("IMon"),
			                        .onText = column.onText,
			                        .offText = column.offText});
		}
	}
	return spec;
}

} // namespace

QString graphCaption(const QString &parameter, std::int16_t macro_channel, std::int16_t slot)
{
	return QStringLiteral("R4311 - %1 - Macro Channel %2 - Slot %3").arg(parameter).arg(macro_channel).arg(slot);
}

const PanelSpec &frmR4311::table()
{
	static const PanelSpec spec = makeTable();
	return spec;
}

frmR4311::frmR4311(forms::PowerSupply &h) : BoardPanel(h, table()), h_(h)
{
	connect(lblVMon0, &HeadingLabel::Click, this, &frmR4311::lblVMon0_Click);
	connect(lblIMon0, &HeadingLabel::Click, this, &frmR4311::lblIMon0_Click);
	connect(lblVMon1, &HeadingLabel::Click, this, &frmR4311::lblVMon1_Click);
	connect(lblIMon1, &HeadingLabel::Click, this, &frmR4311::lblIMon1_Click);
}

void frmR4311::ShowGraph(const QString &ParName, std::int16_t MacroChannel)
{
	const std::int16_t slot = panelSlot();
	const QString tag = plots::Lib::MakeGraphTag(slot, MacroChannel, ParName);
	for (forms::Form *window : forms::Form::loadedForms()) {
		if (window->tag() == tag) {
			window->Show();
			return;
		}
	}
	// Modeless and without an owner: the graph window outlives the panel.
	auto *graph = new plots::frmR4311Graph(h_);
	graph->setCaption(graphCaption(ParName, MacroChannel, slot));
	graph->setTag(tag);
	graph->Show();
}

} // namespace voltaryx::panels
