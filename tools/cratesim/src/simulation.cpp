// The channel simulation: enough physics for the operator program to look alive.
#include <algorithm>
#include <cmath>
#include <limits>

#include "cratesim/simulation.hpp"

namespace cratesim {
namespace {

// Longest step taken at once, so that a long pause does not jump a whole ramp
// through a trip.
constexpr double kMaxStepSeconds = 5.0;
// After a longer pause the crate has long settled; an hour is as good as more.
constexpr double kMaxCatchUpSeconds = 3600.0;
// The temperature drifts around this value.
constexpr double kRestingTemperatureCelsius = 30.0;
// A trip time at or above this never trips.
constexpr double kTripNeverSeconds = 1000.0;

// Multiplies the scaled value by ten to the descriptor's exponent. A scaled 2.5 with exponent -3
// gives 0.0025.
double base_units(const Param &param)
{
	return param.scaled() * std::pow(10.0, param.desc.exponent);
}
// Inverse of base_units: 0.0025 with exponent -3 is stored as scaled 2.5.
void set_base_units(Param &param, double value)
{
	param.set_scaled(value / std::pow(10.0, param.desc.exponent));
}

double value_or(const ParamList &params, std::string_view name, double fallback)
{
	const Param *param = params.find(name);
	// An absent parameter yields `fallback`. For SVMax the fallback is the target itself, so the
	// cap then changes nothing.
	return param ? base_units(*param) : fallback;
}

// Leaves the channel untouched when Pw or VMon is missing. VMon moves toward V0Set, or toward 0
// when off, capped by SVMax, at RUp or RDWn per second with a default of 50. For example, VMon
// 100, target 1000, RUp 50 and a 5 s step give 350, still rising.
void simulate_channel(Channel &channel, double seconds)
{
	ParamList &p = channel.params;
	Param *power = p.find("Pw");
	Param *vmon = p.find("VMon");
	if (!power || !vmon)
		return;
	Param *status = p.find("Status");
	Param *imon = p.find("IMon");

	bool on = power->value == 1;
	double target = on ? value_or(p, "V0Set", 0.0) : 0.0;
	target = std::min(target, value_or(p, "SVMax", target));
	double volts = base_units(*vmon);
	// Off with PDwn present and 0 drops the voltage to zero at once instead of ramping down.
	const bool kill = !on && p.find("PDwn") && p.find("PDwn")->value == 0;
	bool rising = false;
	bool falling = false;
	if (kill) {
		volts = 0.0;
	} else if (volts < target) {
		volts = std::min(target, volts + value_or(p, "RUp", 50.0) * seconds);
		rising = volts < target;
	} else if (volts > target) {
		volts = std::max(target, volts - value_or(p, "RDWn", 50.0) * seconds);
		falling = volts > target;
	}

	double amperes = channel.load_ohms > 0 ? volts / channel.load_ohms : 0.0;
	const double limit = value_or(p, "I0Set", std::numeric_limits<double>::infinity());
	bool over_current = false;
	// Keeps every status bit except on, ramping and over-current, so internal_trip survives later
	// steps.
	std::uint32_t latched = status ? status->value & ~(channel_status::on | channel_status::ramping_up |
	                                                   channel_status::ramping_down | channel_status::over_current)
	                               : 0;
	// Over-current clamps the current to I0Set and accumulates time. With Trip 2 and 1 s steps,
	// the totals are 1, then 2 (not above 2), then 3, which powers the channel off. That step
	// still reports over_current; the next step takes the else branch and resets the time.
	if (on && amperes > limit) {
		amperes = limit;
		over_current = true;
		channel.over_current_seconds += seconds;
		const double trip_after = value_or(p, "Trip", kTripNeverSeconds);
		if (trip_after < kTripNeverSeconds && channel.over_current_seconds > trip_after) {
			power->value = 0;
			on = false;
			latched |= channel_status::internal_trip;
		}
	} else {
		channel.over_current_seconds = 0.0;
	}

	set_base_units(*vmon, volts);
	if (imon)
		set_base_units(*imon, amperes);
	if (status) {
		status->value = latched | (on ? channel_status::on : 0) | (rising ? channel_status::ramping_up : 0) |
		                (falling ? channel_status::ramping_down : 0) |
		                (over_current ? channel_status::over_current : 0);
	}
}

void drift_temperature(Param &temperature, double seconds, std::mt19937 &random)
{
	// Noise spread grows with the square root of the step, so one 4 s step gets twice the spread
	// of a 1 s step.
	std::normal_distribution<double> noise(0.0, 0.05 * std::sqrt(seconds));
	double celsius = temperature.scaled();
	// Pulls toward 30 °C by 1% of the gap per second, at most the whole gap. At 40 °C a 5 s step
	// moves by −0.5, plus noise.
	celsius += (kRestingTemperatureCelsius - celsius) * std::min(1.0, 0.01 * seconds) + noise(random);
	temperature.set_scaled(celsius);
}

} // namespace

void simulate(Crate &crate, double seconds, std::mt19937 &random)
{
	// Elapsed time is capped at an hour, then split into slices of at most 5 s: 12 s runs as 5, 5
	// and 2. Zero or negative time does nothing. Each slice drifts an occupied slot's Temp and
	// then steps its channels.
	seconds = std::min(seconds, kMaxCatchUpSeconds);
	while (seconds > 0) {
		const double step = std::min(seconds, kMaxStepSeconds);
		seconds -= step;
		for (auto &slot : crate.slots) {
			if (!slot)
				continue;
			if (Param *temperature = slot->params.find("Temp"))
				drift_temperature(*temperature, step, random);
			for (auto &channel : slot->channels)
				simulate_channel(channel, step);
		}
	}
}

} // namespace cratesim
