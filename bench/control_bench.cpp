// The control HVPowerSupply as the operator program drives it: the module
// registered in a temporary registry, made through the class loader by class
// id and called late-bound by dispatch id.  One ParameterValue get against a
// raw round trip of the same request bytes (apart and in turn), and the 280
// calls of one full refresh of the R2043 panel (its call plan) against its
// one-second tick.
//
//   build/bin/bench_control [--benchmark_min_time=2]
#include <automation/automation.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "crate_fixture.h"
#include "panels/R2043Table.h"
#include "planned_calls.h"
#include "side_by_side.h"
#include "temporary_registry.h"

namespace {

using automation::DispatchClient;
using automation::DISPID;
using automation::SHORT;

constexpr const char *kClassId = "{4D77E5D3-5896-11D4-BE09-0050DA3660D5}";
constexpr SHORT kPanelSlot = 5; // the built-in crate's R2043
constexpr SHORT kChannel = 3;   // its first remote channel
constexpr int kCallsPerRefresh = 280;
// What those calls put on the wire (the rest are answered from the library's cache).
constexpr int kRequestsPerRefresh = 192;
constexpr double kTickSeconds = 1.0;

struct World {
	bench::CrateFixture crate;
	bench::TemporaryRegistry registry;
	DispatchClient h;
	DISPID get_crate_map = 0, channel_name = 0, parameter_property = 0, parameter_value = 0;
	voltaryx::forms::PowerSupply panel_h; // the same control, as the panels call it
	std::unique_ptr<bench::RawSession> raw;
	raw::Bytes request;                       // the control's GETCHPARAM, with the raw session's key
	std::vector<raw::Bytes> refresh_requests; // those of one R2043 refresh, likewise

	World() : h(DispatchClient::create(kClassId)), panel_h(h)
	{
		// A client looks the ids up once and then calls by id.
		get_crate_map = h.id_of("GetCrateMap");
		channel_name = h.id_of("ChannelName");
		parameter_property = h.id_of("ParameterProperty");
		parameter_value = h.id_of("ParameterValue");
		h.put(h.id_of("Address"), crate.address().c_str());
		h.call(h.id_of("Connect"), {bench::kCredentials.user.c_str(), bench::kCredentials.password.c_str()});
		benchmark::DoNotOptimize(h.get(parameter_value, {kPanelSlot, "VMon", kChannel}));
		raw = std::make_unique<bench::RawSession>(crate.address());
		request = crate.last_request_with_key("GETCHPARAM", raw->key);
		crate.crate().clear_requests();
	}

	// Records the requests of one refresh (see below) for their raw replay;
	// the first refresh, which also reads the crate map for its plan, is not
	// the one recorded.
	void record_refresh(int (*refresh)(const World &))
	{
		refresh(*this);
		crate.crate().clear_requests();
		refresh(*this);
		refresh_requests = crate.requests_with_key(raw->key);
		crate.crate().clear_requests();
	}
	~World()
	{
		try {
			h.call(h.id_of("Disconnect"));
		} catch (const automation::Error &) {}
	}
};

World *world = nullptr;

void RawRoundTrip(benchmark::State &state)
{
	bench::TimeRawRoundTrips(state, *world);
}
BENCHMARK(RawRoundTrip)->UseRealTime();

void ParameterValueGet(benchmark::State &state)
{
	for (auto _ : state)
		benchmark::DoNotOptimize(world->h.get(world->parameter_value, {kPanelSlot, "VMon", kChannel}));
	world->crate.crate().clear_requests();
}
BENCHMARK(ParameterValueGet)->UseRealTime();

// A raw round trip and one ParameterValue get in turn in each iteration.
void ParameterValueAgainstRaw(benchmark::State &state)
{
	World &w = *world;
	bench::TimeInTurn(
	    state, [&w] { benchmark::DoNotOptimize(w.raw->link.exchange(w.request)); },
	    [&w] {
		    benchmark::DoNotOptimize(w.h.get(w.parameter_value, {kPanelSlot, "VMon", kChannel}));
	    });
	world->crate.crate().clear_requests();
}
BENCHMARK(ParameterValueAgainstRaw)->UseRealTime();

// One refresh of the R2043 panel with no field skipped: the calls of the
// panel's plan, taken from its table, on the façade the panel uses.
int RefreshR2043Panel(const World &w)
{
	static const voltaryx::panels::RefreshPlan plan = [&w] {
		const auto map = w.panel_h.GetCrateMap({.NrOfChArray = true});
		return voltaryx::panels::planRefresh(voltaryx::panels::r2043Table(), map.NrOfChArray.at(kPanelSlot));
	}();
	return bench::RunPlan(w.panel_h, kPanelSlot, plan);
}

void R2043PanelRefresh(benchmark::State &state)
{
	int calls = 0;
	for (auto _ : state)
		calls = RefreshR2043Panel(*world);
	if (calls != kCallsPerRefresh)
		state.SkipWithError("the refresh did not make 280 calls");
	state.counters["calls"] = calls;
	state.counters["requests"] =
	    static_cast<double>(world->crate.crate().requests().size()) / static_cast<double>(state.iterations());
	world->crate.crate().clear_requests();
}
BENCHMARK(R2043PanelRefresh)->UseRealTime()->Unit(benchmark::kMillisecond);

// The requests of one refresh as raw round trips of the same bytes, one after the other.
void RawR2043Refresh(benchmark::State &state)
{
	for (auto _ : state) {
		for (const raw::Bytes &request : world->refresh_requests)
			benchmark::DoNotOptimize(world->raw->link.exchange(request));
	}
	state.counters["requests"] = static_cast<double>(world->refresh_requests.size());
	world->crate.crate().clear_requests();
}
BENCHMARK(RawR2043Refresh)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
	bench::PinToOneCpu(argc, argv);
	try {
		World w;
		w.record_refresh(RefreshR2043Panel);
		if (w.refresh_requests.size() != kRequestsPerRefresh)
			throw std::runtime_error("a refresh did not make 192 requests");
		world = &w;
		bench::SideBySide reporter;
		if (!bench::RunAll(argc, argv, reporter))
			return 1;
		std::printf("crate %s, slot %d channel %d \"VMon\"\n", w.crate.address().c_str(), kPanelSlot, kChannel);
		reporter.print_ratio("ParameterValue get / raw round trip", "ParameterValueGet", "RawRoundTrip");
		reporter.print_ratio("R2043 refresh / raw round trip", "R2043PanelRefresh", "RawRoundTrip");
		reporter.print_ratio("R2043 refresh / its 192 raw round trips", "R2043PanelRefresh", "RawR2043Refresh");
		reporter.print_ratio("R2043 refresh / 192 GETCHPARAM round trips", "R2043PanelRefresh", "RawRoundTrip",
		                     kRequestsPerRefresh);
		if (const double refresh = reporter.seconds_per_iteration("R2043PanelRefresh"); refresh > 0)
			std::printf("%-44s %10.1f ms / %6.0f ms = %8.3f of the tick\n", "R2043 refresh (280 calls) / 1 s tick",
			            refresh * 1e3, kTickSeconds * 1e3, refresh / kTickSeconds);
		world = nullptr;
	} catch (const std::exception &e) {
		std::fprintf(stderr, "bench_control: %s\n", e.what());
		return 1;
	}
	return 0;
}
