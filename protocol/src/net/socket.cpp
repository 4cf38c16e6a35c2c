#include "net/socket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace mf4410::net {

namespace {

IoResult Failed(int os_error) noexcept
{
	return {IoResult::Kind::failed, os_error};
}
IoResult LastError() noexcept
{
	return Failed(errno);
}

// Polls `fd` for `events` until `deadline`, resuming after EINTR with the time left.
IoResult PollUntil(int fd, short events, const Deadline &deadline) noexcept
{
	for (;;) {
		pollfd entry{fd, events, 0};
		const int ready = ::poll(&entry, 1, deadline.poll_timeout_ms());
		if (ready > 0)
			return IoResult::success();
		if (ready == 0)
			return {IoResult::Kind::timed_out, ETIMEDOUT};
		if (errno != EINTR)
			return LastError();
	}
}

bool SetBlocking(int fd, bool blocking) noexcept
{
	const int flags = ::fcntl(fd, F_GETFL);
	if (flags < 0)
		return false;
	return ::fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

} // namespace

Socket::Socket(Socket &&other) noexcept : fd_(other.fd_), receive_timeout_(other.receive_timeout_)
{
	other.fd_ = -1;
	other.receive_timeout_ = {};
}

Socket &Socket::operator=(Socket &&other) noexcept
{
	if (this != &other) {
		close();
		fd_ = other.fd_;
		receive_timeout_ = other.receive_timeout_;
		other.fd_ = -1;
		other.receive_timeout_ = {};
	}
	return *this;
}

void Socket::close() noexcept
{
	if (fd_ >= 0) {
		::close(fd_); // not retried after EINTR: on Linux the descriptor is gone either way
		fd_ = -1;
		receive_timeout_ = {};
	}
}

void Socket::shutdown_and_close() noexcept
{
	if (fd_ >= 0)
		::shutdown(fd_, SHUT_RDWR);
	close();
}

IoResult Socket::connect(std::string_view address, std::uint16_t port, std::chrono::milliseconds timeout,
                         Socket &connected) noexcept
{
	const Deadline deadline = Deadline::after(timeout);
	sockaddr_in peer{};
	peer.sin_family = AF_INET;
	peer.sin_port = htons(port);
	char text[INET_ADDRSTRLEN] = {}; // "255.255.255.255" and its NUL
	if (address.size() >= sizeof text)
		return Failed(EINVAL);
	address.copy(text, address.size());
	if (::inet_pton(AF_INET, text, &peer.sin_addr) != 1)
		return Failed(EINVAL);

	Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
	if (!socket.is_open())
		return LastError();
	const int on = 1;
	if (::setsockopt(socket.fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
		return LastError();

	if (::connect(socket.fd_, reinterpret_cast<const sockaddr *>(&peer), sizeof peer) != 0) {
		// EINTR: the connection goes on in the background, just like EINPROGRESS.
		if (errno != EINPROGRESS && errno != EINTR)
			return LastError();
		if (IoResult waited = PollUntil(socket.fd_, POLLOUT, deadline); !waited.ok())
			return waited;
		int error = 0;
		socklen_t length = sizeof error;
		if (::getsockopt(socket.fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
			return LastError();
		if (error != 0)
			return Failed(error);
	}
	if (!SetBlocking(socket.fd_, true))
		return LastError();
	// Requests are small and each waits for its reply: send them at once.
	::setsockopt(socket.fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
	connected = std::move(socket);
	return IoResult::success();
}

IoResult Socket::send_all(std::span<const std::byte> bytes, const Deadline &deadline) noexcept
{
	if (!is_open())
		return Failed(ENOTCONN);
	while (!bytes.empty()) {
		// Without waiting: a peer that stops reading fills the buffers, and
		// then only poll() can bound the wait for room.
		const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
		if (sent >= 0) {
			bytes = bytes.subspan(static_cast<std::size_t>(sent));
			continue;
		}
		if (errno == EINTR)
			continue;
		if (errno != EAGAIN && errno != EWOULDBLOCK)
			return LastError();
		if (IoResult waited = PollUntil(fd_, POLLOUT, deadline); !waited.ok())
			return waited.kind == IoResult::Kind::timed_out ? Failed(ETIMEDOUT) : waited;
	}
	return IoResult::success();
}

bool Socket::set_receive_timeout(std::chrono::milliseconds timeout) noexcept
{
	if (timeout == receive_timeout_)
		return true;
	const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
	const timeval value{static_cast<time_t>(seconds.count()),
	                    static_cast<suseconds_t>((timeout - seconds).count() * 1000)};
	if (::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value) != 0)
		return false;
	receive_timeout_ = timeout;
	return true;
}

IoResult Socket::receive(std::span<std::byte> into, const Deadline &deadline, std::size_t &received) noexcept
{
	received = 0;
	if (into.empty())
		return Failed(EINVAL); // recv() would return 0, which means "closed"
	for (;;) {
		// No read may last beyond the deadline, and once it has passed only
		// what has already arrived is read.  The kernel's timer of a receive
		// time-out fires up to an eighth late (its wheel rounds long time-outs
		// up), so a wait takes seven eighths of the time left, and one that
		// ends early is followed by a shorter one.
		const std::chrono::milliseconds left = deadline.left_ms();
		if (left.count() > 0 && !set_receive_timeout(std::max(left - left / 8, std::chrono::milliseconds(1))))
			return LastError();
		const ssize_t got = ::recv(fd_, into.data(), into.size(), left.count() > 0 ? 0 : MSG_DONTWAIT);
		if (got > 0) {
			received = static_cast<std::size_t>(got);
			return IoResult::success();
		}
		if (got == 0)
			return {IoResult::Kind::closed, 0};
		if (errno == EINTR)
			continue;
		if (errno != EAGAIN && errno != EWOULDBLOCK)
			return LastError();
		if (left.count() == 0 || deadline.expired())
			return {IoResult::Kind::timed_out, ETIMEDOUT};
		// The time-out ran out before the deadline: wait for the rest.
	}
}

void Socket::discard_pending() noexcept
{
	// Bounded, so that a peer that never stops sending cannot keep us here.
	constexpr int kMaxReads = 4096;
	std::byte sink[4096];
	for (int reads = 0; reads < kMaxReads; ++reads) {
		const ssize_t got = ::recv(fd_, sink, sizeof sink, MSG_DONTWAIT);
		if (got > 0)
			continue;
		if (got < 0 && errno == EINTR)
			continue;
		return; // nothing more (EAGAIN), the peer closed, or an error the next exchange reports
	}
}

} // namespace mf4410::net
