/*
 * Runs the exchanges of one property-table row: one for a get or a set, or the row's steps in
 * order for a command.
 */
#include "session/sys_prop.h"

#include <string_view>
#include <utility>

#include "session/exchange.h"

namespace mf4410::session {

Mf4410Status GetSysProp(Session &session, const wire::SysPropDesc &row, wire::SysPropValue &value)
{
	Exchange get(session, row.get_command);
	// The decoded value is moved out only on the path where decoding succeeded.
	return RunAndDecode(get, row.decode, [&](wire::SysPropValue &decoded) {
		value = std::move(decoded);
		return session.status();
	});
}

Mf4410Status SetSysProp(Session &session, const wire::SysPropDesc &row, const wire::SysPropValue &value)
{
	Exchange set(session, row.set_command, [&](wire::Writer &out) { row.encode(out, value); });
	return set.run();
}

Mf4410Status ExecCommand(Session &session, const wire::SysPropDesc &row)
{
	for (const std::string_view step : row.steps) {
		Exchange exchange(session, step);
		// A failing step ends the command at once; the steps already run are not undone.
		if (const Mf4410Status status = exchange.run(); status != 0)
			return status;
	}
	// Every step gave 0, so this is the status the last exchange left.
	return session.status();
}

} // namespace mf4410::session
