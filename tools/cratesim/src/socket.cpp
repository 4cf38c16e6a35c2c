/*
 * Wraps POSIX TCP calls for the emulator: Fd owns one descriptor and closes it on destruction or
 * move-assignment, and StopSignal is an eventfd that every blocking wait polls next to its socket.
 * Raising the stop wakes accept_connection, read_exact and wait_unless_stopped. Nothing here reads
 * the eventfd back, so once raised it stays readable and every later wait also reports stopping.
 * write_all does not watch the stop signal and relies on send returning.
 */
#include "socket.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace cratesim::net {

// The self-check matters: without it, moving an Fd into itself would close the descriptor and then
// keep the closed number.
Fd &Fd::operator=(Fd &&other) noexcept
{
	if (this != &other) {
		if (fd_ >= 0)
			::close(fd_);
		fd_ = other.release();
	}
	return *this;
}

Fd::~Fd()
{
	if (fd_ >= 0)
		::close(fd_);
}

// Leaves -1 behind, so the destructor will not close a descriptor whose ownership has passed to
// the caller.
int Fd::release()
{
	const int fd = fd_;
	fd_ = -1;
	return fd;
}

// The counter starts at zero, so the descriptor stays unreadable until raise() is called.
StopSignal::StopSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
	if (!fd_.valid())
		throw std::system_error(errno, std::generic_category(), "eventfd");
}

// Adds one to the eventfd counter. Any non-zero counter makes the descriptor readable for every
// poll at once. The write result is discarded.
void StopSignal::raise()
{
	const std::uint64_t one = 1;
	[[maybe_unused]] const auto written = ::write(fd_.get(), &one, sizeof one);
}

bool is_ipv4(const std::string &text)
{
	in_addr parsed{};
	return inet_pton(AF_INET, text.c_str(), &parsed) == 1;
}

bool is_loopback(const std::string &address)
{
	in_addr parsed{};
	if (inet_pton(AF_INET, address.c_str(), &parsed) != 1)
		return false;
	return (ntohl(parsed.s_addr) >> 24) == 127;
}

Fd listen_on(const std::string &address, std::uint16_t port)
{
	sockaddr_in where{};
	where.sin_family = AF_INET;
	where.sin_port = htons(port);
	if (inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1)
		throw std::system_error(EINVAL, std::generic_category(), "bad address " + address);
	Fd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
	if (!socket.valid())
		throw std::system_error(errno, std::generic_category(), "socket");
	// A failing SO_REUSEADDR is not checked; bind reports any conflict that follows.
	const int on = 1;
	::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
	if (::bind(socket.get(), reinterpret_cast<const sockaddr *>(&where), sizeof where) != 0)
		throw std::system_error(errno, std::generic_category(), "bind " + address);
	if (::listen(socket.get(), SOMAXCONN) != 0)
		throw std::system_error(errno, std::generic_category(), "listen " + address);
	return socket;
}

namespace {

// Waits until `fd` is readable (true) or the stop signal is raised (false).
bool wait_readable(int fd, const StopSignal &stop)
{
	// The stop descriptor is checked before the socket, so a raised stop wins even when data is
	// also waiting. A poll error other than EINTR is treated as stopping. Any revents, including
	// POLLHUP or POLLERR, counts as readable, so the recv that follows finds the error.
	pollfd fds[2] = {{fd, POLLIN, 0}, {stop.fd(), POLLIN, 0}};
	for (;;) {
		const int ready = ::poll(fds, 2, -1);
		if (ready < 0 && errno == EINTR)
			continue;
		if (ready < 0)
			return false;
		if (fds[1].revents != 0)
			return false;
		if (fds[0].revents != 0)
			return true;
	}
}

} // namespace

Fd accept_connection(const Fd &listener, const StopSignal &stop, std::string &peer)
{
	while (wait_readable(listener.get(), stop)) {
		sockaddr_in from{};
		socklen_t length = sizeof from;
		// A failed accept goes back to waiting rather than ending the loop.
		Fd client(::accept4(listener.get(), reinterpret_cast<sockaddr *>(&from), &length, SOCK_CLOEXEC));
		if (!client.valid())
			continue; // the client gave up before we took it
		const int on = 1;
		::setsockopt(client.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
		char text[INET_ADDRSTRLEN] = {};
		inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
		peer = text;
		return client;
	}
	return Fd{};
}

ReadResult read_exact(const Fd &socket, const StopSignal &stop, std::span<std::uint8_t> buffer)
{
	std::size_t done = 0;
	while (done < buffer.size()) {
		if (!wait_readable(socket.get(), stop))
			return ReadResult::stopped;
		// recv returning 0 means the peer closed. Any error other than EINTR or EAGAIN is reported
		// as closed too. A short read keeps looping until the buffer is full.
		const ssize_t got = ::recv(socket.get(), buffer.data() + done, buffer.size() - done, 0);
		if (got < 0 && (errno == EINTR || errno == EAGAIN))
			continue;
		if (got <= 0)
			return ReadResult::closed;
		done += static_cast<std::size_t>(got);
	}
	return ReadResult::ok;
}

bool write_all(const Fd &socket, std::span<const std::uint8_t> bytes)
{
	std::size_t done = 0;
	while (done < bytes.size()) {
		// MSG_NOSIGNAL makes a closed peer return an EPIPE error instead of raising SIGPIPE in the
		// process.
		const ssize_t sent = ::send(socket.get(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
		if (sent < 0 && errno == EINTR)
			continue;
		if (sent <= 0)
			return false;
		done += static_cast<std::size_t>(sent);
	}
	return true;
}

bool wait_unless_stopped(const StopSignal &stop, std::chrono::milliseconds duration)
{
	const auto deadline = std::chrono::steady_clock::now() + duration;
	for (;;) {
		// Rounding up keeps a remaining 0.4 ms from becoming a 0 ms poll that would spin. A
		// timeout or an interrupted poll loops back and checks the deadline again.
		const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
		if (left.count() <= 0)
			return true;
		pollfd fds[1] = {{stop.fd(), POLLIN, 0}};
		const int ready = ::poll(fds, 1, static_cast<int>(left.count()));
		if (ready > 0)
			return false;
	}
}

} // namespace cratesim::net
