#include "session/link.h"

#include <array>
#include <cerrno>
#include <new>

#include "wire/command_table.h"

namespace mf4410::session {

namespace {

constexpr std::string_view kTcpIp = "TCP/IP";

// Maps a failed read to its status; the stream is then out of step.
Mf4410Status ReceiveFailed(Session &session, const net::IoResult &result) noexcept
{
	session.link_out_of_step = true;
	switch (result.kind) {
	case net::IoResult::Kind::timed_out: return session.set_error(Status::timeout);
	case net::IoResult::Kind::closed: return session.set_error(Status::server_down);
	default: return session.set_os_error(Status::receive_failed, result.os_error);
	}
}

// Reads one whole frame: waits for its start until `start_deadline`, then
// gives the rest kReplyRestTimeout.
Mf4410Status ReceiveFrame(Session &session, const net::Deadline &start_deadline, std::vector<std::byte> &reply) noexcept
{
	if (net::IoResult waited = session.socket.wait_readable(start_deadline); !waited.ok()) {
		if (waited.kind == net::IoResult::Kind::timed_out) {
			session.link_out_of_step = true; // the crate may still answer
			return session.set_error(Status::timeout);
		}
		return ReceiveFailed(session, waited);
	}
	const net::Deadline rest_deadline = net::Deadline::after(kReplyRestTimeout);

	std::array<std::byte, 4> length_bytes{};
	std::size_t received = 0;
	if (net::IoResult got = session.socket.receive_exact(length_bytes, rest_deadline, received); !got.ok()) {
		return ReceiveFailed(session, got);
	}
	const std::uint32_t length =
	    std::to_integer<std::uint32_t>(length_bytes[0]) << 24 | std::to_integer<std::uint32_t>(length_bytes[1]) << 16 |
	    std::to_integer<std::uint32_t>(length_bytes[2]) << 8 | std::to_integer<std::uint32_t>(length_bytes[3]);
	if (length > kMaxReplyBytes) {
		session.link_out_of_step = true;
		return session.set_error(Status::no_memory);
	}
	try {
		reply.assign(length, std::byte{0});
	} catch (const std::bad_alloc &) {
		session.link_out_of_step = true;
		return session.set_error(Status::no_memory);
	}
	if (net::IoResult got = session.socket.receive_exact(reply, rest_deadline, received); !got.ok()) {
		reply.clear();
		return ReceiveFailed(session, got);
	}
	return session.set_error(Status::ok);
}

} // namespace

Mf4410Status OpenLink(Session &session, std::string_view connection_type, std::string_view address) noexcept
{
	if (connection_type != kTcpIp)
		return session.set_error(Status::link_type);
	session.connection_type = {};
	connection_type.copy(session.connection_type.data(), session.connection_type.size() - 1);

	const net::IoResult connected = net::Socket::connect(
	    address, MF4410_PORT, std::chrono::duration_cast<std::chrono::milliseconds>(kConnectTimeout), session.socket);
	if (!connected.ok())
		return session.set_os_error(Status::connect_failed, connected.os_error);
	session.link_out_of_step = false;
	return session.set_error(Status::ok);
}

void CloseLink(Session &session) noexcept
{
	session.socket.shutdown_and_close();
}

Mf4410Status Transact(Session &session, wire::Writer &request, std::vector<std::byte> &reply) noexcept
{
	const bool resynchronise = session.link_out_of_step;
	if (resynchronise)
		session.socket.discard_pending();

	const net::IoResult sent = session.socket.send_all(request.frame());
	request.wipe();
	if (!sent.ok())
		return session.set_os_error(Status::send_failed, sent.os_error);

	const net::Deadline start_deadline = net::Deadline::after(kReplyStartTimeout);
	for (;;) {
		if (const Mf4410Status status = ReceiveFrame(session, start_deadline, reply); status != 0)
			return status;
		if (!resynchronise ||
		    (session.command_in_use && wire::EchoMatches(*session.command_in_use, session.session_key, reply))) {
			session.link_out_of_step = false;
			return session.status();
		}
		// A late reply to an earlier request: drop it and wait for ours, but no
		// longer than the reply time-out, however fast stale frames arrive.
		if (start_deadline.expired()) {
			session.link_out_of_step = true;
			return session.set_error(Status::timeout);
		}
	}
}

} // namespace mf4410::session
