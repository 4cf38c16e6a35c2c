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
#include <span>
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

	// Sends one frame of `payload` and returns the payload of the reply frame,
	// valid until the next exchange.  The fewest system calls that can do
	// that: one send of the whole frame, and one blocking recv that takes the
	// whole reply frame once its first bytes have arrived (the crate sends a
	// frame in one piece); a reply that comes in pieces costs a recv a piece.
	std::span<const std::uint8_t> exchange(const Bytes &payload)
	{
		sent_.clear();
		PutLength(sent_, payload.size());
		sent_.insert(sent_.end(), payload.begin(), payload.end());
		if (::send(fd_, sent_.data(), sent_.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(sent_.size()))
			throw std::runtime_error("send failed");

		std::size_t got = 0;
		std::size_t frame_bytes = kLengthBytes; // until the length has arrived
		while (got < frame_bytes) {
			const ssize_t r = ::recv(fd_, received_.data() + got, received_.size() - got, 0);
			if (r <= 0)
				throw std::runtime_error("receive failed");
			got += static_cast<std::size_t>(r);
			if (got >= kLengthBytes) {
				frame_bytes = kLengthBytes + Length(received_.data());
				if (received_.size() < frame_bytes)
					received_.resize(frame_bytes);
			}
		}
		if (got != frame_bytes)
			throw std::runtime_error("more than one reply frame");
		return std::span<const std::uint8_t>(received_).subspan(kLengthBytes, frame_bytes - kLengthBytes);
	}

private:
	static constexpr std::size_t kLengthBytes = 4;
	// Room for the replies of every benchmark in one recv.
	static constexpr std::size_t kReceiveBytes = 64 * 1024;

	static void PutLength(Bytes &out, std::size_t length)
	{
		for (int shift = 24; shift >= 0; shift -= 8)
			out.push_back(static_cast<std::uint8_t>(length >> shift));
	}

	static std::size_t Length(const std::uint8_t *bytes)
	{
		return std::size_t{bytes[0]} << 24 | std::size_t{bytes[1]} << 16 | std::size_t{bytes[2]} << 8 | bytes[3];
	}

	Bytes sent_;
	Bytes received_ = Bytes(kReceiveBytes);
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
	const std::span<const std::uint8_t> reply =
	    link.exchange(Join({Text("LOGIN"), Text(credentials.user), Text(credentials.password)}));
	return Bytes(reply.begin(), reply.end());
}

inline Bytes SessionKey(const Bytes &login_reply)
{
	if (login_reply.size() < 4)
		throw std::runtime_error("LOGIN reply too short for a key");
	return Bytes(login_reply.end() - 4, login_reply.end());
}

} // namespace raw

#endif // VOLTARYX_BENCH_RAW_LINK_H
