// The macro-channel graph window, driven against the emulated crate's R4311
// through the real control. Most tests stop the window's timer and tick it
// by hand, so that the crate log holds exactly the ticks they asked for.
#include "R4311Test.h"

#include "plots/Lib.h"

#include <QPointer>

#include <cmath>

using namespace voltaryx;
using plots::frmR4311Graph;

namespace {

QStringList plotNames(const widgets::StripChart &chart)
{
	QStringList names;
	for (int i = 1; i <= chart.plotCount(); ++i)
		names << chart.plot(i)->name();
	return names;
}

std::vector<int> expectedChannels(const std::vector<int> &sub_channels, int macro_channel)
{
	std::vector<int> channels;
	for (int sub : sub_channels)
		channels.push_back(sub + 7 * macro_channel);
	return channels;
}

// Sets the raw value of `parameter` on channel `channel` of the R4311.
void setRaw(cratesim::Emulator &crate, int channel, const char *parameter, std::uint32_t raw)
{
	crate.edit([&](cratesim::Crate &c) {
		c.slots[kR4311Slot]->channels[static_cast<std::size_t>(channel)].params.find(parameter)->value = raw;
	});
}

// A fault on the next channel read; a refusal says "Channel not present".
cratesim::Fault fault(cratesim::FaultAction action)
{
	cratesim::Fault fault;
	fault.command = "GETCHPARAM";
	fault.action = action;
	fault.status = 106;
	fault.message = "Channel not present";
	return fault;
}

} // namespace

// ---- Rules without a window ----

void R4311Test::rules_data()
{
	QTest::addColumn<QString>("got");
	QTest::addColumn<QString>("expected");

	QTest::newRow("axis format of V") << plots::unitAxisFormat(QStringLiteral("V")) << QStringLiteral(" k\"V\"");
	QTest::newRow("axis format of no unit") << plots::unitAxisFormat(QString()) << QStringLiteral(" k\"\"");
	QTest::newRow("VDD of macro channel 0")
	    << QString::number(plots::plotBoardChannel(QStringLiteral("0"), 0)) << QStringLiteral("0");
	QTest::newRow("VDD of macro channel 1")
	    << QString::number(plots::plotBoardChannel(QStringLiteral("0"), 1)) << QStringLiteral("7");
	QTest::newRow("VDET of macro channel 1")
	    << QString::number(plots::plotBoardChannel(QStringLiteral("6"), 1)) << QStringLiteral("13");
	const QSize last(7000, 4000);
	auto size = [&](QSize outer) {
		const QSize s = plots::chartSizeFor(outer, 915, last);
		return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
	};
	QTest::newRow("design size") << size({9060, 5460}) << QStringLiteral("7845x4960");
	QTest::newRow("exactly zero is applied") << size({1215, 500}) << QStringLiteral("0x0");
	QTest::newRow("too narrow keeps the width") << size({1214, 5000}) << QStringLiteral("7000x4500");
	QTest::newRow("too low keeps the height") << size({9000, 499}) << QStringLiteral("7785x4000");
	QTest::newRow("too small keeps both") << size({100, 100}) << QStringLiteral("7000x4000");
}

void R4311Test::rules()
{
	QFETCH(QString, got);
	QFETCH(QString, expected);
	QCOMPARE(got, expected);
}

// ---- Sampling ----

void R4311Test::sampleReadsItsMacroChannel_data()
{
	QTest::addColumn<int>("macro");
	QTest::addColumn<QString>("parameter");
	QTest::addColumn<double>("unit"); // one crate unit in base units

	QTest::newRow("VMon of macro channel 0") << 0 << QStringLiteral("VMon") << 1.0;
	QTest::newRow("VMon of macro channel 1") << 1 << QStringLiteral("VMon") << 1.0;
	QTest::newRow("IMon of macro channel 1") << 1 << QStringLiteral("IMon") << 1e-6;
}

void R4311Test::sampleReadsItsMacroChannel()
{
	QFETCH(int, macro);
	QFETCH(QString, parameter);
	QFETCH(double, unit);

	// Each channel its own reading: channel c reads 100 + c crate units.
	const cratesim::Crate model = crate_->crate().crate();
	for (int ch = 0; ch < 14; ++ch) {
		cratesim::Param p =
		    *model.slots[kR4311Slot]->channels[static_cast<std::size_t>(ch)].params.find(parameter.toStdString());
		p.set_scaled(100.0 + ch);
		setRaw(crate_->crate(), ch, parameter.toLatin1().constData(), p.value);
	}
	frmR4311Graph *graph = openGraph(macro, parameter);
	QCOMPARE(graph->tagChannel(), macro);
	graph->Timer1_Timer();

	QCOMPARE(channelReads(parameter), expectedChannels({0, 1, 2, 3, 4, 5, 6}, macro));
	QCOMPARE(graph->Grafico->plotCount(), 7);
	for (int i = 0; i < 7; ++i) {
		const std::vector<double> values = graph->Grafico->plot(i + 1)->values();
		QCOMPARE(values.size(), std::size_t{1});
		// A single-precision product of the reading and 10 to the exponent.
		const float expected = static_cast<float>(100 + i + 7 * macro) * static_cast<float>(unit);
		QCOMPARE(static_cast<float>(values[0]), expected);
	}
	QVERIFY(crate_->messages.empty());
	QVERIFY(!anyWrite());
}

void R4311Test::recheckAppendsAndRestarts_data()
{
	QTest::addColumn<int>("macro");
	QTest::newRow("macro channel 0") << 0;
	QTest::newRow("macro channel 1") << 1;
}

void R4311Test::recheckAppendsAndRestarts()
{
	QFETCH(int, macro);
	frmR4311Graph *graph = openGraph(macro, QStringLiteral("VMon"));
	widgets::StripChart &chart = *graph->Grafico;
	graph->Timer1_Timer();
	graph->Timer1_Timer();

	QCOMPARE(graph->chkCh[2]->text(), QStringLiteral("VCCA"));
	graph->chkCh[2]->click();
	QCOMPARE(plotNames(chart), (QStringList{"0", "1", "3", "4", "5", "6"}));
	for (int i = 1; i <= chart.plotCount(); ++i)
		QCOMPARE(chart.plot(i)->values().size(), std::size_t{2}); // the others keep their points

	graph->chkCh[2]->click();
	QCOMPARE(plotNames(chart), (QStringList{"0", "1", "3", "4", "5", "6", "2"}));
	QCOMPARE(chart.plot(7)->lineColor(), QColor(255, 0, 0));
	for (int i = 1; i <= chart.plotCount(); ++i)
		QVERIFY(chart.plot(i)->values().empty()); // every history starts again

	crate_->crate().clear_requests();
	graph->Timer1_Timer();
	QCOMPARE(channelReads(QStringLiteral("VMon")), expectedChannels({0, 1, 3, 4, 5, 6, 2}, macro));
	QVERIFY(crate_->messages.empty());
}

void R4311Test::noPlotNoRequest()
{
	frmR4311Graph *graph = openGraph(1, QStringLiteral("VMon"));
	for (QCheckBox *box : graph->chkCh)
		box->click();
	QCOMPARE(graph->Grafico->plotCount(), 0);
	graph->Timer1_Timer();
	graph->Timer1_Timer();
	QVERIFY(crate_->crate().requests().empty());

	graph->chkCh[4]->click();
	graph->Timer1_Timer();
	QCOMPARE(channelReads(QStringLiteral("VMon")), std::vector<int>{11});
	QVERIFY(crate_->messages.empty());
	QVERIFY(graph->isVisible());
}

// ---- Activation ----

void R4311Test::activationRereadsTheUnit_data()
{
	QTest::addColumn<int>("macro");
	QTest::newRow("macro channel 0") << 0;
	QTest::newRow("macro channel 1") << 1;
}

void R4311Test::activationRereadsTheUnit()
{
	QFETCH(int, macro);
	frmR4311Graph *graph = openGraph(macro, QStringLiteral("VMon"));
	widgets::StripChart::Axis *axis = graph->Grafico->axis(2);
	QCOMPARE(axis->caption(), QStringLiteral("VMon"));
	QCOMPARE(axis->format(), QStringLiteral(" k\"V\""));

	// Channel 0 reports watts, the channels of macro channel 1 volts still:
	// the axis follows channel 0 at the next activation.
	crate_->crate().edit([](cratesim::Crate &c) {
		c.slots[kR4311Slot]->channels[0].params.find("VMon")->desc.unit = cratesim::Unit::watt;
	});
	crate_->h.GetCrateMap({.NrOfSlots = true}); // the control reads the new descriptors
	axis->setCaption(QStringLiteral("stale"));
	QVERIFY(activateAnotherWindow());
	QCOMPARE(axis->caption(), QStringLiteral("stale"));
	graph->activateWindow();
	QVERIFY(QTest::qWaitForWindowActive(graph));
	QCOMPARE(axis->caption(), QStringLiteral("VMon"));
	QCOMPARE(axis->format(), QStringLiteral(" k\"W\""));
	QVERIFY(crate_->messages.empty());
}

void R4311Test::failedUnitReadKeepsTheAxis()
{
	frmR4311Graph *graph = openGraph(0, QStringLiteral("IMon"));
	widgets::StripChart::Axis *axis = graph->Grafico->axis(2);
	QCOMPARE(axis->format(), QStringLiteral(" k\"A\""));

	crate_->h.Disconnect();
	QVERIFY(activateAnotherWindow());
	graph->activateWindow();
	QVERIFY(QTest::qWaitForWindowActive(graph));
	QCOMPARE(axis->caption(), QStringLiteral("IMon"));
	QCOMPARE(axis->format(), QStringLiteral(" k\"A\""));
	QVERIFY(crate_->messages.empty()); // not reported on its own ...

	const QPointer<frmR4311Graph> watched(graph);
	graph->Timer1_Timer(); // ... the next tick is
	QCOMPARE(crate_->messages.size(), std::size_t{1});
	QCOMPARE(crate_->messages[0].prompt, QStringLiteral("Board removed"));
	QTRY_VERIFY(watched.isNull());
}

// ---- Failures ----

void R4311Test::failedSampleClosesOnce_data()
{
	QTest::addColumn<QString>("failure");
	QTest::newRow("board pulled") << QStringLiteral("pulled");
	QTest::newRow("link closed by the crate") << QStringLiteral("closed");
	QTest::newRow("disconnected") << QStringLiteral("disconnected");
	QTest::newRow("crate refuses the read") << QStringLiteral("refused");
}

void R4311Test::failedSampleClosesOnce()
{
	QFETCH(QString, failure);
	frmR4311Graph *graph = openGraph(1, QStringLiteral("VMon"));
	graph->Timer1.start();
	if (failure == QLatin1String("pulled")) {
		crate_->crate().remove_board(kR4311Slot);
	} else if (failure == QLatin1String("closed")) {
		crate_->crate().add_fault(fault(cratesim::FaultAction::close_before_reply));
	} else if (failure == QLatin1String("disconnected")) {
		crate_->h.Disconnect();
	} else {
		crate_->crate().add_fault(fault(cratesim::FaultAction::reply_with));
	}
	const QPointer<frmR4311Graph> watched(graph);
	bool sampling_while_shown = true;
	bool open_while_shown = false;
	crate_->on_message = [&](const forms::Message &) {
		sampling_while_shown = graph->Timer1.isActive();
		open_while_shown = graph->isVisible();
	};
	graph->Timer1_Timer();
	crate_->on_message = {};
	QVERIFY(!sampling_while_shown); // stopped before the message
	QVERIFY(open_while_shown);      // closed after it
	QCOMPARE(crate_->messages.size(), std::size_t{1});
	QCOMPARE(crate_->messages[0].prompt, QStringLiteral("Board removed"));
	QCOMPARE(crate_->messages[0].title, QStringLiteral("Attention"));
	QCOMPARE(crate_->messages[0].icon, forms::MsgIcon::Critical);
	QTRY_VERIFY(watched.isNull());
	QCOMPARE(crate_->messages.size(), std::size_t{1});
}

void R4311Test::failedChartCallKeepsThePlots()
{
	frmR4311Graph *graph = openGraph(0, QStringLiteral("VMon"));
	widgets::StripChart &chart = *graph->Grafico;
	graph->Timer1_Timer();
	// The chart no longer holds a plot named "3": hiding VVDC cannot remove it.
	chart.plot(4)->setName(QStringLiteral("renamed"));
	graph->chkCh[3]->click();
	QCOMPARE(chart.plotCount(), 7);
	for (int i = 1; i <= 7; ++i)
		QCOMPARE(chart.plot(i)->values().size(), std::size_t{1});
	QVERIFY(graph->chkCh[3]->isChecked()); // the box shows what the chart holds
	QCOMPARE(crate_->messages.size(), std::size_t{1});
	QVERIFY(crate_->messages[0].prompt.contains(QStringLiteral("VVDC")));
	QVERIFY(graph->isVisible());
}

// A tick that fails while a check box's message is open waits for it: it
// must not close the window under the click nor put a second message over
// the first.
void R4311Test::tickWaitsForTheClicksMessage()
{
	frmR4311Graph *graph = openGraph(0, QStringLiteral("VMon"));
	const QPointer<frmR4311Graph> watched(graph);
	graph->Grafico->plot(4)->setName(QStringLiteral("renamed")); // hiding VVDC fails
	crate_->h.Disconnect();                                      // and so does every tick
	bool open_meanwhile = false;
	std::size_t messages_meanwhile = 0;
	crate_->on_message = [&](const forms::Message &) {
		if (crate_->messages.size() > 1)
			return;
		graph->Timer1_Timer(); // the timer fires in the message's own event loop
		open_meanwhile = !watched.isNull() && graph->isVisible();
		messages_meanwhile = crate_->messages.size();
	};
	graph->chkCh[3]->click();
	crate_->on_message = {};
	QVERIFY(open_meanwhile);
	QCOMPARE(messages_meanwhile, std::size_t{1});
	QCOMPARE(crate_->messages.size(), std::size_t{1});
	QVERIFY(crate_->messages[0].prompt.contains(QStringLiteral("VVDC")));
	QVERIFY(graph->isVisible());

	// The tick that waited fails at the next second, with a message of its own.
	graph->Timer1_Timer();
	QCOMPARE(crate_->messages.size(), std::size_t{2});
	QCOMPARE(crate_->messages[1].prompt, QStringLiteral("Board removed"));
	QTRY_VERIFY(watched.isNull());
	QCOMPARE(crate_->messages.size(), std::size_t{2});
}

// ---- Layout ----

void R4311Test::tooSmallKeepsTheChartSize_data()
{
	QTest::addColumn<QSize>("client"); // pixels
	QTest::addColumn<bool>("keepsWidth");
	QTest::addColumn<bool>("keepsHeight");

	QTest::newRow("larger") << QSize(900, 500) << false << false;
	QTest::newRow("too narrow") << QSize(60, 500) << true << false;
	QTest::newRow("too low") << QSize(900, 20) << false << true;
	QTest::newRow("too small") << QSize(40, 20) << true << true;
}

void R4311Test::tooSmallKeepsTheChartSize()
{
	QFETCH(QSize, client);
	QFETCH(bool, keepsWidth);
	QFETCH(bool, keepsHeight);
	frmR4311Graph *graph = openGraph(0, QStringLiteral("VMon"));
	const QSize before = graph->Grafico->size();
	const QPoint place = graph->Grafico->pos();
	graph->resize(client);
	QTRY_COMPARE(graph->size(), client);
	const QSize outer = graph->frameGeometry().size();
	const QSize after = graph->Grafico->size();
	// 500 twips are 33 pixels, 300 twips 20, a check box is 61 wide.
	QCOMPARE(after.width(), keepsWidth ? before.width() : outer.width() - 61 - 20);
	QCOMPARE(after.height(), keepsHeight ? before.height() : outer.height() - 33);
	QCOMPARE(graph->Grafico->pos(), place);
}

void R4311Test::autoScaleFollowsItsBox()
{
	frmR4311Graph *graph = openGraph(0, QStringLiteral("VMon"));
	widgets::StripChart::Axis *axis = graph->Grafico->axis(2);
	QVERIFY(graph->chkAutoscale->isChecked());
	QVERIFY(axis->autoScale());
	graph->chkAutoscale->click();
	QVERIFY(!axis->autoScale());
	graph->chkAutoscale->click();
	QVERIFY(axis->autoScale());
}

// A window of seven plots sampled by its own timer from the simulating
// crate, each channel ramping to its own set value at its own rate. With
// VOLTARYX_SCREENSHOTS set it runs 40 s, so that the ramps show, and keeps
// its picture.
void R4311Test::sevenLivePlots()
{
	const bool picture = !qEnvironmentVariableIsEmpty("VOLTARYX_SCREENSHOTS");
	const std::size_t ticks = picture ? 40 : 3;
	crate_->crate().set_simulation(true);
	for (std::int16_t ch = 7; ch < 14; ++ch) {
		crate_->h.setParameterValue(kR4311Slot, QStringLiteral("RUp"), ch, 10.0 + 5.0 * (ch - 7));
		crate_->h.setParameterValue(kR4311Slot, QStringLiteral("V0Set"), ch, 200.0 + 150.0 * (ch - 7));
		crate_->h.setParameterValue(kR4311Slot, QStringLiteral("Pw"), ch, std::int16_t{1});
	}
	frmR4311Graph *graph = openGraph(1, QStringLiteral("VMon"));
	graph->setCaption(QStringLiteral("R4311 - VMon - Macro Channel 1 - Slot 1"));
	QCOMPARE(graph->Timer1.interval(), 1000);
	graph->Timer1.start();
	widgets::StripChart &chart = *graph->Grafico;
	QTRY_VERIFY_WITH_TIMEOUT(chart.plot(7)->values().size() >= ticks, static_cast<int>(ticks + 5) * 1000);
	graph->Timer1.stop();
	QVERIFY(crate_->messages.empty());
	for (int i = 1; i <= 7; ++i) {
		const std::vector<double> values = chart.plot(i)->values();
		QVERIFY(values.back() > values.front()); // ramping up
	}
	panel_fixture::screenshot(graph, QStringLiteral("frmR4311Graph"));
}
