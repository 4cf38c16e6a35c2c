// The protocol library against the floor of this machine: one channel value
// read with Mf4410GetChParam against a raw round trip of the same request
// bytes on a plain socket (apart and in turn), a parameter property read (no
// traffic), and the CPU time that a reply the crate delays costs while the
// library waits.
//
//   build/bin/bench_library [--benchmark_min_time=2]
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "crate_fixture.h"
#include "mf4410lib.h"
#include "side_by_side.h"

namespace {

constexpr std::uint16_t kSlot = 0; // the built-in crate's R4810
constexpr std::uint16_t kChannel = 0;
constexpr const char *kParam = "VMon";
constexpr std::chrono::milliseconds kStall{2000};

struct World {
	bench::CrateFixture crate;
	Mf4410Handle handle = -1;
	std::unique_ptr<bench::RawSession> raw;
	raw::Bytes request; // the library's GETCHPARAM, with the raw session's key

	World()
	{
		handle = Mf4410Login("TCP/IP", crate.address().c_str(), bench::kCredentials.user.c_str(),
		                     bench::kCredentials.password.c_str());
		if (handle < 0)
			throw std::runtime_error(std::string("login failed: ") + Mf4410LogInOutErr());
		float value = 0;
		if (Mf4410GetChParam(handle, kSlot, kParam, 1, &kChannel, &value) != 0)
			throw std::runtime_error(std::string("GETCHPARAM failed: ") + Mf4410GetError(handle));
		raw = std::make_unique<bench::RawSession>(crate.address());
		request = crate.last_request_with_key("GETCHPARAM", raw->key);
		crate.crate().clear_requests();
	}
	~World() { Mf4410Logout(handle); }
};

World *world = nullptr;

void RawRoundTrip(benchmark::State &state)
{
	bench::TimeRawRoundTrips(state, *world);
}
BENCHMARK(RawRoundTrip)->UseRealTime();

void GetChParam(benchmark::State &state)
{
	float value = 0;
	for (auto _ : state) {
		if (Mf4410GetChParam(world->handle, kSlot, kParam, 1, &kChannel, &value) != 0) {
			state.SkipWithError(Mf4410GetError(world->handle));
			break;
		}
		benchmark::DoNotOptimize(value);
	}
	world->crate.crate().clear_requests();
}
BENCHMARK(GetChParam)->UseRealTime();

// A raw round trip and one Mf4410GetChParam in turn in each iteration.
void GetChParamAgainstRaw(benchmark::State &state)
{
	float value = 0;
	int failed = 0;
	bench::TimeInTurn(
	    state, [] { benchmark::DoNotOptimize(world->raw->link.exchange(world->request)); },
	    [&] { failed += Mf4410GetChParam(world->handle, kSlot, kParam, 1, &kChannel, &value) != 0; });
	if (failed > 0)
		state.SkipWithError(Mf4410GetError(world->handle));
	world->crate.crate().clear_requests();
}
BENCHMARK(GetChParamAgainstRaw)->UseRealTime();

void GetChParamProp(benchmark::State &state)
{
	// Room for any property's value (the exponent is a 16-bit integer).
	alignas(8) unsigned char value[64] = {};
	for (auto _ : state) {
		if (Mf4410GetChParamProp(world->handle, kSlot, kChannel, kParam, "Exp", value) != 0) {
			state.SkipWithError(Mf4410GetError(world->handle));
			break;
		}
		benchmark::DoNotOptimize(value);
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GetChParamProp)->UseRealTime();

// One exchange whose reply the crate delays by kStall: wall time against the
// CPU time of the calling thread and of the whole process, for the library
// and for a blocking read on the plain socket.
template <class Exchange>
void PrintStall(const char *label, Exchange &&exchange)
{
	world->crate.crate().add_fault(cratesim::fault_on("GETCHPARAM", cratesim::FaultAction::delay, kStall));
	const double wall = bench::WallSeconds();
	const double thread = bench::ThreadCpuSeconds();
	const double process = bench::ProcessCpuSeconds();
	exchange();
	std::printf("%-44s wall %6.3f s, thread CPU %7.3f ms, process CPU %7.3f ms\n", label, bench::WallSeconds() - wall,
	            (bench::ThreadCpuSeconds() - thread) * 1e3, (bench::ProcessCpuSeconds() - process) * 1e3);
}

void PrintStalls()
{
	PrintStall("stalled reply, Mf4410GetChParam", [] {
		float value = 0;
		if (Mf4410GetChParam(world->handle, kSlot, kParam, 1, &kChannel, &value) != 0)
			std::printf("  (the call failed: %s)\n", Mf4410GetError(world->handle));
	});
	PrintStall("stalled reply, raw round trip", [] { world->raw->link.exchange(world->request); });
}

} // namespace

int main(int argc, char **argv)
{
	bench::PinToOneCpu(argc, argv);
	World w;
	world = &w;
	bench::SideBySide reporter;
	if (!bench::RunAll(argc, argv, reporter))
		return 1;
	std::printf("crate %s, slot %u channel %u \"%s\"\n", w.crate.address().c_str(), kSlot, kChannel, kParam);
	reporter.print_ratio("Mf4410GetChParam / raw round trip", "GetChParam", "RawRoundTrip");
	reporter.print_ratio("Mf4410GetChParamProp / raw round trip", "GetChParamProp", "RawRoundTrip");
	if (const double prop = reporter.seconds_per_iteration("GetChParamProp"); prop > 0)
		std::printf("%-44s %10.0f calls/s\n", "Mf4410GetChParamProp", 1.0 / prop);
	PrintStalls();
	world = nullptr;
	return 0;
}
