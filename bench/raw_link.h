// A plain TCP link to an emulated crate: frames go out and come back with no
// library in between.  The floor that the benchmarks compare against, and the
// way the seed maker records real replies.
#ifndef VOLTARYX_BENCH_RAW_LINK_H
#define VOLTARYX_BENCH_RAW_LINK_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "cratesim/emulator.hpp"

namespace raw {

using Bytes = std::vector<std::uint8_t>;

// A blocking socket with TCP_NODELAY set, as the library sets it.
class Link
{
public:
	explicit Link(const std::string &address) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
	{
		sockaddr_in peer{};
		peer.sin_family = AF_INET;
		peer.sin_port = htons(cratesim::kPort);
		const int one = 1;
		if (fd_ < 0 || ::inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1 ||
		    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0 ||
		    ::connect(fd_, reinterpret_cast<sockaddr *>(&peer), sizeof peer) != 0) {
			if (fd_ >= 0)
				::close(fd_);
			throw std::runtime_error("cannot connect to the emulator at " + address);
		}
	}
	~Link() { ::close(fd_); }
	Link(const Link &) = delete;
	Link &operator=(const Link &) = delete;

	// Sends one frame of `payload` and returns the payload of the reply frame.
	Bytes exchange(const Bytes &payload)
	{
		const Bytes frame = cratesim::frame(payload);
		if (::send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size()))
			throw std::runtime_error("send failed");
		const Bytes length = receive(4);
		return receive((std::uint32_t{length[0]} << 24) | (std::uint32_t{length[1]} << 16) |
		               (std::uint32_t{length[2]} << 8) | length[3]);
	}

private:
	Bytes receive(std::size_t n)
	{
		Bytes out(n);
		for (std::size_t got = 0; got < n;) {
			const ssize_t r = ::recv(fd_, out.data() + got, n - got, 0);
			if (r <= 0)
				throw std::runtime_error("receive failed");
			got += static_cast<std::size_t>(r);
		}
		return out;
	}

	int fd_;
};

inline Bytes Text(const std::string &s)
{
	return Bytes(s.begin(), s.end());
}

// Fields joined by ":".
inline Bytes Join(std::initializer_list<Bytes> fields)
{
	Bytes out;
	bool first = true;
	for (const Bytes &field : fields) {
		if (!first)
			out.push_back(':');
		first = false;
		out.insert(out.end(), field.begin(), field.end());
	}
	return out;
}

// The LOGIN reply of `credentials`; the session key is its last 4 bytes
// ("LOGIN:", status, ":", message, ":", key).
inline Bytes LogIn(Link &link, const cratesim::Credentials &credentials)
{
	return link.exchange(Join({Text("LOGIN"), Text(credentials.user), Text(credentials.password)}));
}

inline Bytes SessionKey(const Bytes &login_reply)
{
	if (login_reply.size() < 4)
		throw std::runtime_error("LOGIN reply too short for a key");
	return Bytes(login_reply.end() - 4, login_reply.end());
}

} // namespace raw

#endif // VOLTARYX_BENCH_RAW_LINK_H
