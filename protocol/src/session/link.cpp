#include "session/link.h"

#include <array>
#include <cerrno>
#include <new>

#include "wire/command_table.h"
#include "wire/reader.h"

namespace mf4410::session {

namespace {

constexpr std::string_view kTcpIp = "TCP/IP";
constexpr std::size_t kLengthBytes = 4;

// Where one attempt at a reply left the link.
struct Outcome {
	Mf4410Status status = 0;
	bool in_step = false; // the stream stands at the start of a frame and no reply is owed
	bool framed = false;  // the stream stands at the start of a frame
};

// Maps a failed read to its status; the stream is then out of step.
Outcome ReceiveFailed(Session &session, const net::IoResult &result) noexcept
{
	switch (result.kind) {
	case net::IoResult::Kind::timed_out: return {session.set_error(Status::timeout), false};
	case net::IoResult::Kind::closed: return {session.set_error(Status::server_down), false};
	default: return {session.set_os_error(Status::receive_failed, result.os_error), false};
	}
}

// Reads more of a reply into the session's buffer until `total` bytes are
// pending, at most until `deadline`.  Each read takes whatever has arrived, so
// a whole reply usually takes one.
net::IoResult ReceiveUntil(net::Stream &stream, net::ReceiveBuffer &buffer, std::size_t total,
                           const net::Deadline &deadline)
{
	while (buffer.pending().size() < total) {
		std::size_t got = 0;
		if (net::IoResult read = stream.receive(buffer.room(total), deadline, got); !read.ok())
			return read;
		buffer.commit(got);
	}
	return net::IoResult::success();
}

// Reads one whole frame: waits for its start until `start_deadline` (unless
// it has begun to arrive already), then gives the rest the reply-rest time-out.
Outcome ReceiveFrame(Session &session, net::Stream &stream, const net::Deadline &start_deadline,
                     std::vector<std::byte> &reply) noexcept
{
	net::ReceiveBuffer &buffer = session.received;
	try {
		if (buffer.pending().empty()) {
			if (net::IoResult got = ReceiveUntil(stream, buffer, 1, start_deadline); !got.ok())
				return ReceiveFailed(session, got);
		}
		const net::Deadline rest_deadline = net::Deadline::after(Timeouts().reply_rest);
		if (net::IoResult got = ReceiveUntil(stream, buffer, kLengthBytes, rest_deadline); !got.ok())
			return ReceiveFailed(session, got);
		const std::uint32_t length = wire::Reader(buffer.pending()).u32();
		if (length > kMaxReplyBytes)
			return {session.set_error(Status::no_memory), false};
		const std::size_t frame_bytes = kLengthBytes + length;
		if (net::IoResult got = ReceiveUntil(stream, buffer, frame_bytes, rest_deadline); !got.ok()) {
			reply.clear();
			return ReceiveFailed(session, got);
		}
		const std::span<const std::byte> payload = buffer.pending().subspan(kLengthBytes, length);
		// The reply's room is kept from one exchange to the next, as the
		// receive buffer's is, up to the same size.
		if (reply.capacity() > net::ReceiveBuffer::kKeptBytes && length <= net::ReceiveBuffer::kKeptBytes)
			std::vector<std::byte>().swap(reply);
		reply.assign(payload.begin(), payload.end());
		buffer.consume(frame_bytes);
	} catch (const std::bad_alloc &) {
		return {session.set_error(Status::no_memory), false};
	}
	return {session.set_error(Status::ok), true};
}

// Transact without the bookkeeping of the link's state.
Outcome RunExchange(Session &session, net::Stream &stream, wire::Writer &request,
                    std::vector<std::byte> &reply) noexcept
{
	const bool resynchronise = session.link_out_of_step;
	if (resynchronise && !session.link_framed) {
		session.received.clear();
		stream.discard_pending();
	}

	const net::IoResult sent = stream.send_all(request.frame(), net::Deadline::after(Timeouts().send));
	request.wipe();
	if (!sent.ok()) // part of the frame may have gone out
		return {session.set_os_error(Status::send_failed, sent.os_error), false};

	const net::Deadline start_deadline = net::Deadline::after(Timeouts().reply_start);
	for (;;) {
		if (const Outcome got = ReceiveFrame(session, stream, start_deadline, reply); got.status != 0)
			return got;
		switch (session.command_in_use ? wire::MatchEcho(*session.command_in_use, session.session_key, reply)
		                               : wire::EchoMatch::reply) {
		case wire::EchoMatch::reply: return {session.status(), true};
		case wire::EchoMatch::cut_short:
			// In step nothing but our reply is owed, so this is it, cut short.
			// Out of step it may be what is left of anything: dropped.
			if (!resynchronise)
				return {MalformedReply(session), false, true};
			break;
		case wire::EchoMatch::foreign: break; // a reply to another request or session
		}
		// Not our reply: drop it and wait for ours, but no longer than the
		// reply time-out, however fast such frames arrive.
		if (start_deadline.expired())
			return {session.set_error(Status::timeout), false};
	}
}

} // namespace

LinkTimeouts &Timeouts() noexcept
{
	static LinkTimeouts timeouts;
	return timeouts;
}

Mf4410Status OpenLink(Session &session, std::string_view connection_type, std::string_view address) noexcept
{
	if (connection_type != kTcpIp)
		return session.set_error(Status::link_type);
	session.connection_type = {};
	connection_type.copy(session.connection_type.data(), session.connection_type.size() - 1);

	const net::IoResult connected = net::Socket::connect(address, MF4410_PORT, Timeouts().connect, session.socket);
	if (!connected.ok())
		return session.set_os_error(Status::connect_failed, connected.os_error);
	return session.set_error(Status::ok);
}

void CloseLink(Session &session) noexcept
{
	session.socket.shutdown_and_close();
}

Mf4410Status MalformedReply(Session &session) noexcept
{
	session.link_out_of_step = true;
	return session.set_error(ToC(Status::receive_failed), kTextMalformedReply);
}

Mf4410Status Transact(Session &session, wire::Writer &request, std::vector<std::byte> &reply) noexcept
{
	return Transact(session, session.socket, request, reply);
}

Mf4410Status Transact(Session &session, net::Stream &stream, wire::Writer &request,
                      std::vector<std::byte> &reply) noexcept
{
	const Outcome outcome = RunExchange(session, stream, request, reply);
	session.link_out_of_step = !outcome.in_step;
	session.link_framed = outcome.in_step || outcome.framed;
	return outcome.status;
}

} // namespace mf4410::session
