// Loopback peers that are not crates, on 127.0.2.0/24 only.  The crate
// emulator takes the first free address from 127.0.2.1 upwards; these take
// the first free one from 127.0.2.250 downwards, so that they meet neither
// the emulators nor a run of this suite in another build.
#ifndef MF4410_TESTS_PROTOCOL_LOOPBACK_H
#define MF4410_TESTS_PROTOCOL_LOOPBACK_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace mf4410::test {

// A socket bound to port 2527 of the highest free address of 127.0.2.200 to
// 127.0.2.250; address() is empty when none was free.
class BoundPort
{
public:
	BoundPort()
	{
		for (int host = 250; host >= 200; --host) {
			const std::string candidate = "127.0.2." + std::to_string(host);
			sockaddr_in at{};
			at.sin_family = AF_INET;
			at.sin_port = htons(2527);
			inet_pton(AF_INET, candidate.c_str(), &at.sin_addr);
			const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
			if (::bind(fd, reinterpret_cast<sockaddr *>(&at), sizeof at) == 0) {
				fd_ = fd;
				at_ = at;
				address_ = candidate;
				return;
			}
			::close(fd);
		}
	}
	~BoundPort()
	{
		if (fd_ >= 0)
			::close(fd_);
	}
	BoundPort(const BoundPort &) = delete;
	BoundPort &operator=(const BoundPort &) = delete;

	const std::string &address() const { return address_; }

protected:
	int fd_ = -1;
	sockaddr_in at_{};
	std::string address_;
};

// Bound but not listening: every connection is refused.
class RefusingPort : public BoundPort
{};

// A listener on port 2527 that never accepts and whose backlog is full, so a
// further connect is never answered: how a crate that does not take the
// connection looks.
class FullBacklogListener : public BoundPort
{
public:
	FullBacklogListener()
	{
		if (fd_ < 0 || ::listen(fd_, 0) != 0)
			return;
		// Fill the queue until a connect stays pending; bounded in count and time.
		for (int i = 0; i < 8; ++i) {
			const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
			clients_.push_back(client);
			::connect(client, reinterpret_cast<sockaddr *>(&at_), sizeof at_);
			pollfd entry{client, POLLOUT, 0};
			if (::poll(&entry, 1, 200) == 0) {
				full_ = true;
				return;
			}
		}
	}
	~FullBacklogListener()
	{
		for (int client : clients_)
			::close(client);
	}

	bool full() const { return full_; }

private:
	std::vector<int> clients_;
	bool full_ = false;
};

// A peer that takes one connection and then does only what the test tells
// it: write bytes (all at once or one at a time with gaps), or nothing at
// all, never reading what it is sent.  Its receive buffer is made as small as
// the system allows, so that a client's sends soon find no room.
class ScriptedPeer : public BoundPort
{
public:
	ScriptedPeer()
	{
		const int smallest = 1; // the kernel rounds it up to its minimum
		if (fd_ < 0 || ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest) != 0 ||
		    ::listen(fd_, 1) != 0)
			address_.clear();
	}
	~ScriptedPeer()
	{
		if (peer_ >= 0)
			::close(peer_);
	}

	// Takes the connection a client has made; false when none is waiting (1 s).
	bool accept()
	{
		pollfd entry{fd_, POLLIN, 0};
		if (::poll(&entry, 1, 1000) != 1)
			return false;
		peer_ = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
		return peer_ >= 0;
	}

	// Writes `bytes`, one at a time with `gap` between them when `gap` is not 0.
	bool write(std::span<const std::byte> bytes, std::chrono::milliseconds gap = std::chrono::milliseconds(0))
	{
		const std::size_t step = gap.count() > 0 ? 1 : bytes.size();
		while (!bytes.empty()) {
			const ssize_t sent = ::send(peer_, bytes.data(), std::min(step, bytes.size()), MSG_NOSIGNAL);
			if (sent <= 0)
				return false;
			bytes = bytes.subspan(static_cast<std::size_t>(sent));
			if (gap.count() > 0)
				std::this_thread::sleep_for(gap);
		}
		return true;
	}

private:
	int peer_ = -1;
};

} // namespace mf4410::test

#endif // MF4410_TESTS_PROTOCOL_LOOPBACK_H
