// One whole request/reply exchange of a session: the helper every export uses.
#ifndef MF4410_PROTOCOL_SRC_SESSION_EXCHANGE_H
#define MF4410_PROTOCOL_SRC_SESSION_EXCHANGE_H

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "session/session.h"
#include "wire/command_table.h"
#include "wire/reader.h"
#include "wire/writer.h"

namespace mf4410::session {

// Makes one exchange in the fixed order: find the command row, store it in
// the session as the command in use, build the header and the argument fields
// behind it, send and receive (Transact), parse the reply header into the
// session (status, message, data offset), and hand back a bounded Reader over
// the data part.
//
//   Exchange get(session, wire::CommandRow("GETCHPARAM"), [&](wire::Writer &out) {
//       out.u16(slot).separator().text(name).separator().u16(n).separator();
//       for (...) out.u16(channel);
//   });
//   if (const Mf4410Status status = get.run(); status != 0) return status;
//   wire::Reader data = get.data();
//   ... read n values with data.u32() into a local array ...
//   if (!data.ok()) return get.malformed();
//   ... copy the values out ...
//   return session.status();
//
// The reply is read into the session's reply buffer and stays there until the
// session's next exchange, so the exchanges of a session follow one another
// (as they must on its one link).  The constructors throw std::bad_alloc (the
// export's guard turns it into 9), and those that take the command's name as
// text std::logic_error for a name that is not in the command table.
class Exchange
{
public:
	// A command that sends no argument fields.
	Exchange(Session &session, const wire::CommandDesc &command)
	    : Exchange(session, command, [](wire::Writer &) noexcept {})
	{}

	// `write_arguments(wire::Writer &)` appends the argument fields behind the
	// header.  It runs twice, once to size the request and once to write it
	// (wire::BuildRequest), so it writes the same both times.
	template <class WriteArguments>
	Exchange(Session &session, const wire::CommandDesc &command, WriteArguments &&write_arguments)
	    : session_(session), command_(command), reply_(session.reply),
	      request_(wire::BuildRequest(command_, session.session_key, write_arguments))
	{
		session_.command_in_use = &command_;
	}

	// The same for a command named at run time (the rows of a table): the
	// name is looked up in the command table.
	Exchange(Session &session, std::string_view command) : Exchange(session, Row(command)) {}
	template <class WriteArguments>
	Exchange(Session &session, std::string_view command, WriteArguments &&write_arguments)
	    : Exchange(session, Row(command), std::forward<WriteArguments>(write_arguments))
	{}

	// Sends the request and reads and parses the reply.  Returns the session's
	// status: 0 when the crate answered with status 0 (data() is then valid),
	// a transport code (2, 3, 4, 5, 9), 3 "Malformed reply from server" for a
	// reply shorter than its echo and status, or the crate's own status with its
	// message.  Frames that are not the reply to this request are dropped
	// (Transact).  The request buffer is wiped once sent.
	Mf4410Status run() noexcept;

	// A reader over the data part of the reply (empty before a successful run()).
	wire::Reader data() const noexcept { return wire::Reader(data_bytes()); }
	std::span<const std::byte> data_bytes() const noexcept;

	// Sets 3 "Malformed reply from server" and returns it: for a data part that
	// is too short or inconsistent for its decoding.  The session stays usable;
	// its link is out of step until the next exchange has found its reply.
	Mf4410Status malformed() noexcept;

	// The whole reply payload (for tests and diagnostics), until the session's
	// next exchange.
	const std::vector<std::byte> &reply() const noexcept { return reply_; }

private:
	// The command's row; throws std::logic_error when there is none.
	static const wire::CommandDesc &Row(std::string_view command);

	Session &session_;
	const wire::CommandDesc &command_;
	std::vector<std::byte> &reply_; // the session's
	wire::Writer request_;
	std::size_t data_offset_ = 0;
	bool answered_ = false;
};

// Runs `exchange` and decodes its data part with `decode` (data bytes to an
// optional value); 3 "Malformed reply from server" when it gives nothing.
// `use` gets what was decoded while the reply it may point into is still
// there, and gives the status of the call.
template <class Decode, class Use>
Mf4410Status RunAndDecode(Exchange &exchange, Decode decode, Use use)
{
	if (const Mf4410Status status = exchange.run(); status != 0)
		return status;
	auto decoded = decode(exchange.data_bytes());
	if (!decoded)
		return exchange.malformed();
	return use(*decoded);
}

} // namespace mf4410::session

#endif // MF4410_PROTOCOL_SRC_SESSION_EXCHANGE_H
