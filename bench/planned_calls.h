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
	switch (call.member) {
	case Member::GetCrateMap: benchmark::DoNotOptimize(h.GetCrateMap({.NrOfChArray = true, .ModelArray = true})); break;
	case Member::ChannelName: benchmark::DoNotOptimize(h.ChannelName(slot, *call.channel)); break;
	case Member::ParameterProperty:
		benchmark::DoNotOptimize(h.ParameterProperty<std::int16_t>(slot, call.parameter, call.property, call.channel));
		break;
	case Member::ParameterValue:
		benchmark::DoNotOptimize(h.ParameterValue<float>(slot, call.parameter, call.channel));
		break;
	}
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
