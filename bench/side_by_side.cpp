/*
 * Prints each benchmark run on the console and also records its real seconds per iteration in
 * `seconds_`, keyed by name, so that main() can print ratios afterwards. ReportRuns fills the map
 * as runs finish; seconds_per_iteration and print_ratio only read it, so they give figures only
 * after RunAll. PinToOneCpu takes "--unpinned" out of argv before RunAll hands argv to the
 * benchmark library.
 */
#include "side_by_side.h"

#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace bench {

SideBySide::SideBySide() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

void SideBySide::ReportRuns(const std::vector<Run> &runs)
{
	ConsoleReporter::ReportRuns(runs);
	for (const Run &run : runs) {
		if (run.error_occurred)
			continue;
		// The adjusted real time is in the run's own unit; dividing by that unit's multiplier
		// gives seconds, e.g. 2.5 with kMillisecond (1e3) gives 0.0025 s.
		const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
		// Under its function's name (the last of its arguments' runs) and, with
		// arguments, also as "name/arg:value".
		std::vector<std::string> names{run.run_name.function_name};
		if (!run.run_name.args.empty())
			names.push_back(run.run_name.function_name + "/" + run.run_name.args);
		for (const std::string &name : names) {
			// With repetitions the median stands for the benchmark; else its first run.
			if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
				seconds_[name] = seconds;
			else if (run.run_type == Run::RT_Iteration && run.iterations != 0)
				seconds_.try_emplace(name, seconds);
		}
	}
}

double SideBySide::seconds_per_iteration(const std::string &name) const
{
	const auto found = seconds_.find(name);
	return found == seconds_.end() ? -1.0 : found->second;
}

void SideBySide::print_ratio(const std::string &label, const std::string &numerator, const std::string &denominator,
                             double denominator_times) const
{
	const double top = seconds_per_iteration(numerator);
	const double bottom = seconds_per_iteration(denominator) * denominator_times;
	// A name that never ran gives -1, and a zero denominator would divide by zero.
	if (top < 0 || bottom <= 0) {
		std::printf("%-44s (not measured in this run)\n", label.c_str());
		return;
	}
	std::printf("%-44s %10.1f us / %10.1f us = %8.3f\n", label.c_str(), top * 1e6, bottom * 1e6, top / bottom);
}

void PinToOneCpu(int &argc, char **argv)
{
	bool unpinned = false;
	int kept = 1;
	for (int i = 1; i < argc; ++i) {
		if (std::strcmp(argv[i], "--unpinned") == 0)
			unpinned = true;
		else
			argv[kept++] = argv[i];
	}
	argc = kept;
	// Keeps argv null-terminated after the compaction: "prog --unpinned --x" leaves argc 2, argv
	// {"prog", "--x", nullptr}.
	argv[argc] = nullptr;

	cpu_set_t allowed;
	CPU_ZERO(&allowed);
	if (unpinned || sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
		std::printf("threads spread over the CPUs as the scheduler places them\n");
		return;
	}
	for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
		if (!CPU_ISSET(cpu, &allowed))
			continue;
		cpu_set_t one;
		CPU_ZERO(&one);
		CPU_SET(cpu, &one);
		if (sched_setaffinity(0, sizeof one, &one) == 0)
			std::printf("every thread on CPU %d (--unpinned spreads them)\n", cpu);
		else
			std::printf("threads spread over the CPUs: pinning to CPU %d failed\n", cpu);
		return;
	}
}

bool RunAll(int argc, char **argv, SideBySide &reporter)
{
	benchmark::Initialize(&argc, argv);
	// An unknown flag makes main() return 1 before any benchmark runs.
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return false;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	std::printf("\n");
	return true;
}

} // namespace bench
