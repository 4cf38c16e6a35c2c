// The emulator's socket layer: an owned descriptor, listening, exact reads and
// one-send frame writes. Knows no commands.
#ifndef CRATESIM_SRC_SOCKET_HPP
#define CRATESIM_SRC_SOCKET_HPP

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

namespace cratesim::net {

// A file descriptor, closed by its destructor.
class Fd
{
public:
	Fd() = default;
	explicit Fd(int fd) : fd_(fd) {}
	Fd(Fd &&other) noexcept : fd_(other.release()) {}
	Fd &operator=(Fd &&other) noexcept;
	~Fd();
	Fd(const Fd &) = delete;
	Fd &operator=(const Fd &) = delete;

	int get() const { return fd_; }
	bool valid() const { return fd_ >= 0; }
	int release();

private:
	int fd_ = -1;
};

// A readable event descriptor that wakes every poll waiting on it once set.
class StopSignal
{
public:
	StopSignal();
	void raise();
	int fd() const { return fd_.get(); }

private:
	Fd fd_;
};

// True when `text` is dotted IPv4 text (four decimal numbers up to 255).
bool is_ipv4(const std::string &text);

// True when `address` is dotted IPv4 text inside 127.0.0.0/8.
bool is_loopback(const std::string &address);

// A listening TCP socket on `address`:`port`; errno-style failure as
// std::system_error. SO_REUSEADDR lets a restart bind over connections still in
// TIME_WAIT; an address with a live listener still refuses the bind.
Fd listen_on(const std::string &address, std::uint16_t port);

// Waits for a connection or the stop signal; an invalid Fd when stopping.
// `peer` receives the client's dotted address.
Fd accept_connection(const Fd &listener, const StopSignal &stop, std::string &peer);

enum class ReadResult { ok, closed, stopped };

// Reads exactly `buffer.size()` bytes unless the peer closes, an error occurs
// or the stop signal is raised.
ReadResult read_exact(const Fd &socket, const StopSignal &stop, std::span<std::uint8_t> buffer);

// Writes all of `bytes`, in a single send unless the kernel takes less.
bool write_all(const Fd &socket, std::span<const std::uint8_t> bytes);

// Waits `duration`; false when the stop signal came first.
bool wait_unless_stopped(const StopSignal &stop, std::chrono::milliseconds duration);

} // namespace cratesim::net

#endif
