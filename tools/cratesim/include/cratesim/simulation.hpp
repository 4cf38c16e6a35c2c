// The channel simulation that makes an emulated crate look alive.
#ifndef CRATESIM_SIMULATION_HPP
#define CRATESIM_SIMULATION_HPP

#include <random>

#include "cratesim/model.hpp"

namespace cratesim {

// Advances every channel and board of `crate` by `seconds`:
// 1. A channel whose "Pw" is on moves its "VMon" toward "V0Set" (at most
//    "SVMax") at "RUp" volts per second, or down at "RDWn"; a channel that is
//    off ramps down to 0, or drops to 0 at once when its "PDwn" is off (Kill).
// 2. "IMon" is VMon / load_ohms, held at "I0Set" when above it: the channel is
//    then over current, and after "Trip" seconds of it (below 1000 s) it trips:
//    "Pw" goes off and the internal-trip bit stays set until power comes back
//    on or the alarms are cleared.
// 3. "Status" gets the on, ramping-up, ramping-down and over-current bits of
//    the new state and keeps every other bit it had.
// 4. A board's "Temp" drifts at random around 30 degC.
// Channels without "Pw" or "VMon" are left alone.
void simulate(Crate &crate, double seconds, std::mt19937 &random);

} // namespace cratesim

#endif
