// The heaviest refresh of the operator program, a full frmR2043 window (21
// channels, no field skipped; offscreen platform, real widgets, repainted
// after each refresh), side by side in one run with the same 280 calls on the
// same control without a window, and with the 192 requests that one refresh
// puts on the wire sent as raw round trips on a plain socket.
//
//   build/bin/bench_r2043_panel [--benchmark_min_time=2]
#include "crate_fixture.h"
#include "forms/PowerSupply.h"
#include "panels/frmR2043.h"
#include "planned_calls.h"
#include "side_by_side.h"
#include "temporary_registry.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using voltaryx::panels::frmR2043;

constexpr char kLoopbackRange[] = "127.0.23.0/24";
constexpr std::int16_t kSlot = 5; // the built-in crate's R2043
constexpr int kChannels = 21;
constexpr std::size_t kCallsPerRefresh = 280;
constexpr std::size_t kRequestsPerRefresh = 192;

struct World {
	bench::CrateFixture crate{kLoopbackRange};
	bench::TemporaryRegistry registry;
	voltaryx::forms::PowerSupply h = voltaryx::forms::PowerSupply::create();
	frmR2043 *panel = nullptr;
	voltaryx::panels::RefreshPlan plan = voltaryx::panels::planRefresh(frmR2043::table(), kChannels);
	std::unique_ptr<bench::RawSession> raw;
	std::vector<raw::Bytes> requests; // one refresh on the wire, with the raw session's key

	World()
	{
		if (plan.missingRow || plan.calls.size() != kCallsPerRefresh)
			throw std::runtime_error("the R2043 table plans " + std::to_string(plan.calls.size()) + " calls, not 280");
		h.Connect(QString::fromStdString(bench::kCredentials.user),
		          QString::fromStdString(bench::kCredentials.password), 0, QString::fromStdString(crate.address()));
		panel = new frmR2043(h);
		panel->setCaption(QStringLiteral("R2043 - Channels monitor - Slot 5"));
		panel->setTag(QStringLiteral("Mon5"));
		panel->Show();
		// The activation, which reads the slot from the tag, comes as an event.
		for (int round = 0; round < 100 && QApplication::activeWindow() != panel; ++round)
			QApplication::processEvents(QEventLoop::AllEvents, 10);
		if (QApplication::activeWindow() != panel)
			throw std::runtime_error("the R2043 window did not become active");
		// The benchmark ticks. The focus goes to a switch, which the refresh
		// writes anyway, so that no guarded field is skipped.
		panel->ChMon.stop();
		panel->ledPw[0]->setFocus();
		panel->ChMon_Timer();

		raw = std::make_unique<bench::RawSession>(crate.address());
		crate.crate().clear_requests();
		panel->ChMon_Timer();
		for (const raw::Bytes &request : crate.crate().requests())
			requests.push_back(bench::CrateFixture::WithKey(request, raw->key));
		crate.crate().clear_requests();
		if (requests.size() != kRequestsPerRefresh)
			throw std::runtime_error("a refresh of the R2043 window sent " + std::to_string(requests.size()) +
			                         " requests, not 192");
	}
	~World()
	{
		delete panel;
		try {
			h.Disconnect();
		} catch (const std::exception &) {}
	}

	void refreshWindow() const
	{
		panel->ChMon_Timer();
		QCoreApplication::processEvents();
	}
	void makeCalls() const { bench::RunPlan(h, kSlot, plan); }
	void sendRaw() const
	{
		for (const raw::Bytes &request : requests)
			benchmark::DoNotOptimize(raw->link.exchange(request));
	}
};

World *world = nullptr;

void CountRequests(benchmark::State &state)
{
	state.counters["requests"] =
	    static_cast<double>(world->crate.crate().requests().size()) / static_cast<double>(state.iterations());
	world->crate.crate().clear_requests();
}

void R2043WindowRefresh(benchmark::State &state)
{
	for (auto _ : state)
		world->refreshWindow();
	if (!world->panel->isVisible())
		state.SkipWithError("the window closed");
	CountRequests(state);
}
BENCHMARK(R2043WindowRefresh)->UseRealTime()->Unit(benchmark::kMillisecond);

void R2043PanelCalls(benchmark::State &state)
{
	for (auto _ : state)
		world->makeCalls();
	state.counters["calls"] = static_cast<double>(world->plan.calls.size());
	CountRequests(state);
}
BENCHMARK(R2043PanelCalls)->UseRealTime()->Unit(benchmark::kMillisecond);

void R2043RawRoundTrips(benchmark::State &state)
{
	for (auto _ : state)
		world->sendRaw();
	CountRequests(state);
}
BENCHMARK(R2043RawRoundTrips)->UseRealTime()->Unit(benchmark::kMillisecond);

// The three in turn in each iteration, so that a change of the machine's
// load falls on all alike: the ratios of their wall times are the figures
// (calls_raw is the control's own share: the calls against their requests).
void R2043InTurn(benchmark::State &state)
{
	double window = 0, calls = 0, raw = 0;
	for (auto _ : state) {
		const double start = bench::WallSeconds();
		world->refreshWindow();
		const double refreshed = bench::WallSeconds();
		world->makeCalls();
		const double called = bench::WallSeconds();
		world->sendRaw();
		window += refreshed - start;
		calls += called - refreshed;
		raw += bench::WallSeconds() - called;
	}
	state.counters["window_ms"] = window / static_cast<double>(state.iterations()) * 1e3;
	state.counters["window_calls"] = window / calls;
	state.counters["window_raw"] = window / raw;
	state.counters["calls_raw"] = calls / raw;
	world->crate.crate().clear_requests();
}
BENCHMARK(R2043InTurn)->UseRealTime()->Unit(benchmark::kMillisecond);

// The raw round trips alone, timed after what came just before them: 0 the
// previous replay, 1 8 ms asleep, 2 a window refresh. With every thread on one
// CPU the three agree; spread over several CPUs (--unpinned) they need not,
// as the wake-up of an idle CPU depends on how long it slept.
void R2043RawAfter(benchmark::State &state)
{
	for (auto _ : state) {
		if (state.range(0) == 1)
			std::this_thread::sleep_for(std::chrono::milliseconds(8));
		else if (state.range(0) == 2)
			world->refreshWindow();
		const double start = bench::WallSeconds();
		world->sendRaw();
		state.SetIterationTime(bench::WallSeconds() - start);
	}
	world->crate.crate().clear_requests();
}
BENCHMARK(R2043RawAfter)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
	bench::PinToOneCpu(argc, argv);
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
		qputenv("QT_QPA_PLATFORM", "offscreen");
	try {
		QApplication app(argc, argv);
		World w;
		world = &w;
		bench::SideBySide reporter;
		if (!bench::RunAll(argc, argv, reporter))
			return 1;
		std::printf("crate %s, slot %d, %d channels, %zu calls and %zu requests a refresh\n", w.crate.address().c_str(),
		            kSlot, kChannels, w.plan.calls.size(), w.requests.size());
		reporter.print_ratio("R2043 refresh, window / its calls alone", "R2043WindowRefresh", "R2043PanelCalls");
		reporter.print_ratio("R2043 refresh, window / raw round trips", "R2043WindowRefresh", "R2043RawRoundTrips");
		world = nullptr;
	} catch (const std::exception &e) {
		std::fprintf(stderr, "bench_r2043_panel: %s\n", e.what());
		return 1;
	}
	return 0;
}
