#include "net/receive_buffer.h"

#include <algorithm>
#include <cstring>

namespace mf4410::net {

std::span<std::byte> ReceiveBuffer::room(std::size_t total)
{
	const std::size_t held = end_ - begin_;
	const std::size_t wanted = std::max({total, held + 1, kKeptBytes});
	if (bytes_.size() - begin_ < wanted) {
		if (begin_ > 0) {
			std::memmove(bytes_.data(), bytes_.data() + begin_, held);
			begin_ = 0;
			end_ = held;
		}
		if (bytes_.size() < wanted)
			bytes_.resize(wanted);
	}
	return std::span<std::byte>(bytes_).subspan(end_);
}

void ReceiveBuffer::consume(std::size_t n) noexcept
{
	begin_ += n;
	if (begin_ < end_)
		return;
	begin_ = end_ = 0;
	// Gives back the room a very long reply took; the next read takes kKeptBytes again.
	if (bytes_.size() > kKeptBytes)
		std::vector<std::byte>().swap(bytes_);
}

} // namespace mf4410::net
