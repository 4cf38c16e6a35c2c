/*
 * Implements the out-of-line parts of the request writer: picking inline or heap storage, handing
 * a frame over on move, giving the payload and the length-prefixed frame, and zeroing the buffer.
 */
#include "wire/writer.h"

#include <cstring>
#include <utility>

namespace mf4410::wire {

Writer::Writer(std::size_t payload_capacity) : counting_(false), capacity_(payload_capacity)
{
	// With 4 length bytes, a payload capacity of 124 still fits the 128 inline bytes, while 125
	// needs its own buffer.
	if (kLengthBytes + payload_capacity > kInlineBytes)
		heap_.reset(new std::byte[kLengthBytes + payload_capacity]);
}

Writer::Writer(Writer &&other) noexcept
    : counting_(other.counting_), heap_(std::move(other.heap_)), capacity_(other.capacity_), size_(other.size_),
      failed_(other.failed_)
{
	if (!counting_ && !heap_) { // a frame inside the writer: copied, and the copy left behind wiped
		std::memcpy(inline_.data(), other.inline_.data(), kLengthBytes + size_);
		other.wipe();
	}
	// As a counting writer, the moved-from object's later wipe() and frame() calls touch no
	// buffer.
	other.counting_ = true;
	other.capacity_ = other.size_ = 0;
	other.failed_ = false;
}

std::span<const std::byte> Writer::payload() const noexcept
{
	if (counting_)
		return {};
	return {frame_bytes() + kLengthBytes, size_};
}

std::span<const std::byte> Writer::frame() noexcept
{
	if (counting_)
		return {};
	std::byte *frame = frame_bytes();
	// The length is stored only here, so it matches the payload written up to this call.
	StoreU32(frame, static_cast<std::uint32_t>(size_));
	return {frame, kLengthBytes + size_};
}

void Writer::wipe() noexcept
{
	if (!counting_)
		explicit_bzero(frame_bytes(), kLengthBytes + capacity_);
}

} // namespace mf4410::wire
