// The emulator's own encoder and decoder of the crate wire format: big-endian
// numbers, texts without NUL, fields separated by one ':' byte. No sockets here.
#ifndef CRATESIM_SRC_WIRE_HPP
#define CRATESIM_SRC_WIRE_HPP

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cratesim/model.hpp"

namespace cratesim::wire {

constexpr std::uint8_t kSeparator = ':';

// Appends fields to a growing payload.
class Writer
{
public:
	Writer &u8(std::uint8_t value);
	Writer &u16(std::uint16_t value);
	Writer &u32(std::uint32_t value);
	Writer &text(std::string_view text);
	// `text` cut or NUL-padded to exactly `width` bytes.
	Writer &fixed_text(std::string_view text, std::size_t width);
	Writer &bytes(std::span<const std::uint8_t> bytes);
	Writer &colon();

	const Bytes &payload() const { return payload_; }
	Bytes take() { return std::move(payload_); }

private:
	Bytes payload_;
};

// Reads fields from a request, never past its end. Each read returns false
// (and reads nothing) when the field is not there.
class Reader
{
public:
	explicit Reader(std::span<const std::uint8_t> input) : input_(input) {}

	bool u16(std::uint16_t &value);
	bool u32(std::uint32_t &value);
	bool colon();
	// A text up to the next ':' (not consumed) or the end.
	bool text_to_colon(std::string &text);
	// Exactly `count` bytes.
	bool bytes(std::size_t count, std::span<const std::uint8_t> &bytes);
	// `count` 16-bit numbers back to back.
	bool u16_list(std::size_t count, std::vector<std::uint16_t> &values);
	// `count` 32-bit numbers back to back.
	bool u32_list(std::size_t count, std::vector<std::uint32_t> &values);

	std::size_t remaining() const { return input_.size() - position_; }
	bool at_end() const { return remaining() == 0; }
	std::span<const std::uint8_t> rest() const { return input_.subspan(position_); }

private:
	std::span<const std::uint8_t> input_;
	std::size_t position_ = 0;
};

} // namespace cratesim::wire

#endif
