/*
 * Implements the bounded reads. Every fixed-size read goes through take, which either advances the
 * cursor or sets the sticky failed flag. The number readers assemble their bytes most significant
 * first.
 */
#include "wire/reader.h"

namespace mf4410::wire {

const std::byte *Reader::take(std::size_t n) noexcept
{
	// Once the reader has failed, every later take fails too, even one that would fit, so no field
	// is read from a misaligned position.
	if (failed_ || n > remaining()) {
		failed_ = true;
		return nullptr;
	}
	const std::byte *start = bytes_.data() + position_;
	position_ += n;
	return start;
}

std::uint8_t Reader::u8() noexcept
{
	const std::byte *p = take(1);
	return p ? std::to_integer<std::uint8_t>(p[0]) : 0;
}

std::uint16_t Reader::u16() noexcept
{
	const std::byte *p = take(2);
	if (!p)
		return 0;
	// E.g. the bytes 0x12 0x34 give 0x1234.
	return static_cast<std::uint16_t>(std::to_integer<unsigned>(p[0]) << 8 | std::to_integer<unsigned>(p[1]));
}

std::uint32_t Reader::u32() noexcept
{
	const std::byte *p = take(4);
	if (!p)
		return 0;
	return std::to_integer<std::uint32_t>(p[0]) << 24 | std::to_integer<std::uint32_t>(p[1]) << 16 |
	       std::to_integer<std::uint32_t>(p[2]) << 8 | std::to_integer<std::uint32_t>(p[3]);
}

std::span<const std::byte> Reader::bytes(std::size_t n) noexcept
{
	const std::byte *p = take(n);
	return p ? std::span<const std::byte>(p, n) : std::span<const std::byte>();
}

std::string_view Reader::text_until(char stop) noexcept
{
	if (failed_)
		return {};
	const auto *start = reinterpret_cast<const char *>(bytes_.data() + position_);
	std::size_t length = 0;
	const std::size_t left = remaining();
	while (length < left && start[length] != stop && start[length] != '\0')
		++length;
	// The stop byte is consumed only when one was found; at the reply's end the cursor stays
	// there. This read never fails the reader, even with no bytes left.
	position_ += length < left ? length + 1 : length;
	return {start, length};
}

bool Reader::expect_at_least(std::size_t count, std::size_t unit_bytes) noexcept
{
	// Dividing the bytes left avoids overflowing count * unit_bytes; e.g. with 10 bytes left and a
	// unit of 4, a count of 2 passes and a count of 3 fails. A unit of 0 passes unless the reader
	// has already failed.
	if (failed_ || (unit_bytes != 0 && count > remaining() / unit_bytes))
		failed_ = true;
	return !failed_;
}

} // namespace mf4410::wire
