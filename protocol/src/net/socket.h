// The TCP socket of one session: connect with a time limit, exact send and receive.
#ifndef MF4410_PROTOCOL_SRC_NET_SOCKET_H
#define MF4410_PROTOCOL_SRC_NET_SOCKET_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "net/deadline.h"
#include "net/stream.h"

namespace mf4410::net {

// A move-only IPv4 stream socket, closed by its destructor.  Created
// close-on-exec, with address reuse and TCP_NODELAY; blocking once connected.
// A receive is one blocking recv() under a receive time-out (SO_RCVTIMEO)
// within the time left of its deadline, set only when that changes; the other
// waits go through poll() with the time left.  All resume after EINTR with the time
// left; sends never raise SIGPIPE.
class Socket final : public Stream
{
public:
	Socket() noexcept = default;
	~Socket() override { close(); }
	Socket(Socket &&other) noexcept;
	Socket &operator=(Socket &&other) noexcept;
	Socket(const Socket &) = delete;
	Socket &operator=(const Socket &) = delete;

	// Connects to `address` (dotted decimal IPv4 text; anything else fails with
	// EINVAL) on `port`, waiting at most `timeout` for the connection.
	static IoResult connect(std::string_view address, std::uint16_t port, std::chrono::milliseconds timeout,
	                        Socket &connected) noexcept;

	bool is_open() const noexcept { return fd_ >= 0; }

	// A closed socket sends nothing and fails with ENOTCONN.
	IoResult send_all(std::span<const std::byte> bytes, const Deadline &deadline) noexcept override;
	IoResult receive(std::span<std::byte> into, const Deadline &deadline, std::size_t &received) noexcept override;
	void discard_pending() noexcept override;
	// Shuts the connection down in both directions and closes the socket.
	void shutdown_and_close() noexcept;

private:
	explicit Socket(int fd) noexcept : fd_(fd) {}
	void close() noexcept;
	// Sets the receive time-out to `timeout` (above 0) unless it is that already.
	bool set_receive_timeout(std::chrono::milliseconds timeout) noexcept;

	int fd_ = -1;
	// The receive time-out in force; 0 while none is set (the socket's own 0
	// would mean "wait for ever").
	std::chrono::milliseconds receive_timeout_{0};
};

} // namespace mf4410::net

#endif // MF4410_PROTOCOL_SRC_NET_SOCKET_H
