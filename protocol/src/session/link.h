// The session's link to its crate: open, close, and one framed exchange.
#ifndef MF4410_PROTOCOL_SRC_SESSION_LINK_H
#define MF4410_PROTOCOL_SRC_SESSION_LINK_H

#include <chrono>
#include <cstddef>
#include <string_view>
#include <vector>

#include "net/stream.h"
#include "session/session.h"
#include "wire/writer.h"

namespace mf4410::session {

inline constexpr std::chrono::seconds kConnectTimeout{MF4410_CONNECT_TIMEOUT_S};
// Until the first byte of a reply.
inline constexpr std::chrono::seconds kReplyStartTimeout{MF4410_REPLY_TIMEOUT_S};
// From the first byte of a reply until its last: a crate that stalls inside a
// reply is given up after this, with status 4, and the link is out of step.
inline constexpr std::chrono::seconds kReplyRestTimeout{MF4410_REPLY_TIMEOUT_S};
// A request waits for room in the socket at most as long as for its reply.
inline constexpr std::chrono::seconds kSendTimeout{MF4410_REPLY_TIMEOUT_S};
inline constexpr std::size_t kMaxReplyBytes = MF4410_MAX_REPLY_BYTES;

// The time limits of every link of this copy of the library.
struct LinkTimeouts {
	std::chrono::milliseconds connect{kConnectTimeout};
	std::chrono::milliseconds send{kSendTimeout};
	std::chrono::milliseconds reply_start{kReplyStartTimeout};
	std::chrono::milliseconds reply_rest{kReplyRestTimeout};
};

// The limits in force, for reading and for changing.  Only tests that link the
// library's internals change them, to wait out a time-out in a fraction of a
// second; nothing the shared object exports reaches them, so it keeps the
// limits above.
LinkTimeouts &Timeouts() noexcept;

// Connects a new session to `address` on port 2527 (connection type "TCP/IP"
// only).  Returns 0 with "ok", 8, or 1 with the operating system's error
// (ETIMEDOUT after 5 s without a connection; EINVAL for an address that is not
// dotted decimal IPv4).
Mf4410Status OpenLink(Session &session, std::string_view connection_type, std::string_view address) noexcept;

// Shuts the link down in both directions and closes it.
void CloseLink(Session &session) noexcept;

// Sends the frame of `request`, wipes the request buffer, and reads one
// reply frame into `reply`.  Returns 0 with "ok", or 2, 3, 4, 5 or 9 with its
// text (2 with the text of ETIMEDOUT when the crate takes no bytes for 20 s;
// 9 also for a reply longer than kMaxReplyBytes).
//
// Only the reply to this request is taken: a frame whose bytes differ from
// the echo the request expects (wire::MatchEcho: another command's name,
// another session's key) is dropped, and reading goes on until the reply
// comes or the reply time-out has passed (4).  A frame that holds only the
// first bytes of the echo is the reply cut short: 3 "Malformed reply from
// server".  While the link is out of step, drops such short frames too, as
// what is left of an earlier reply, and first drops what has arrived when the
// stream may stand inside a frame.
//
// Sets the session's link_out_of_step whenever a reply may still be owed or
// the crate sent a malformed reply, and clears link_framed whenever the stream
// may no longer stand at the start of a frame; a reply taken whole clears the
// one and sets the other.
//
// One request costs one send, and a reply that has arrived whole one
// blocking read under the time left of its deadline (net::Socket::receive).
Mf4410Status Transact(Session &session, wire::Writer &request, std::vector<std::byte> &reply) noexcept;
// The same over `stream` in place of the session's socket (for the fuzz targets).
Mf4410Status Transact(Session &session, net::Stream &stream, wire::Writer &request,
                      std::vector<std::byte> &reply) noexcept;

// Sets 3 "Malformed reply from server" and returns it, for a reply too short
// for its header or its data: the link is then out of step, so that the next
// exchange drops whatever else the crate sent with it.
Mf4410Status MalformedReply(Session &session) noexcept;

} // namespace mf4410::session

#endif // MF4410_PROTOCOL_SRC_SESSION_LINK_H
