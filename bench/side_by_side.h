// What the benchmark programs share: a console reporter that also keeps the
// time per iteration of every benchmark of the run, so that main() can print
// ratios of benchmarks measured side by side against the same crate.
#ifndef VOLTARYX_BENCH_SIDE_BY_SIDE_H
#define VOLTARYX_BENCH_SIDE_BY_SIDE_H

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace bench {

class SideBySide : public benchmark::ConsoleReporter
{
public:
	// Colours only on a terminal, so that a saved run reads as plain text.
	SideBySide();
	void ReportRuns(const std::vector<Run> &runs) override;

	// Real seconds per iteration of the benchmark named `name` (the median of
	// its repetitions, or its only run), or a negative number when it did not run.
	double seconds_per_iteration(const std::string &name) const;

	// Prints "label: numerator / denominator = ratio" in a block at the end,
	// the denominator taken `denominator_times` (192 round trips of a refresh).
	void print_ratio(const std::string &label, const std::string &numerator, const std::string &denominator,
	                 double denominator_times = 1) const;

private:
	std::map<std::string, double> seconds_;
};

// Times `floor` and `call` in turn, one of each per iteration, so that a
// change of the machine's load falls on both alike.  Counters: the mean wall
// time of each in microseconds (floor_us, call_us) and the ratio of the two
// (call_floor), the figure that a shared machine moves least.
template <class Floor, class Call>
void TimeInTurn(benchmark::State &state, Floor floor, Call call)
{
	using Clock = std::chrono::steady_clock;
	Clock::duration floor_time{};
	Clock::duration call_time{};
	for (auto _ : state) {
		const Clock::time_point start = Clock::now();
		floor();
		const Clock::time_point middle = Clock::now();
		call();
		floor_time += middle - start;
		call_time += Clock::now() - middle;
	}
	const auto micros = [&state](Clock::duration time) {
		return std::chrono::duration<double, std::micro>(time).count() / static_cast<double>(state.iterations());
	};
	state.counters["floor_us"] = micros(floor_time);
	state.counters["call_us"] = micros(call_time);
	state.counters["call_floor"] = micros(call_time) / micros(floor_time);
}

// Keeps the whole process on one CPU, the first it may run on (so `taskset -c
// N` chooses it): every thread started afterwards, the emulated crate's
// included, inherits that. A round trip on loopback then costs a switch
// between two threads on one CPU; spread over several CPUs it also costs the
// wake-up of a CPU that went idle, which on a virtual machine swings from run
// to run with what ran just before. "--unpinned" on the command line (taken
// out of it) leaves the threads to the scheduler. Call it first in main(),
// before any thread starts; prints where the threads run.
void PinToOneCpu(int &argc, char **argv);

// Runs every benchmark with `reporter`; false when the command line was not
// understood (then the usage was printed).
bool RunAll(int argc, char **argv, SideBySide &reporter);

} // namespace bench

#endif // VOLTARYX_BENCH_SIDE_BY_SIDE_H
