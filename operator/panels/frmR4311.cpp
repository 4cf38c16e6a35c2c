/*
 * Builds the R4311 panel's table once and opens its graph windows. makeTable walks the entries of
 * kMacroChannelPlaces and adds, for each one, a bordered frame, its Main and More pages and its
 * columns, so that everything about where a macro channel sits is in one row of data. table()
 * caches the result. The constructor hands the table to BoardPanel and connects the four VMon and
 * IMon headings to handlers that all end in ShowGraph.
 */
#include "panels/frmR4311.h"

#include "panels/FamilyColumns.h"
#include "plots/Lib.h"
#include "plots/TaggedWindow.h"
#include "plots/frmR4311Graph.h"

namespace voltaryx::panels {
namespace {

constexpr int kMacroChannels = 2;
// rows is kMacroChannels times this. Macro channel m covers channels m * kPerMacroChannel up to
// the next multiple minus one.
constexpr int kPerMacroChannel = plots::SubChannelsPerMacroChannel;

// The frames of one macro channel, the bordered frame and its two pages, and
// the names of its column headings.
struct MacroChannel {
	const char *frame, *main, *more;
	const char *caption;
	// The two bordered frames are 2715 high and start at 60 and 2820, so the first ends at 2775,
	// just above the second.
	int top;
	const char *nameHeading, *statusHeading, *powerHeading;
	SetMonitorRun setMonitor;
	LimitsRun limits;
};
// Only the second entry sets `headings`; the first leaves them at their defaults.
const MacroChannel kMacroChannelPlaces[kMacroChannels] = {
    {"Frame1", "frameMC0Main", "frameMC0More", "Macro Channel 0", 60, "Label1", "Label15", "Label2",
     SetMonitorRun{.left = 360, .valueWidth = 735, .hvMax = true, .clickableReadings = true},
     LimitsRun{.left = 0, .width = 735, .pDwn = true}},
    {"Frame2", "frameMC1Main", "frameMC1More", "Macro Channel 1", 2820, "Label6", "Label16", "Label7",
     SetMonitorRun{.left = 360,
                   .valueWidth = 735,
                   .hvMax = true,
                   .clickableReadings = true,
                   .headings = {"Label8", "lblVMon1", "Label14", "Label10", "lblIMon1", "Label17", "Label18"}},
     LimitsRun{.left = 0,
               .width = 735,
               .pDwn = true,
               .headings = {"Label4(17)", "Label4(16)", "Label4(15)", "Label4(14)", "Label4(13)", "Label4(12)",
                            "Label4(11)", "Label4(10)"}}},
};

PanelSpec makeTable()
{
	// The client area, the single temperature board field and the tab strip belong to the whole
	// board; frames and columns are added per macro channel below.
	PanelSpec spec{
	    .clientWidth = 9855,
	    .clientHeight = 6000,
	    .rows = kMacroChannels * kPerMacroChannel,
	    .boardFields = {temperatureSlide(9240, 120, 555, 5415)},
	    .tabStrip = RectSpec{7620, 5640, 1515, 315},
	};
	for (int m = 0; m < kMacroChannels; ++m) {
		const MacroChannel &macro = kMacroChannelPlaces[m];
		spec.frames.push_back({.name = macro.frame,
		                       .parent = "",
		                       .left = 60,
		                       .top = macro.top,
		                       .width = 9075,
		                       .height = 2715,
		                       .caption = macro.caption,
		                       .headingTop = 240,
		                       .firstRowTop = 540});
		// Both pages get the same rectangle inside the bordered frame and differ only in name and
		// `page`.
		for (const Page page : {Page::Main, Page::More})
			spec.frames.push_back({.name = page == Page::Main ? macro.main : macro.more,
			                       .parent = macro.frame,
			                       .left = 1500,
			                       .top = 240,
			                       .width = 6195,
			                       .height = 2415,
			                       .page = page});
		// For example, with m = 1 the run is kPerMacroChannel to 2 * kPerMacroChannel - 1, the
		// rows right after macro channel 0.
		const int first = m * kPerMacroChannel;
		const int last = first + kPerMacroChannel - 1;
		// Name and status sit in the bordered frame beside the pages, power and set/monitor on the
		// Main page, and limits on the More page. All three places cover the same channel run.
		const RunPlace beside{.frame = macro.frame, .firstChannel = first, .lastChannel = last};
		const RunPlace main{.frame = macro.main, .firstChannel = first, .lastChannel = last};
		appendColumns(
		    spec.columns,
		    columnsOf(nameColumn(beside, 120, macro.nameHeading), statusColumn(beside, 7680, macro.statusHeading),
		              powerColumn(main, 0, macro.powerHeading, 255), setMonitorColumns(main, macro.setMonitor),
		              limitsColumns({.frame = macro.more, .firstChannel = first, .lastChannel = last}, macro.limits)));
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
	// The table is built on the first call and kept for the life of the program, so every panel
	// shares one table and the returned reference stays valid.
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
	// The lambda captures ParName, MacroChannel and slot by reference, so it has to run before
	// ShowGraph returns.
	plots::ShowTaggedWindow(plots::Lib::MakeGraphTag(slot, MacroChannel, ParName), [&]() -> forms::Form * {
		// Modeless and without an owner: the graph window outlives the panel.
		auto *graph = new plots::frmR4311Graph(h_);
		graph->setCaption(graphCaption(ParName, MacroChannel, slot));
		return graph;
	});
}

} // namespace voltaryx::panels
