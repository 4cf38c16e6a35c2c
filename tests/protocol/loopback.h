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

#include <string>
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

} // namespace mf4410::test

#endif // MF4410_TESTS_PROTOCOL_LOOPBACK_H
