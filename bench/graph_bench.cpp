// One tick of a macro-channel graph window with its seven plots (7 exponent
// reads, 7 value reads, one new point per plot, one repaint of the chart with
// a history of 300 points per plot), offscreen with the real window and the
// real control, side by side with the seven bare value reads it makes and
// with the same 14 calls without a window; with flat lines, with seven noisy
// lines that cross the chart, and without lines (the tick's floor).
// The crate is the built-in emulated crate (its R4311 in slot 1) on the first
// free address of 127.0.25.0/24.
//
//   build/bin/bench_graph [--benchmark_min_time=2] [--screenshot=FILE.png]
#include "forms/PowerSupply.h"
#include "plots/Lib.h"
#include "plots/frmR4311Graph.h"

#include <automation/automation.h>
#include <benchmark/benchmark.h>
#include <cratesim/emulator.hpp>

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "quiet_raise.h"
#include "side_by_side.h"

namespace {

using voltaryx::forms::PowerSupply;
using voltaryx::plots::frmR4311Graph;

constexpr const char *kLoopbackRange = "127.0.25.0/24";
const cratesim::Credentials kCredentials{"bench", "graph-tick"};
constexpr std::int16_t kSlot = 1;         // the built-in crate's R4311
constexpr std::int16_t kMacroChannel = 1; // channels 7 to 13
constexpr int kPlots = 7;
constexpr double kTickSeconds = 1.0;
const QString kVMon = QStringLiteral("VMon");
const QString kExp = QStringLiteral("Exp");

// Counts the paint events of a widget.
class PaintCounter : public QObject
{
public:
	int paints = 0;

protected:
	bool eventFilter(QObject *, QEvent *event) override
	{
		if (event->type() == QEvent::Paint)
			++paints;
		return false;
	}
};

struct World {
	World()
	{
		if (!config.isValid() || setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1) != 0 ||
		    setenv("XDG_CONFIG_DIRS", config.filePath(QStringLiteral("system")).toLocal8Bit().constData(), 1) != 0)
			throw std::runtime_error("cannot make a temporary XDG_CONFIG_HOME");
		void *module = dlopen(TENVOLT_MODULE_PATH, RTLD_NOW);
		auto registration =
		    module ? reinterpret_cast<automation::DllRegisterServerFn>(dlsym(module, "DllRegisterServer")) : nullptr;
		if (registration == nullptr || registration() != automation::S_OK)
			throw std::runtime_error("cannot register " TENVOLT_MODULE_PATH);
		crate.start_in_range(kLoopbackRange);
		h = PowerSupply::create();
		h.Connect(QString::fromStdString(kCredentials.user), QString::fromStdString(kCredentials.password), 0,
		          QString::fromStdString(crate.address()));
		voltaryx::plots::Lib::InitGlobals();
	}

	QTemporaryDir config;
	cratesim::Emulator crate{cratesim::builtin_crate(), kCredentials};
	PowerSupply h;
};

World *world = nullptr;

std::int16_t channelOf(int sub_channel)
{
	return static_cast<std::int16_t>(sub_channel + voltaryx::plots::SubChannelsPerMacroChannel * kMacroChannel);
}

void SevenValueReads(benchmark::State &state)
{
	for (auto _ : state) {
		for (int i = 0; i < kPlots; ++i)
			benchmark::DoNotOptimize(world->h.ParameterValue<float>(kSlot, kVMon, channelOf(i)));
	}
	state.counters["calls"] = kPlots;
}

// The seven readings as the window's tick takes them, in volts.
std::vector<double> sampleReadings()
{
	std::vector<double> values(kPlots);
	for (int i = 0; i < kPlots; ++i) {
		const auto exponent = world->h.ParameterProperty<std::int16_t>(kSlot, kVMon, kExp, channelOf(i));
		values[static_cast<std::size_t>(i)] =
		    voltaryx::plots::Lib::InBaseUnits(world->h.ParameterValue<float>(kSlot, kVMon, channelOf(i)), exponent);
	}
	return values;
}

// The tick's calls without a window: an exponent and a value per plot.
void FourteenCalls(benchmark::State &state)
{
	for (auto _ : state)
		benchmark::DoNotOptimize(sampleReadings());
	state.counters["calls"] = 2 * kPlots;
}

// Runs the event loop until the chart has painted once more (bounded).
void waitForPaint(const PaintCounter &counter)
{
	const int painted = counter.paints;
	for (int round = 0; round < 100 && counter.paints == painted; ++round)
		QApplication::processEvents();
}

// A chart that has run for a while holds one point per plot and second of
// its history: 300 in all. Ticks here come much faster than one a second, so
// every kHistoryPoints ticks (outside the timing) the chart goes back to half
// its history, and a tick meets 300 points per plot on average.
constexpr int kHistoryPoints = static_cast<int>(voltaryx::widgets::StripChart::kHistory.count());

// Moves the crate's VMon of every channel of the macro channel by a few raw
// steps off `start`.
void moveReadings(std::mt19937 &random, const std::vector<std::uint32_t> &start)
{
	std::uniform_int_distribution<std::uint32_t> step(0, 8);
	world->crate.edit([&](cratesim::Crate &model) {
		for (int i = 0; i < kPlots; ++i) {
			if (cratesim::Param *vmon = model.slots[kSlot]->channels[channelOf(i)].params.find("VMon"))
				vmon->value = start[static_cast<std::size_t>(i)] + step(random);
		}
	});
}

// The first half of a history, a point every two seconds up to now, of the
// readings the window would have charted: with `moving` the crate's readings
// wander before each point as they do between the ticks, else they stay.
void refillHistory(voltaryx::widgets::StripChart &chart, const PaintCounter &counter, bool moving, std::mt19937 &random,
                   const std::vector<std::uint32_t> &start)
{
	chart.clearData();
	const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
	for (int i = kHistoryPoints / 2; i > 0; --i) {
		if (moving)
			moveReadings(random, start);
		chart.chart(sampleReadings(), now - 2.0 * i);
	}
	waitForPaint(counter);
}

// Argument `moving`: 0 the crate's readings stay as they are and the chart
// draws flat lines; 1 they wander as a live crate's do (0 to 8 raw steps,
// the seven channels over the same steps), and so do the points held, so
// that each auto-scaled plot is a noisy line across the whole chart and the
// seven lines cross: the costliest picture.
// Argument `lines`: 0 draws the plots in a transparent colour, which the
// chart skips: the tick without its lines (calls, points, axes, grid, the
// copy to the screen), the part of a tick that no way of drawing the lines
// can save.
void GraphTick(benchmark::State &state)
{
	const bool moving = state.range(0) != 0;
	const bool lines = state.range(1) != 0;
	std::mt19937 random(4311);
	std::vector<std::uint32_t> start;
	world->crate.edit([&](cratesim::Crate &model) {
		for (int i = 0; i < kPlots; ++i)
			start.push_back(model.slots[kSlot]->channels[channelOf(i)].params.find("VMon")->value);
	});
	auto *graph = new frmR4311Graph(world->h);
	graph->setCaption(QStringLiteral("R4311 - VMon - Macro Channel 1 - Slot 1"));
	graph->setTag(voltaryx::plots::Lib::MakeGraphTag(kSlot, kMacroChannel, kVMon));
	graph->Show();
	if (!QTest::qWaitForWindowExposed(graph)) {
		state.SkipWithError("the graph window was not shown");
		delete graph;
		return;
	}
	graph->Timer1.stop();
	if (!lines) {
		for (int i = 1; i <= graph->Grafico->plotCount(); ++i)
			graph->Grafico->plot(i)->setLineColor(Qt::transparent);
	}
	PaintCounter counter;
	QWidget *canvas = graph->Grafico->findChild<QWidget *>();
	canvas->installEventFilter(&counter);
	refillHistory(*graph->Grafico, counter, moving, random, start);
	world->crate.clear_requests();
	const int paints_before = counter.paints;
	int refill_paints = 0;
	std::size_t refill_requests = 0;
	std::int64_t ticks = 0;
	for (auto _ : state) {
		if (moving) {
			state.PauseTiming();
			moveReadings(random, start);
			state.ResumeTiming();
		}
		graph->Timer1_Timer();
		waitForPaint(counter);
		if (++ticks % kHistoryPoints == 0) {
			state.PauseTiming();
			const int painted = counter.paints;
			const std::size_t requested = world->crate.requests().size();
			refillHistory(*graph->Grafico, counter, moving, random, start);
			refill_paints += counter.paints - painted;
			refill_requests += world->crate.requests().size() - requested;
			state.ResumeTiming();
		}
	}
	if (moving)
		world->crate.edit([&](cratesim::Crate &model) {
			for (int i = 0; i < kPlots; ++i)
				model.slots[kSlot]->channels[channelOf(i)].params.find("VMon")->value =
				    start[static_cast<std::size_t>(i)];
		});
	const double per_tick = ticks ? 1.0 / static_cast<double>(ticks) : 0.0;
	state.counters["calls"] = 2 * kPlots;
	state.counters["requests"] = static_cast<double>(world->crate.requests().size() - refill_requests) * per_tick;
	state.counters["repaints"] = (counter.paints - paints_before - refill_paints) * per_tick;
	canvas->removeEventFilter(&counter);
	delete graph;
}

// A picture of the window with a full history of wandering readings, the
// same on every run (the same seed), so that two builds can be compared.
void saveScreenshot(const QString &path)
{
	auto *graph = new frmR4311Graph(world->h);
	graph->setCaption(QStringLiteral("R4311 - VMon - Macro Channel 1 - Slot 1"));
	graph->setTag(voltaryx::plots::Lib::MakeGraphTag(kSlot, kMacroChannel, kVMon));
	graph->Show();
	if (QTest::qWaitForWindowExposed(graph)) {
		graph->Timer1.stop();
		PaintCounter counter;
		QWidget *canvas = graph->Grafico->findChild<QWidget *>();
		canvas->installEventFilter(&counter);
		graph->Grafico->clearData();
		std::mt19937 random(2527);
		std::uniform_real_distribution<double> noise(-0.4, 0.4);
		std::vector<double> values(kPlots);
		// A fixed time of day, so that two builds draw the very same picture.
		const double now = 1'800'000'000.0;
		for (int t = kHistoryPoints; t > 0; --t) {
			for (int i = 0; i < kPlots; ++i)
				values[static_cast<std::size_t>(i)] = 500.0 + 1.0 * i + noise(random);
			graph->Grafico->chart(values, now - t);
		}
		waitForPaint(counter);
		graph->grab().save(path);
		std::printf("picture of the window with %d points a plot: %s\n", kHistoryPoints, qPrintable(path));
		canvas->removeEventFilter(&counter);
	}
	delete graph;
}

BENCHMARK(SevenValueReads)->UseRealTime();
BENCHMARK(FourteenCalls)->UseRealTime();
BENCHMARK(GraphTick)->ArgNames({"moving", "lines"})->Args({0, 1})->Args({1, 1})->Args({0, 0})->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
	bench::PinToOneCpu(argc, argv);
	qputenv("QT_QPA_PLATFORM", "offscreen");
	qInstallMessageHandler(bench::DropRaiseWarning);
	QString screenshot;
	for (int i = 1; i < argc; ++i) {
		if (std::strncmp(argv[i], "--screenshot=", 13) == 0) {
			screenshot = QString::fromLocal8Bit(argv[i] + 13);
			for (int j = i; j < argc; ++j)
				argv[j] = argv[j + 1];
			--argc;
			break;
		}
	}
	QApplication app(argc, argv);
	try {
		World shared;
		world = &shared;
		bench::SideBySide reporter;
		if (!bench::RunAll(argc, argv, reporter))
			return 1;
		std::printf("crate %s, slot %d, \"VMon\" of macro channel %d (channels 7 to 13)\n",
		            shared.crate.address().c_str(), kSlot, kMacroChannel);
		for (const char *readings : {"moving:0/lines:1", "moving:1/lines:1", "moving:0/lines:0"}) {
			const std::string tick = std::string("GraphTick/") + readings;
			std::printf("%s\n", readings);
			reporter.print_ratio("  graph tick / seven value reads", tick, "SevenValueReads");
			reporter.print_ratio("  graph tick / its 14 calls", tick, "FourteenCalls");
			const double seconds = reporter.seconds_per_iteration(tick);
			if (seconds > 0)
				std::printf("%-44s %10.3f ms / %7.0f ms = %8.4f of the tick\n", "  graph tick / 1 s tick",
				            seconds * 1e3, kTickSeconds * 1e3, seconds / kTickSeconds);
		}
		reporter.print_ratio("tick's 14 calls / seven value reads", "FourteenCalls", "SevenValueReads");
		if (!screenshot.isEmpty())
			saveScreenshot(screenshot);
		world = nullptr;
	} catch (const std::exception &failure) {
		std::fprintf(stderr, "bench_graph: %s\n", failure.what());
		return 1;
	}
	return 0;
}
