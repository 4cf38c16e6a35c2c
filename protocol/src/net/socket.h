// The TCP socket of one session: connect with a time limit, exact send and receive.
#ifndef MF4410_PROTOCOL_SRC_NET_SOCKET_H
#define MF4410_PROTOCOL_SRC_NET_SOCKET_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "net/deadline.h"

namespace mf4410::net {

// Outcome of one socket operation; `os_error` is the errno value for `failed`
// (ETIMEDOUT for a connect that ran out of time).
struct IoResult {
	enum class Kind { ok, timed_out, closed, failed };
	Kind kind = Kind::ok;
	int os_error = 0;

	bool ok() const noexcept { return kind == Kind::ok; }
	static IoResult success() noexcept { return {}; }
};

// A move-only IPv4 stream socket, closed by its destructor.  Created
// close-on-exec, with address reuse and TCP_NODELAY; blocking once connected.
// Every wait goes through poll() with the time left of one monotonic deadline,
// resumed after EINTR; sends never raise SIGPIPE.
class Socket
{
public:
	Socket() noexcept = default;
	~Socket() { close(); }
	Socket(Socket &&other) noexcept;
	Socket &operator=(Socket &&other) noexcept;
	Socket(const Socket &) = delete;
	Socket &operator=(const Socket &) = delete;

	// Connects to `address` (dotted decimal IPv4 text; anything else fails with
	// EINVAL) on `port`, waiting at most `timeout` for the connection.
	static IoResult connect(std::string_view address, std::uint16_t port, std::chrono::milliseconds timeout,
	                        Socket &connected) noexcept;

	bool is_open() const noexcept { return fd_ >= 0; }

	// Sends all of `bytes`.
	IoResult send_all(std::span<const std::byte> bytes) noexcept;
	// Waits until a byte can be read (or the peer closed), at most until `deadline`.
	IoResult wait_readable(const Deadline &deadline) noexcept;
	// Reads exactly bytes.size() bytes, waiting at most until `deadline`.
	// `received` tells how many arrived, also on failure.
	IoResult receive_exact(std::span<std::byte> bytes, const Deadline &deadline, std::size_t &received) noexcept;
	// Reads and drops whatever has already arrived, without waiting.
	void discard_pending() noexcept;
	// Shuts the connection down in both directions and closes the socket.
	void shutdown_and_close() noexcept;

private:
	explicit Socket(int fd) noexcept : fd_(fd) {}
	void close() noexcept;

	int fd_ = -1;
};

} // namespace mf4410::net

#endif // MF4410_PROTOCOL_SRC_NET_SOCKET_H
