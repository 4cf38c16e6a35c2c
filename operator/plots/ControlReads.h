#ifndef VOLTARYX_PLOTS_CONTROLREADS_H
#define VOLTARYX_PLOTS_CONTROLREADS_H

#include "forms/PowerSupply.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <variant>

namespace voltaryx::plots {

/*
 * A read on the control as data: which member, what for, and what its
 * result is taken as. The board panels list their refresh in such reads
 * (the call plan records them, the timer runs them); the graph windows run
 * the same reads for their samples.
 */

/* A call on the control that reads something. */
struct ControlCall {
	enum class Member { GetCrateMap, ParameterValue, ParameterProperty, ChannelName };
	Member member;
	QString parameter;                   // ParameterValue, ParameterProperty
	QString property;                    // ParameterProperty: "Exp"
	std::optional<std::int16_t> channel; // none: a board parameter
	bool operator==(const ControlCall &) const = default;
};

/* What the result of a call is read as: text, a 16-bit or 32-bit integer, a single-precision number. */
enum class ReadAs { Text, Short, Long, Single };

/* A call and what its result is read as. */
struct FieldRead {
	ControlCall call;
	ReadAs as;
};

/* The result of a FieldRead, of the type it asked for. */
using Reading = std::variant<QString, std::int16_t, std::int32_t, float>;

/*
 * Makes the call of `read` on the control for `slot` and converts its
 * result; a failure of either throws as the control's members do.
 * GetCrateMap is not a read: it throws std::invalid_argument.
 */
Reading runRead(const forms::PowerSupply &h, std::int16_t slot, const FieldRead &read);

/* ParameterValue of `parameter` (of the board without a channel), read as `as`. */
FieldRead valueRead(const QString &parameter, std::optional<std::int16_t> channel, ReadAs as);

/*
 * A value together with its decimal exponent, the parameter's "Exp"
 * property: the exponent first, as a 16-bit integer, then the value, as a
 * single-precision number. Prefixed set values and readings in base units
 * are read so.
 */
std::array<FieldRead, 2> exponentAndValue(const QString &parameter, std::int16_t channel);

/*
 * A reading in base units, from the readings that exponentAndValue() listed:
 * the value times 10 to its exponent taken as a single-precision float, a
 * single-precision product (Lib::InBaseUnits). The panels' monitored fields
 * and both graph windows' samples are this.
 */
float inBaseUnits(const Reading &exponent, const Reading &value);

/*
 * Reads `parameter` of `channel` in `slot` in base units through `h`: the
 * reads of exponentAndValue(), in their order, then inBaseUnits().
 */
float readInBaseUnits(const forms::PowerSupply &h, std::int16_t slot, const QString &parameter, std::int16_t channel);

} // namespace voltaryx::plots

#endif
