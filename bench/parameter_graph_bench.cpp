// The parameter graph window with 12 plots, as the operator program runs it:
// the control registered in a temporary registry, the window on the
// offscreen platform, the built-in emulated crate on 127.0.27.0/24.
//
//   GraphTick       one sampling tick of the window: 12 "Exp" properties
//                   (answered from the cache), 12 value reads and one point
//                   charted per plot, with up to 300 points held per plot,
//                   and the chart's repaint that the tick asks for
//   BareValueReads  the same 12 value reads through the control, no more
//
// Then a long run: 100,000 ticks charted into the window, a simulated second
// apart, with the window's memory (resident set) and the points it holds.
//
//   build/bin/bench_parameter_graph [--benchmark_min_time=2]
#include "forms/PowerSupply.h"
#include "plots/Lib.h"
#include "plots/frmGraph.h"
#include "plots/frmPlotAdd.h"

#include <benchmark/benchmark.h>
#include <cratesim/emulator.hpp>

#include <QApplication>
#include <QDateTime>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "side_by_side.h"
#include "temporary_registry.h"

namespace {

using voltaryx::forms::PowerSupply;
using voltaryx::plots::frmGraph;
using voltaryx::plots::frmPlotAdd;
using voltaryx::plots::SysTree;

constexpr const char *kLoopbackRange = "127.0.27.0/24";
const cratesim::Credentials kCredentials{"bench", "graph-tick"};
constexpr std::int16_t kSlot = 0; // the built-in crate's R4810, 12 channels
constexpr int kPlots = frmGraph::MaxPlots;
constexpr int kLongRunTicks = 100000;

// Resident memory of the process, in KiB.
long residentKiB()
{
	std::ifstream statm("/proc/self/statm");
	long size = 0;
	long resident = 0;
	statm >> size >> resident;
	return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The crate, the control and a graph window with 12 plots: VMon of channels
// 0 to 5 and IMon of channels 0 to 5, on two Y axes.
struct World {
	World() : crate(cratesim::builtin_crate(), kCredentials), h(PowerSupply::create())
	{
		crate.start_in_range(kLoopbackRange);
		h.Connect(QString::fromStdString(kCredentials.user), QString::fromStdString(kCredentials.password), 0,
		          QString::fromStdString(crate.address()));
		graph = new frmGraph(h);
		graph->Show();
		graph->Timer1.stop(); // the benchmark ticks
		graph->mPlotAdd_Click();
		frmPlotAdd *picker = nullptr;
		for (QWidget *window : QApplication::topLevelWidgets()) {
			if (auto *found = qobject_cast<frmPlotAdd *>(window))
				picker = found;
		}
		if (picker == nullptr)
			throw std::runtime_error("the plot picker did not open");
		QTreeWidgetItem *board = picker->tvSysTree->topLevelItem(kSlot);
		for (int i = 0; i < kPlots; ++i) {
			QTreeWidgetItem *channel = board->child(i % (kPlots / 2));
			const QString name = i < kPlots / 2 ? QStringLiteral("VMon") : QStringLiteral("IMon");
			for (int p = 0; p < channel->childCount(); ++p) {
				if (channel->child(p)->text(0) == name)
					picker->tvSysTree->setCurrentItem(channel->child(p));
			}
			graph->Grafico_DragDrop(picker->tvSysTree);
		}
		if (graph->PlotCount() != kPlots)
			throw std::runtime_error("the graph did not take 12 plots");
		delete picker;
	}
	~World()
	{
		delete graph;
		h.Disconnect();
	}

	cratesim::Emulator crate;
	PowerSupply h;
	frmGraph *graph = nullptr;
};

World *world = nullptr;

// A running window holds at most the last 300 s of points per plot: the
// benchmark starts its history again every 300 ticks.
constexpr std::int64_t kTicksHeld = 300;

void GraphTick(benchmark::State &state)
{
	for (auto _ : state) {
		world->graph->Timer1_Timer();
		QCoreApplication::processEvents(); // the chart's replot, which the tick asks for
		if (state.iterations() % kTicksHeld == 0) {
			state.PauseTiming();
			world->graph->Grafico->clearData();
			state.ResumeTiming();
		}
	}
	state.counters["plots"] = world->graph->PlotCount();
	world->graph->Grafico->clearData();
}
BENCHMARK(GraphTick)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BareValueReads(benchmark::State &state)
{
	const auto &plots = world->graph->PlotList();
	for (auto _ : state) {
		for (const auto &p : plots)
			benchmark::DoNotOptimize(world->h.ParameterValue<double>(p->Board(), p->ParName(), p->Channel()));
	}
	state.counters["reads"] = plots.Count();
}
BENCHMARK(BareValueReads)->UseRealTime()->Unit(benchmark::kMicrosecond);

// 100,000 ticks of 12 points, a second apart, painted every 1000 ticks.
void LongRun(World &w)
{
	voltaryx::widgets::StripChart &chart = *w.graph->Grafico;
	chart.clearData();
	QCoreApplication::processEvents();
	std::vector<double> values(kPlots);
	const double start = static_cast<double>(QDateTime::currentSecsSinceEpoch());
	const long before = residentKiB();
	std::printf("\nlong run: %d ticks of %d points, 1 s apart (simulated time)\n", kLongRunTicks, kPlots);
	std::printf("%10s %14s %16s\n", "ticks", "resident KiB", "points per plot");
	for (int tick = 1; tick <= kLongRunTicks; ++tick) {
		for (int i = 0; i < kPlots; ++i)
			values[static_cast<std::size_t>(i)] = (i < kPlots / 2 ? 1000.0 : 1e-4) * (1.0 + 0.1 * ((tick + i) % 17));
		chart.chart(values, start + tick);
		if (tick % 1000 == 0)
			QCoreApplication::processEvents();
		if (tick == 1000 || tick % 25000 == 0)
			std::printf("%10d %14ld %16zu\n", tick, residentKiB(), chart.plot(1)->values().size());
	}
	std::printf("resident memory before the run %ld KiB, after %ld KiB\n", before, residentKiB());
}

} // namespace

int main(int argc, char **argv)
{
	bench::PinToOneCpu(argc, argv);
	try {
		bench::TemporaryRegistry registry;
		qputenv("QT_QPA_PLATFORM", "offscreen");
		QApplication app(argc, argv);
		voltaryx::plots::Lib::InitGlobals();
		World w;
		world = &w;
		bench::SideBySide reporter;
		if (!bench::RunAll(argc, argv, reporter))
			return 1;
		std::printf("crate %s, slot %d: VMon and IMon of channels 0 to 5\n", w.crate.address().c_str(), kSlot);
		reporter.print_ratio("graph tick (12 plots) / 12 bare value reads", "GraphTick", "BareValueReads");
		if (const double tick = reporter.seconds_per_iteration("GraphTick"); tick > 0)
			std::printf("%-44s %10.1f ms / %6.0f ms = %8.4f of the tick\n", "graph tick / 1 s sampling interval",
			            tick * 1e3, 1000.0, tick);
		LongRun(w);
		world = nullptr;
	} catch (const std::exception &e) {
		std::fprintf(stderr, "bench_parameter_graph: %s\n", e.what());
		return 1;
	}
	return 0;
}
