// Bytes a link has received and not yet taken as a frame.
#ifndef MF4410_PROTOCOL_SRC_NET_RECEIVE_BUFFER_H
#define MF4410_PROTOCOL_SRC_NET_RECEIVE_BUFFER_H

#include <cstddef>
#include <span>
#include <vector>

namespace mf4410::net {

// One read takes whatever has arrived, up to the room offered, so that a whole
// reply usually comes in one recv().  What a read brings beyond the frame in
// hand (the start of a later frame) waits here for the next one.
class ReceiveBuffer
{
public:
	// Room kept between frames: small replies never allocate again.
	static constexpr std::size_t kKeptBytes = 16 * 1024;

	// The bytes received and not yet consumed.
	std::span<const std::byte> pending() const noexcept
	{
		return std::span<const std::byte>(bytes_).subspan(begin_, end_ - begin_);
	}

	// Free room behind the pending bytes, enough for pending().size() to reach
	// `total` and never less than one byte.  Moves the pending bytes to the
	// front when that makes room.  Throws std::bad_alloc.
	std::span<std::byte> room(std::size_t total);
	// Counts `n` bytes read into room() as pending.
	void commit(std::size_t n) noexcept { end_ += n; }
	// Drops the first `n` pending bytes.
	void consume(std::size_t n) noexcept;
	// Drops everything pending.
	void clear() noexcept { consume(end_ - begin_); }

private:
	std::vector<std::byte> bytes_;
	std::size_t begin_ = 0; // first pending byte
	std::size_t end_ = 0;   // one past the last
};

} // namespace mf4410::net

#endif // MF4410_PROTOCOL_SRC_NET_RECEIVE_BUFFER_H
