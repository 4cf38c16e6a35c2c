#include "wire/writer.h"

#include <cstring>
#include <utility>

namespace mf4410::wire {

Writer::Writer(std::size_t payload_capacity) : counting_(false), capacity_(payload_capacity)
{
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
	other.counting_ = true;
	other.capacity_ = other.size_ = 0;
	other.failed_ = false;
}

std::byte *Writer::reserve(std::size_t n) noexcept
{
	if (counting_) {
		size_ += n;
		return nullptr;
	}
	if (failed_ || n > capacity_ - size_) {
		failed_ = true;
		return nullptr;
	}
	std::byte *at = frame_bytes() + kLengthBytes + size_;
	size_ += n;
	return at;
}

Writer &Writer::u8(std::uint8_t value) noexcept
{
	if (std::byte *p = reserve(1))
		p[0] = std::byte{value};
	return *this;
}

Writer &Writer::u16(std::uint16_t value) noexcept
{
	if (std::byte *p = reserve(2)) {
		p[0] = std::byte(value >> 8);
		p[1] = std::byte(value & 0xFFu);
	}
	return *this;
}

Writer &Writer::u32(std::uint32_t value) noexcept
{
	if (std::byte *p = reserve(4)) {
		for (int i = 0; i < 4; ++i)
			p[i] = std::byte((value >> (24 - 8 * i)) & 0xFFu);
	}
	return *this;
}

Writer &Writer::bytes(std::span<const std::byte> data) noexcept
{
	if (std::byte *p = reserve(data.size()); p && !data.empty())
		std::memcpy(p, data.data(), data.size());
	return *this;
}

Writer &Writer::text(std::string_view text) noexcept
{
	return bytes(std::as_bytes(std::span<const char>(text.data(), text.size())));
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
	const auto length = static_cast<std::uint32_t>(size_);
	for (std::size_t i = 0; i < kLengthBytes; ++i)
		frame[i] = std::byte((length >> (24 - 8 * i)) & 0xFFu);
	return {frame, kLengthBytes + size_};
}

void Writer::wipe() noexcept
{
	if (!counting_)
		explicit_bzero(frame_bytes(), kLengthBytes + capacity_);
}

} // namespace mf4410::wire
