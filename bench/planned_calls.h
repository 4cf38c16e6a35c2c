// A board panel's refresh without its window: the calls of the panel's
// call plan, made on the control's façade with the types the panel asks
// for, the results dropped.
#ifndef VOLTARYX_BENCH_PLANNED_CALLS_H
#define VOLTARYX_BENCH_PLANNED_CALLS_H

#include "forms/PowerSupply.h"
#include "panels/RefreshPlan.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace bench {

inline void RunPlannedCall(const voltaryx::forms::PowerSupply &h, std::int16_t slot,
                           const voltaryx::panels::PlannedCall &call)
{
	using Member = voltaryx::panels::PlannedCall::Member;
	using voltaryx::panels::ReadAs;
	if (call.member == Member::GetCrateMap) {
		benchmark::DoNotOptimize(h.GetCrateMap({.NrOfChArray = true, .ModelArray = true}));
		return;
	}
	// The panels' own way of making a call; every value read as a number.
	const ReadAs as = call.member == Member::ChannelName         ? ReadAs::Text
	                  : call.member == Member::ParameterProperty ? ReadAs::Short
	                                                             : ReadAs::Single;
	benchmark::DoNotOptimize(voltaryx::panels::runRead(h, slot, {call, as}));
}

// Makes every call of `plan` in its order; returns how many.
inline int RunPlan(const voltaryx::forms::PowerSupply &h, std::int16_t slot, const voltaryx::panels::RefreshPlan &plan)
{
	for (const voltaryx::panels::PlannedCall &call : plan.calls)
		RunPlannedCall(h, slot, call);
	return static_cast<int>(plan.calls.size());
}

} // namespace bench

#endif // VOLTARYX_BENCH_PLANNED_CALLS_H
