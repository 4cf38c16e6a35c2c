// The control HVPowerSupply as the operator program drives it: the module
// registered in a temporary registry, made through the class loader by class
// id and called late-bound by dispatch id.  One ParameterValue get against a
// raw round trip of the same request bytes, and the 280 calls of one full
// refresh of the R2043 panel (its call plan) against its one-second tick.
//
//   build/bin/bench_control [--benchmark_min_time=2]
#include <automation/automation.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "crate_fixture.h"
#include "panels/R2043Table.h"
#include "planned_calls.h"
#include "side_by_side.h"

extern char **environ;

namespace {

using automation::DispatchClient;
using automation::DISPID;
using automation::SHORT;

constexpr const char *kClassId = "{4D77E5D3-5896-11D4-BE09-0050DA3660D5}";
constexpr SHORT kPanelSlot = 5; // the built-in crate's R2043
constexpr SHORT kChannel = 3;   // its first remote channel
constexpr int kCallsPerRefresh = 280;
constexpr double kTickSeconds = 1.0;

// A registry of its own in a temporary XDG_CONFIG_HOME, with the module
// registered by the regsvr tool; removed again at the end.
class TemporaryRegistry
{
public:
	TemporaryRegistry()
	{
		char pattern[] = "/tmp/voltaryx-bench-XXXXXX";
		if (!mkdtemp(pattern))
			throw std::runtime_error("cannot make a temporary folder");
		folder_ = pattern;
		setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
		const char *argv[] = {REGSVR_PATH, TENVOLT_MODULE_PATH, nullptr};
		// Its report of success would land between the benchmark tables.
		posix_spawn_file_actions_t quiet;
		posix_spawn_file_actions_init(&quiet);
		posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
		pid_t child = 0;
		int status = 0;
		const bool spawned = posix_spawn(&child, REGSVR_PATH, &quiet, nullptr, const_cast<char **>(argv), environ) == 0;
		posix_spawn_file_actions_destroy(&quiet);
		if (!spawned || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
			throw std::runtime_error("regsvr could not register " TENVOLT_MODULE_PATH);
	}
	~TemporaryRegistry()
	{
		std::error_code ignored;
		std::filesystem::remove_all(folder_, ignored);
	}
	TemporaryRegistry(const TemporaryRegistry &) = delete;
	TemporaryRegistry &operator=(const TemporaryRegistry &) = delete;

private:
	std::string folder_;
};

struct World {
	bench::CrateFixture crate;
	TemporaryRegistry registry;
	DispatchClient h;
	DISPID get_crate_map = 0, channel_name = 0, parameter_property = 0, parameter_value = 0;
	voltaryx::forms::PowerSupply panel_h; // the same control, as the panels call it
	std::unique_ptr<bench::RawSession> raw;
	raw::Bytes request; // the control's GETCHPARAM, with the raw session's key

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
	for (auto _ : state)
		benchmark::DoNotOptimize(world->raw->link.exchange(world->request));
	world->crate.crate().clear_requests();
}
BENCHMARK(RawRoundTrip)->UseRealTime();

void ParameterValueGet(benchmark::State &state)
{
	for (auto _ : state)
		benchmark::DoNotOptimize(world->h.get(world->parameter_value, {kPanelSlot, "VMon", kChannel}));
	world->crate.crate().clear_requests();
}
BENCHMARK(ParameterValueGet)->UseRealTime();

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

} // namespace

int main(int argc, char **argv)
{
	try {
		World w;
		world = &w;
		bench::SideBySide reporter;
		if (!bench::RunAll(argc, argv, reporter))
			return 1;
		std::printf("crate %s, slot %d channel %d \"VMon\"\n", w.crate.address().c_str(), kPanelSlot, kChannel);
		reporter.print_ratio("ParameterValue get / raw round trip", "ParameterValueGet", "RawRoundTrip");
		reporter.print_ratio("R2043 refresh / raw round trip", "R2043PanelRefresh", "RawRoundTrip");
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
