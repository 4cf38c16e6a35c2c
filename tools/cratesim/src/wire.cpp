/*
 * Encodes and decodes the big-endian binary framing with ':' separators. Writer appends to its
 * payload_ and returns itself, so calls chain. Reader consumes input_ from position_; its readers
 * return false without moving when too few bytes remain, so callers check each result in order.
 */
#include "wire.hpp"

#include <algorithm>

namespace cratesim::wire {

Writer &Writer::u8(std::uint8_t value)
{
	payload_.push_back(value);
	return *this;
}

// High byte first: 0x1234 is written as 0x12, 0x34.
Writer &Writer::u16(std::uint16_t value)
{
	payload_.push_back(static_cast<std::uint8_t>(value >> 8));
	payload_.push_back(static_cast<std::uint8_t>(value));
	return *this;
}

// Two u16 writes, high half first, so 0x01020304 becomes 01 02 03 04.
Writer &Writer::u32(std::uint32_t value)
{
	u16(static_cast<std::uint16_t>(value >> 16));
	return u16(static_cast<std::uint16_t>(value));
}

Writer &Writer::text(std::string_view text)
{
	payload_.insert(payload_.end(), text.begin(), text.end());
	return *this;
}

// Cuts the text at `width` or pads it with zero bytes. "HV" at width 4 gives 'H','V',0,0. Text
// exactly `width` long gets no terminating zero.
Writer &Writer::fixed_text(std::string_view text, std::size_t width)
{
	const std::size_t used = std::min(text.size(), width);
	payload_.insert(payload_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(used));
	payload_.insert(payload_.end(), width - used, std::uint8_t{0});
	return *this;
}

Writer &Writer::bytes(std::span<const std::uint8_t> bytes)
{
	payload_.insert(payload_.end(), bytes.begin(), bytes.end());
	return *this;
}

Writer &Writer::colon()
{
	return u8(kSeparator);
}

bool Reader::u16(std::uint16_t &value)
{
	if (remaining() < 2)
		return false;
	// The bytes are promoted to int before the shift, so the high byte is not lost.
	value = static_cast<std::uint16_t>((input_[position_] << 8) | input_[position_ + 1]);
	position_ += 2;
	return true;
}

bool Reader::u32(std::uint32_t &value)
{
	if (remaining() < 4)
		return false;
	value = 0;
	for (int i = 0; i < 4; ++i)
		value = (value << 8) | input_[position_ + static_cast<std::size_t>(i)];
	position_ += 4;
	return true;
}

bool Reader::colon()
{
	if (remaining() < 1 || input_[position_] != kSeparator)
		return false;
	++position_;
	return true;
}

// Never fails. It stops before the separator, or at the end of input, and leaves position_ on it
// so a following colon() consumes it. The result is empty when the position is already on a
// separator.
bool Reader::text_to_colon(std::string &text)
{
	const auto rest_begin = input_.begin() + static_cast<std::ptrdiff_t>(position_);
	const auto end = std::find(rest_begin, input_.end(), kSeparator);
	text.assign(rest_begin, end);
	position_ += text.size();
	return true;
}

bool Reader::bytes(std::size_t count, std::span<const std::uint8_t> &bytes)
{
	if (remaining() < count)
		return false;
	bytes = input_.subspan(position_, count);
	position_ += count;
	return true;
}

// The size is checked before the resize, so a huge count taken from the wire cannot allocate past
// the input. Dividing remaining() instead of multiplying count avoids overflow. After the check,
// each u16 read succeeds.
bool Reader::u16_list(std::size_t count, std::vector<std::uint16_t> &values)
{
	if (remaining() / 2 < count)
		return false;
	values.resize(count);
	for (auto &value : values)
		u16(value);
	return true;
}

bool Reader::u32_list(std::size_t count, std::vector<std::uint32_t> &values)
{
	if (remaining() / 4 < count)
		return false;
	values.resize(count);
	for (auto &value : values)
		u32(value);
	return true;
}

} // namespace cratesim::wire
