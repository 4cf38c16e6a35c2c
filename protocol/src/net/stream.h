// The byte stream a session's link reads and writes: its socket, or in the
// fuzz targets a scripted source that hands replies out in pieces.
#ifndef MF4410_PROTOCOL_SRC_NET_STREAM_H
#define MF4410_PROTOCOL_SRC_NET_STREAM_H

#include <cstddef>
#include <span>

#include "net/deadline.h"

namespace mf4410::net {

// Outcome of one stream operation; `os_error` is the errno value for `failed`
// (ETIMEDOUT for a connect or a send that ran out of time).
struct IoResult {
	enum class Kind { ok, timed_out, closed, failed };
	Kind kind = Kind::ok;
	int os_error = 0;

	bool ok() const noexcept { return kind == Kind::ok; }
	static IoResult success() noexcept { return {}; }
};

class Stream
{
public:
	virtual ~Stream() = default;

	// Sends all of `bytes`, waiting for room at most until `deadline`; then
	// fails with ETIMEDOUT, and part of the bytes may have gone out.
	virtual IoResult send_all(std::span<const std::byte> bytes, const Deadline &deadline) noexcept = 0;
	// Waits until bytes have arrived, at most until `deadline`, and reads what
	// has, at most into.size() (at least 1) bytes: ok with `received` above 0;
	// `timed_out` when nothing came in time (once the deadline has passed, only
	// what has already arrived is read); `closed` when the peer has closed and
	// everything it sent has been read.
	virtual IoResult receive(std::span<std::byte> into, const Deadline &deadline, std::size_t &received) noexcept = 0;
	// Reads and drops whatever has already arrived, without waiting.
	virtual void discard_pending() noexcept = 0;
};

} // namespace mf4410::net

#endif // MF4410_PROTOCOL_SRC_NET_STREAM_H
