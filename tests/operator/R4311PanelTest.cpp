// The R4311 panel: its table, its refresh of two macro channels, its pages
// and the headings that open the graph windows, against the emulated crate.
#include "R4311Test.h"

#include "panels/RefreshPlan.h"
#include "panels/frmR4311.h"
#include "plots/Lib.h"
#include "widgets/SlideGauge.h"

#include <QPointer>

using namespace voltaryx;
using panels::frmR4311;
using panels::HeadingLabel;
using plots::frmR4311Graph;

namespace {

// Another R4311 in the built-in crate, in slot 4.
constexpr std::int16_t kSecondSlot = 4;

// The channel parameters of one R4311 channel in the order the panel reads
// them after its name.
const QStringList kChannelOrder{"Pw",  "V0Set", "I0Set", "V1Set", "I1Set", "SVMax",  "Trip", "TripInt", "TripExt",
                                "POn", "PDwn",  "VMon",  "IMon",  "HVMax", "Status", "RUp",  "RDWn"};

// Both heading tests use this crate so that slot 1 and slot 4 each carry an R4311; slot 4 gets a
// board made by make_board in place of what the built-in crate had there.
cratesim::Crate crateWithTwoR4311()
{
	cratesim::Crate crate = cratesim::builtin_crate();
	crate.slots[kSecondSlot] = cratesim::make_board("R4311", 107);
	return crate;
}

// The built-in crate with `channels` channels on its R4311.
cratesim::Crate crateWithChannels(int channels)
{
	cratesim::Crate crate = cratesim::builtin_crate();
	std::vector<cratesim::Channel> &list = crate.slots[kR4311Slot]->channels;
	while (static_cast<int>(list.size()) < channels) {
		// Each added channel copies the current last one, parameters included, and is named CH
		// plus its index: growing 14 channels to 15 adds a copy of channel 13 named CH14.
		cratesim::Channel extra = list.back();
		extra.name = "CH" + std::to_string(list.size());
		list.push_back(extra);
	}
	// After the loop the list is at least as long as asked, so resize only trims: asking for 12
	// drops channels 12 and 13.
	list.resize(static_cast<std::size_t>(channels));
	return crate;
}

QPointer<frmR4311> openPanel(forms::PowerSupply &h, int slot)
{
	QPointer<frmR4311> panel = panel_fixture::openPanel<frmR4311>(h, slot, QStringLiteral("R4311"));
	// The panel's refresh timer is stopped so that each test calls ChMon_Timer itself and the
	// crate log holds only the ticks it asked for.
	panel->ChMon.stop();
	return panel;
}

std::vector<frmR4311Graph *> graphWindows()
{
	std::vector<frmR4311Graph *> graphs;
	// Keeps every loaded form that casts to the graph window, in the order loadedForms gives them;
	// the tests count these and compare them by identity.
	for (forms::Form *window : forms::Form::loadedForms()) {
		if (auto *graph = qobject_cast<frmR4311Graph *>(window))
			graphs.push_back(graph);
	}
	return graphs;
}

void clickHeading(frmR4311 &panel, const QString &name)
{
	auto *heading = panel.findChild<HeadingLabel *>(name);
	// When the heading is missing, QVERIFY2 records the failure with its name and returns from
	// this helper before the click.
	QVERIFY2(heading != nullptr, qPrintable(name));
	QTest::mouseClick(heading, Qt::LeftButton);
}

} // namespace

// ---- The table ----

void R4311Test::panelTable()
{
	const panels::PanelSpec &table = frmR4311::table();
	QCOMPARE(panels::checkSpec(table), QStringList());
	QCOMPARE(panels::graphCaption(QStringLiteral("VMon"), 1, 4),
	         QStringLiteral("R4311 - VMon - Macro Channel 1 - Slot 4"));

	// One channel: its name, eight exponents (five prefixed set values, three
	// monitored values) and one value per further field, HVMax after IMon.
	const panels::RefreshPlan plan = panels::planRefresh(table, 14);
	QVERIFY(!plan.missingRow);
	QStringList channel_3;
	// Keeps only channel 3's calls, in plan order, so the list can be built from kChannelOrder
	// alone.
	for (const panels::PlannedCall &call : plan.calls) {
		if (call.channel == 3)
			channel_3 << panels::describe(call);
	}
	QStringList expected{QStringLiteral("ChannelName(3)")};
	const QStringList with_exponent{"V0Set", "I0Set", "V1Set", "I1Set", "SVMax", "VMon", "IMon", "HVMax"};
	for (const QString &parameter : kChannelOrder) {
		if (with_exponent.contains(parameter))
			expected << QStringLiteral("ParameterProperty(%1, Exp, 3)").arg(parameter);
		expected << QStringLiteral("ParameterValue(%1, 3)").arg(parameter);
	}
	QCOMPARE(channel_3, expected);
	// Per channel: 1 name, 8 exponents and 17 values make 26 calls, so 14 channels give 364, plus
	// 2 more calls for 366.
	QCOMPARE(plan.calls.size(), std::size_t{2 + 14 * 26});
	// Planning 15 channels sets missingRow, while 14 did not.
	QVERIFY(panels::planRefresh(table, 15).missingRow);
}

void R4311Test::refreshOrderOnTheWire()
{
	const QPointer<frmR4311> panel = openPanel(crate_->h, kR4311Slot);
	crate_->crate().clear_requests();
	// Makes the control repeat the crate-map read on its own, and takes the requests it sends as
	// the start of what one panel tick must send.
	crate_->h.GetCrateMap({.NrOfChArray = true, .ModelArray = true});
	QStringList expected = crate_->requests();
	expected << QStringLiteral("GETBDPARAM Temp");
	for (int ch = 0; ch < 14; ++ch) {
		expected << QStringLiteral("GETCHNAME %1").arg(ch);
		// On the wire each channel is its name and then its 17 parameter reads; the plan's
		// exponent calls add no request here.
		for (const QString &parameter : kChannelOrder)
			expected << QStringLiteral("GETCHPARAM %1 %2").arg(parameter).arg(ch);
	}
	// Cleared again so that only the tick's own requests are compared.
	crate_->crate().clear_requests();
	panel->ChMon_Timer();
	QCOMPARE(crate_->requests(), expected);
	QVERIFY(crate_->messages.empty());
}

// ---- The refresh ----

void R4311Test::rowsForTheChannelCount_data()
{
	QTest::addColumn<int>("channels");
	QTest::addColumn<int>("page");
	QTest::newRow("14 channels on page 1") << 14 << 1;
	QTest::newRow("14 channels on page 2") << 14 << 2;
	QTest::newRow("12 channels") << 12 << 1;
	QTest::newRow("15 channels") << 15 << 1;
}

void R4311Test::rowsForTheChannelCount()
{
	QFETCH(int, channels);
	QFETCH(int, page);
	startCrate(crateWithChannels(channels));
	const QPointer<frmR4311> panel = openPanel(crate_->h, kR4311Slot);
	if (page == 2)
		panel->TabStrip1->setCurrentIndex(1);
	panel->ChMon_Timer();

	for (int ch = 0; ch < 14; ++ch) {
		const bool refreshed = ch < channels;
		// Rows past the channel count keep the text they were created with; refreshed rows show
		// CH00 to CH13.
		QCOMPARE(panel->txtChName[ch]->text(), refreshed ? QString::asprintf("CH%02d", ch) : QStringLiteral("Text1"));
		QCOMPARE(panel->lblStatus[ch]->text().isEmpty(), !refreshed);
		// Set values and switches as the crate has them, or as created.
		QCOMPARE(panel->V0Set[ch]->value(), refreshed ? 100.0 * (ch + 1) : 0.0);
		QCOMPARE(panel->PDwn[ch]->value(), refreshed);
	}
	// With 15 channels the panel shows Board removed. once and closes; it is gone only after
	// deleteClosedWindows.
	if (channels > 14) {
		QCOMPARE(crate_->messages.size(), std::size_t{1});
		QCOMPARE(crate_->messages[0].prompt, QStringLiteral("Board removed."));
		QCOMPARE(crate_->messages[0].title, QStringLiteral("Attention"));
		QCOMPARE(crate_->messages[0].icon, forms::MsgIcon::Critical);
		panel_fixture::deleteClosedWindows();
		QVERIFY(panel.isNull());
	} else {
		QVERIFY(crate_->messages.empty());
		QVERIFY(panel->isVisible());
	}
}

void R4311Test::hvMaxInBaseUnits_data()
{
	QTest::addColumn<int>("channel");
	QTest::addColumn<int>("exponent");
	QTest::addColumn<float>("value"); // a single-precision product
	QTest::addColumn<QString>("shown");
	// A raw 1500 with exponent -3 is 1500 × 0.001 = 1.5 V; channels 3 and 10 lie in macro channels
	// 0 and 1.
	QTest::newRow("exponent -3, macro channel 0") << 3 << -3 << 1500.0f * 0.001f << QStringLiteral("1.5 V");
	QTest::newRow("exponent -3, macro channel 1") << 10 << -3 << 1500.0f * 0.001f << QStringLiteral("1.5 V");
	// With exponent 0 the same raw 1500 is 1500 V, shown as 1.5 kV.
	QTest::newRow("exponent 0") << 10 << 0 << 1500.0f << QStringLiteral("1.5 kV");
}

void R4311Test::hvMaxInBaseUnits()
{
	QFETCH(int, channel);
	QFETCH(int, exponent);
	QFETCH(float, value);
	QFETCH(QString, shown);
	crate_->crate().edit([&](cratesim::Crate &crate) {
		cratesim::Param *hv_max =
		    crate.slots[kR4311Slot]->channels[static_cast<std::size_t>(channel)].params.find("HVMax");
		hv_max->desc.exponent = static_cast<std::int16_t>(exponent);
		hv_max->value = 1500;
	});
	const QPointer<frmR4311> panel = openPanel(crate_->h, kR4311Slot);
	panel->ChMon_Timer();
	// The field must hold the single-precision product, widened to double, and not one computed in
	// double.
	QCOMPARE(panel->HVMax[channel]->value(), static_cast<double>(value));
	QCOMPARE(panel->HVMax[channel]->text(), shown);
	QCOMPARE(panel->HVMax[channel]->mode(), widgets::NumericField::Mode::Indicator);
}

void R4311Test::monitoredColumnsNeverWrite()
{
	// Simulation with every channel on makes the monitored readings change between ticks.
	crate_->crate().set_simulation(true);
	for (std::int16_t ch = 0; ch < 14; ++ch)
		crate_->h.setParameterValue(kR4311Slot, QStringLiteral("Pw"), ch, std::int16_t{1});
	const QPointer<frmR4311> panel = openPanel(crate_->h, kR4311Slot);
	// The power-on writes above happen before this clear, so anyWrite sees only what the panel
	// sends afterwards.
	crate_->crate().clear_requests();
	for (int tick = 0; tick < 3; ++tick) {
		panel->ChMon_Timer();
		// Between ticks the simulated readings move, so each tick writes new values into the
		// monitored fields.
		QTest::qWait(200); // the readings move
	}
	for (const auto *column : {&panel->VMon, &panel->IMon, &panel->HVMax}) {
		for (widgets::NumericField *field : *column) {
			QCOMPARE(field->mode(), widgets::NumericField::Mode::Indicator);
			// Typing into every monitored field and pressing Return must not turn into a write
			// request at the next tick.
			QTest::keyClicks(field, QStringLiteral("12"));
			QTest::keyClick(field, Qt::Key_Return);
		}
	}
	panel->ChMon_Timer();
	QVERIFY(!anyWrite());
	QVERIFY(crate_->messages.empty());
}

// ---- Pages ----

void R4311Test::pagesOfBothMacroChannels()
{
	const QPointer<frmR4311> panel = openPanel(crate_->h, kR4311Slot);
	QCOMPARE(panel->Frame1->title(), QStringLiteral("Macro Channel 0"));
	QCOMPARE(panel->Frame2->title(), QStringLiteral("Macro Channel 1"));
	const auto showsPage = [&](int page) {
		const bool more = page == 2;
		// Page 1 shows the Main frames with their columns, from ledPw to HVMax; page 2 shows the
		// More frames, from V1Set to PDwn. Names, status, temperature and tab strip stay visible
		// on both pages.
		return panel->frameMC0Main->isVisible() == !more && panel->frameMC1Main->isVisible() == !more &&
		       panel->frameMC0More->isVisible() == more && panel->frameMC1More->isVisible() == more &&
		       panel->ledPw[0]->isVisible() == !more && panel->HVMax[13]->isVisible() == !more &&
		       panel->V1Set[0]->isVisible() == more && panel->PDwn[13]->isVisible() == more &&
		       panel->txtChName[0]->isVisible() && panel->txtChName[13]->isVisible() &&
		       panel->lblStatus[6]->isVisible() && panel->lblStatus[7]->isVisible() && panel->Temp->isVisible() &&
		       panel->TabStrip1->isVisible();
	};
	QVERIFY(showsPage(1));
	panel->TabStrip1->setCurrentIndex(1);
	QVERIFY(showsPage(2));
	panel->TabStrip1->setCurrentIndex(0);
	QVERIFY(showsPage(1));
}

// ---- Graph windows ----

void R4311Test::headingShowsOneGraphWindow_data()
{
	QTest::addColumn<int>("slot");
	QTest::addColumn<QString>("heading");
	QTest::addColumn<QString>("caption");
	QTest::addColumn<QString>("tag");
	QTest::newRow("VMon of macro channel 1 on slot 4") << 4 << "lblVMon1"
	                                                   << "R4311 - VMon - Macro Channel 1 - Slot 4"
	                                                   << "Graph#4#1#VMon";
	QTest::newRow("IMon of macro channel 0 on slot 1") << 1 << "lblIMon0"
	                                                   << "R4311 - IMon - Macro Channel 0 - Slot 1"
	                                                   << "Graph#1#0#IMon";
}

void R4311Test::headingShowsOneGraphWindow()
{
	QFETCH(int, slot);
	QFETCH(QString, heading);
	QFETCH(QString, caption);
	QFETCH(QString, tag);
	startCrate(crateWithTwoR4311());
	const QPointer<frmR4311> panel = openPanel(crate_->h, slot);
	auto *label = panel->findChild<HeadingLabel *>(heading);
	QVERIFY(label != nullptr);
	QVERIFY(label->clickable());
	// A clickable heading is painted with this window colour.
	QCOMPARE(label->palette().color(QPalette::Window), QColor(0xFF, 0xC0, 0x80));

	clickHeading(*panel, heading);
	QCOMPARE(graphWindows().size(), std::size_t{1});
	const QPointer<frmR4311Graph> graph = graphWindows().front();
	QCOMPARE(graph->windowTitle(), caption);
	// The tag is Graph#, slot, macro channel and parameter joined by #, which is how a panel finds
	// an open window again.
	QCOMPARE(graph->tag(), tag);
	// A top-level, non-modal window, so it can outlive the panel.
	QVERIFY(graph->parentWidget() == nullptr);
	QVERIFY(!graph->isModal());
	QVERIFY(QTest::qWaitForWindowActive(graph));
	QCOMPARE(graph->tagBoard(), slot);

	// The second click shows the same window again and makes none.
	graph->hide();
	panel->activateWindow();
	QVERIFY(QTest::qWaitForWindowActive(panel));
	clickHeading(*panel, heading);
	QCOMPARE(graphWindows().size(), std::size_t{1});
	QCOMPARE(graphWindows().front(), graph.data());
	QVERIFY(graph->isVisible());
	QVERIFY(QTest::qWaitForWindowActive(graph));
	QVERIFY(crate_->messages.empty());
}

void R4311Test::closedGraphWindowIsMadeAgain()
{
	const QPointer<frmR4311> panel = openPanel(crate_->h, kR4311Slot);
	panel->lblVMon0_Click();
	QPointer<frmR4311Graph> first = graphWindows().at(0);
	first->close();
	panel_fixture::deleteClosedWindows();
	// The window is deleted, so no tag is left to match and the next click builds a new one.
	QVERIFY(first.isNull());
	panel->lblVMon0_Click();
	QCOMPARE(graphWindows().size(), std::size_t{1});
	QCOMPARE(graphWindows().front()->tag(), QStringLiteral("Graph#1#0#VMon"));
}

void R4311Test::headingsOpenDifferentWindows_data()
{
	QTest::addColumn<int>("slotA");
	QTest::addColumn<QString>("headingA");
	QTest::addColumn<int>("slotB");
	QTest::addColumn<QString>("headingB");
	QTest::addColumn<QStringList>("tags");
	QTest::newRow("two slots") << 1 << "lblVMon0" << 4 << "lblVMon0" << QStringList{"Graph#1#0#VMon", "Graph#4#0#VMon"};
	QTest::newRow("VMon and IMon") << 1 << "lblVMon0" << 1 << "lblIMon0"
	                               << QStringList{"Graph#1#0#VMon", "Graph#1#0#IMon"};
	QTest::newRow("both macro channels") << 1 << "lblVMon0" << 1 << "lblVMon1"
	                                     << QStringList{"Graph#1#0#VMon", "Graph#1#1#VMon"};
}

void R4311Test::headingsOpenDifferentWindows()
{
	QFETCH(int, slotA);
	QFETCH(QString, headingA);
	QFETCH(int, slotB);
	QFETCH(QString, headingB);
	QFETCH(QStringList, tags);
	startCrate(crateWithTwoR4311());
	const QPointer<frmR4311> first = openPanel(crate_->h, slotA);
	// When both headings are on one slot, the same panel is clicked twice.
	const QPointer<frmR4311> second = slotB == slotA ? first : openPanel(crate_->h, slotB);
	clickHeading(*first, headingA);
	clickHeading(*second, headingB);
	QStringList opened;
	for (const frmR4311Graph *graph : graphWindows())
		opened << graph->tag();
	// The tags come in the order loadedForms lists the windows, A's before B's.
	QCOMPARE(opened, tags);
}

void R4311Test::graphWindowsOutliveThePanel_data()
{
	QTest::addColumn<bool>("boardRemoved");
	QTest::newRow("closed by the operator") << false;
	QTest::newRow("closed through Board removed.") << true;
}

void R4311Test::graphWindowsOutliveThePanel()
{
	QFETCH(bool, boardRemoved);
	QPointer<frmR4311> panel = openPanel(crate_->h, kR4311Slot);
	panel->lblVMon1_Click();
	const QPointer<frmR4311Graph> graph = graphWindows().at(0);
	if (boardRemoved) {
		// The panel's crate-map read fails; the graph's channel reads do not.
		crate_->crate().add_fault(panel_fixture::refusal("GETCRATEMAP"));
		panel->ChMon_Timer();
		QCOMPARE(crate_->messages.size(), std::size_t{1});
		QCOMPARE(crate_->messages[0].prompt, QStringLiteral("Board removed."));
		// Cleared so that the final empty check covers only what follows.
		crate_->messages.clear();
	} else {
		panel->close();
	}
	panel_fixture::deleteClosedWindows();
	QVERIFY(panel.isNull());
	QVERIFY(graph && graph->isVisible());
	// The graph's own timer is never stopped here, unlike the panel's in openPanel.
	QVERIFY(graph->Timer1.isActive());
	crate_->crate().clear_requests();
	QTRY_VERIFY_WITH_TIMEOUT(!channelReads(QStringLiteral("VMon")).empty(), 3000);
	// Macro channel 1 starts at board channel 7, that is 7 × 1 + 0.
	QCOMPARE(channelReads(QStringLiteral("VMon")).front(), 7);

	// A panel opened again for the slot finds the window by its tag.
	panel = openPanel(crate_->h, kR4311Slot);
	panel->lblVMon1_Click();
	QCOMPARE(graphWindows().size(), std::size_t{1});
	QCOMPARE(graphWindows().front(), graph.data());
	QVERIFY(crate_->messages.empty());
}

// Both pages of the panel against the simulating crate, every channel on and
// ramping to its own set value; set VOLTARYX_SCREENSHOTS to keep them.
void R4311Test::panelPicture()
{
	crate_->crate().set_simulation(true);
	for (std::int16_t ch = 0; ch < 14; ++ch) {
		// Set values step by 35.5 V, from 1000 on channel 0 to 1461.5 on channel 13.
		crate_->h.setParameterValue(kR4311Slot, QStringLiteral("V0Set"), ch, 1000.0 + 35.5 * ch);
		crate_->h.setParameterValue(kR4311Slot, QStringLiteral("RUp"), ch, 500.0);
		// Channels 4 and 9, where ch % 5 is 4, stay off, so the picture shows both states.
		crate_->h.setParameterValue(kR4311Slot, QStringLiteral("Pw"), ch,
		                            static_cast<std::int16_t>(ch % 5 != 4 ? 1 : 0));
	}
	const QPointer<frmR4311> panel = openPanel(crate_->h, kR4311Slot);
	// The refresh timer runs for real here, and the wait lets several ticks fill the table.
	panel->ChMon.start();
	QTest::qWait(3500);
	QVERIFY(crate_->messages.empty());
	// Channel 0 is on and ramping, so its reading has left zero.
	QVERIFY(panel->VMon[0]->value() > 0.0);
	panel_fixture::screenshot(panel, QStringLiteral("frmR4311-page1"));
	panel->TabStrip1->setCurrentIndex(1);
	panel_fixture::screenshot(panel, QStringLiteral("frmR4311-page2"));
}

void R4311Test::slotAndTagWithoutActivation_data()
{
	QTest::addColumn<bool>("shown");
	QTest::newRow("panel and graph shown, activation withheld") << true;
	QTest::newRow("graph loaded, never shown") << false;
}

// Without an activation the panel's heading opens the graph of the panel's
// own slot, and the graph window samples that slot's parameter (not slot 0
// without a parameter, which closed the window).
void R4311Test::slotAndTagWithoutActivation()
{
	QFETCH(bool, shown);
	// The second R4311's channel c reads 100 + c volts.
	cratesim::Crate crate = crateWithTwoR4311();
	// Set on slot 4 only, so a read from any other slot would give different values.
	for (std::size_t ch = 0; ch < 14; ++ch)
		crate.slots[kSecondSlot]->channels[ch].params.find("VMon")->set_scaled(100.0 + static_cast<double>(ch));
	startCrate(std::move(crate));

	// Activation stays withheld for the rest of the test, so neither window receives an activation
	// event.
	const panel_fixture::WithheldActivation withheld;
	QPointer<frmR4311Graph> graph;
	if (shown) {
		const QPointer<frmR4311> panel = openPanel(crate_->h, kSecondSlot);
		clickHeading(*panel, QStringLiteral("lblVMon1"));
		QCOMPARE(graphWindows().size(), std::size_t{1});
		graph = graphWindows().front();
		QVERIFY(QTest::qWaitForWindowActive(graph)); // the platform's; the window is never told
		QCOMPARE(graph->Grafico->axis(2)->caption(), QStringLiteral("VMon"));
	} else {
		// Made by hand and never shown: caption and tag are the only source of its slot and
		// parameter.
		graph = new frmR4311Graph(crate_->h);
		graph->setCaption(QStringLiteral("R4311 - VMon - Macro Channel 1 - Slot 4"));
		graph->setTag(plots::Lib::MakeGraphTag(kSecondSlot, 1, QStringLiteral("VMon")));
	}
	QCOMPARE(graph->tag(), QStringLiteral("Graph#4#1#VMon"));
	// Stopped and cleared so that the log holds exactly one tick.
	graph->Timer1.stop();
	crate_->crate().clear_requests();

	graph->Timer1_Timer();
	QVERIFY(crate_->messages.empty());
	// Macro channel 1 is board channels 7 to 13, read from slot 4 even though the window was never
	// activated.
	QCOMPARE(channelReads(QStringLiteral("VMon")), (std::vector<int>{7, 8, 9, 10, 11, 12, 13}));
	for (int i = 0; i < 7; ++i)
		QCOMPARE(graph->Grafico->plot(i + 1)->values(), std::vector<double>{107.0 + i});
	QCOMPARE(graph->tagBoard(), kSecondSlot);
	QCOMPARE(graph->Grafico->axis(2)->caption(), QStringLiteral("VMon"));
	QCOMPARE(graph->Grafico->axis(2)->format(), QStringLiteral(" k\"V\""));
}
