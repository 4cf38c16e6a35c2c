/*
 * Turns FieldRead descriptions into calls on the PowerSupply control, and combines an exponent
 * read with a value read into a number in base units. runRead dispatches first on the member of
 * the call and then, through the `as` helper, on the requested result type. readInBaseUnits chains
 * exponentAndValue, two runRead calls and inBaseUnits.
 */
#include "plots/ControlReads.h"

#include "plots/Lib.h"

#include <stdexcept>

namespace voltaryx::plots {

Reading runRead(const forms::PowerSupply &h, std::int16_t slot, const FieldRead &read)
{
	const ControlCall &call = read.call;
	// Chooses the template type from read.as by passing a default value of that type. Single, and
	// any value not listed, falls through to float.
	const auto as = [&read](auto &&get) -> Reading {
		switch (read.as) {
		case ReadAs::Text: return get(QString());
		case ReadAs::Short: return get(std::int16_t{});
		case ReadAs::Long: return get(std::int32_t{});
		case ReadAs::Single: break;
		}
		return get(float{});
	};
	switch (call.member) {
	// A call without a channel reads the name of channel 0.
	case ControlCall::Member::ChannelName: return h.ChannelName(slot, call.channel.value_or(0));
	case ControlCall::Member::ParameterProperty:
		return as(
		    [&]<typename T>(T) { return h.ParameterProperty<T>(slot, call.parameter, call.property, call.channel); });
	case ControlCall::Member::ParameterValue:
		return as([&]<typename T>(T) { return h.ParameterValue<T>(slot, call.parameter, call.channel); });
	case ControlCall::Member::GetCrateMap: break;
	}
	// Reached for GetCrateMap.
	throw std::invalid_argument("the crate map is no reading of a field");
}

FieldRead valueRead(const QString &parameter, std::optional<std::int16_t> channel, ReadAs as)
{
	return {{ControlCall::Member::ParameterValue, parameter, {}, channel}, as};
}

std::array<FieldRead, 2> exponentAndValue(const QString &parameter, std::int16_t channel)
{
	return {
	    FieldRead{{ControlCall::Member::ParameterProperty, parameter, QStringLiteral("Exp"), channel}, ReadAs::Short},
	    valueRead(parameter, channel, ReadAs::Single)};
}

float inBaseUnits(const Reading &exponent, const Reading &value)
{
	return Lib::InBaseUnits(std::get<float>(value), std::get<std::int16_t>(exponent));
}

float readInBaseUnits(const forms::PowerSupply &h, std::int16_t slot, const QString &parameter, std::int16_t channel)
{
	const std::array<FieldRead, 2> reads = exponentAndValue(parameter, channel);
	// The exponent is read before the value, in the order exponentAndValue lists them.
	const Reading exponent = runRead(h, slot, reads[0]);
	return inBaseUnits(exponent, runRead(h, slot, reads[1]));
}

} // namespace voltaryx::plots
