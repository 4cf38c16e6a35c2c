// The R4810 panel's refresh with its window against the same calls without
// one, side by side in one run against the same emulated crate: a full
// frmR4810 on the offscreen platform (real widgets, repainted after each
// refresh) and the calls of the panel's plan on the same control.
//
//   build/bin/bench_panel [--benchmark_min_time=2]
#include "crate_fixture.h"
#include "forms/PowerSupply.h"
#include "panels/frmR4810.h"
#include "planned_calls.h"
#include "side_by_side.h"
#include "temporary_registry.h"

#include <automation/automation.h>
#include <cratesim/emulator.hpp>

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <stdlib.h>

#include <cstdio>
#include <stdexcept>

namespace {

using voltaryx::panels::frmR4810;

constexpr char kLoopbackRange[] = "127.0.21.0/24";
const cratesim::Credentials kCredentials{"bench", "panel-refresh"};
constexpr std::int16_t kSlot = 0; // the built-in crate's R4810

struct World {
	cratesim::Emulator crate{cratesim::builtin_crate(), kCredentials};
	voltaryx::forms::PowerSupply h = voltaryx::forms::PowerSupply::create();
	QPointer<frmR4810> panel;
	voltaryx::panels::RefreshPlan plan = voltaryx::panels::planRefresh(frmR4810::table(), 12);

	World()
	{
		crate.start_in_range(kLoopbackRange);
		h.Connect(QString::fromStdString(kCredentials.user), QString::fromStdString(kCredentials.password), 0,
		          QString::fromStdString(crate.address()));
		panel = new frmR4810(h);
		panel->setCaption(QStringLiteral("R4810 - Channels monitor - Slot 0"));
		panel->setTag(QStringLiteral("Mon0"));
		panel->Show();
		if (!QTest::qWaitForWindowExposed(panel))
			throw std::runtime_error("the panel was not shown");
		// The benchmark ticks; no guarded field may have the focus.
		panel->ChMon.stop();
		panel->TabStrip1->setFocus();
		panel->ChMon_Timer();
		QCoreApplication::processEvents();
		crate.clear_requests();
	}
	~World()
	{
		delete panel.data();
		try {
			h.Disconnect();
		} catch (const std::exception &) {}
	}
};

World *world = nullptr;

void CountRequests(benchmark::State &state, int calls)
{
	state.counters["calls"] = calls;
	state.counters["requests"] =
	    static_cast<double>(world->crate.requests().size()) / static_cast<double>(state.iterations());
	world->crate.clear_requests();
}

// One tick of the window: every field of 12 channels read and shown, then
// the window repainted.
void R4810WindowRefresh(benchmark::State &state)
{
	for (auto _ : state) {
		world->panel->ChMon_Timer();
		QCoreApplication::processEvents();
	}
	if (!world->panel || !world->panel->isVisible())
		state.SkipWithError("the panel closed");
	CountRequests(state, static_cast<int>(world->plan.calls.size()));
}
BENCHMARK(R4810WindowRefresh)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same calls on the same control, without a window.
void R4810PanelCalls(benchmark::State &state)
{
	int calls = 0;
	for (auto _ : state) {
		calls = bench::RunPlan(world->h, kSlot, world->plan);
		QCoreApplication::processEvents();
	}
	CountRequests(state, calls);
}
BENCHMARK(R4810PanelCalls)->UseRealTime()->Unit(benchmark::kMillisecond);

// Both in turn in each iteration, so that a change of the machine's load
// falls on both alike: the ratios of their wall and calling-thread CPU
// times are the figures. With changing:1 the crate gives every channel a
// new VMon and IMon before each refresh (outside the timed parts), so that
// the window shows 24 new readings a tick; with changing:0 nothing changes.
void R4810WindowAgainstCalls(benchmark::State &state)
{
	const bool changing = state.range(0) != 0;
	int step = 0;
	const auto change = [&] {
		if (!changing)
			return;
		++step;
		world->crate.edit([&](cratesim::Crate &crate) {
			for (cratesim::Channel &channel : crate.slots[kSlot]->channels) {
				channel.params.find("VMon")->set_scaled(1000.0 + 0.1 * (step % 100));
				channel.params.find("IMon")->set_scaled(100.0 + 0.01 * (step % 100));
			}
		});
	};
	double window_wall = 0, window_cpu = 0, calls_wall = 0, calls_cpu = 0;
	for (auto _ : state) {
		change();
		const double wall0 = bench::WallSeconds(), cpu0 = bench::ThreadCpuSeconds();
		world->panel->ChMon_Timer();
		QCoreApplication::processEvents();
		change();
		const double wall1 = bench::WallSeconds(), cpu1 = bench::ThreadCpuSeconds();
		bench::RunPlan(world->h, kSlot, world->plan);
		QCoreApplication::processEvents();
		const double wall2 = bench::WallSeconds(), cpu2 = bench::ThreadCpuSeconds();
		window_wall += wall1 - wall0;
		window_cpu += cpu1 - cpu0;
		calls_wall += wall2 - wall1;
		calls_cpu += cpu2 - cpu1;
	}
	const auto iterations = static_cast<double>(state.iterations());
	state.counters["window_ms"] = window_wall / iterations * 1e3;
	state.counters["calls_ms"] = calls_wall / iterations * 1e3;
	state.counters["wall_ratio"] = window_wall / calls_wall;
	state.counters["cpu_ratio"] = window_cpu / calls_cpu;
	world->crate.clear_requests();
}
BENCHMARK(R4810WindowAgainstCalls)->ArgName("changing")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
	bench::PinToOneCpu(argc, argv);
	try {
		bench::TemporaryRegistry registry;
		if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
			qputenv("QT_QPA_PLATFORM", "offscreen");
		QApplication app(argc, argv);
		World w;
		world = &w;
		bench::SideBySide reporter;
		if (!bench::RunAll(argc, argv, reporter))
			return 1;
		std::printf("crate %s, slot %d, 12 channels, %zu calls a refresh\n", w.crate.address().c_str(), kSlot,
		            w.plan.calls.size());
		reporter.print_ratio("R4810 refresh, window / its calls alone", "R4810WindowRefresh", "R4810PanelCalls");
		world = nullptr;
	} catch (const std::exception &e) {
		std::fprintf(stderr, "bench_panel: %s\n", e.what());
		return 1;
	}
	return 0;
}
