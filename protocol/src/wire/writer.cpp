#include "wire/writer.h"

#include <cstring>

namespace mf4410::wire {

Writer::Writer(std::size_t payload_capacity)
    : buffer_(new std::byte[kLengthBytes + payload_capacity]()), capacity_(payload_capacity)
{}

std::byte *Writer::reserve(std::size_t n) noexcept
{
	if (!buffer_) { // counting
		size_ += n;
		return nullptr;
	}
	if (failed_ || n > capacity_ - size_) {
		failed_ = true;
		return nullptr;
	}
	std::byte *at = buffer_.get() + kLengthBytes + size_;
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
	if (!buffer_)
		return {};
	return {buffer_.get() + kLengthBytes, size_};
}

std::span<const std::byte> Writer::frame() noexcept
{
	if (!buffer_)
		return {};
	const auto length = static_cast<std::uint32_t>(size_);
	for (std::size_t i = 0; i < kLengthBytes; ++i)
		buffer_[i] = std::byte((length >> (24 - 8 * i)) & 0xFFu);
	return {buffer_.get(), kLengthBytes + size_};
}

void Writer::wipe() noexcept
{
	if (buffer_)
		explicit_bzero(buffer_.get(), kLengthBytes + capacity_);
}

} // namespace mf4410::wire
