// Bounded, big-endian reader over one reply.
#ifndef MF4410_PROTOCOL_SRC_WIRE_READER_H
#define MF4410_PROTOCOL_SRC_WIRE_READER_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace mf4410::wire {

// A span and a cursor.  Every read checks the bytes left first; a read that
// does not fit sets a failed flag that stays set, reads nothing and returns
// zero (or an empty span/text), so a decoder reads straight through and asks
// ok() once at the end.
class Reader
{
public:
	explicit Reader(std::span<const std::byte> bytes) noexcept : bytes_(bytes) {}

	std::uint8_t u8() noexcept;
	std::uint16_t u16() noexcept;
	std::uint32_t u32() noexcept;
	std::int8_t i8() noexcept { return static_cast<std::int8_t>(u8()); }
	std::int16_t i16() noexcept { return static_cast<std::int16_t>(u16()); }
	std::int32_t i32() noexcept { return static_cast<std::int32_t>(u32()); }

	// The next n bytes, or an empty span when fewer remain.
	std::span<const std::byte> bytes(std::size_t n) noexcept;
	void skip(std::size_t n) noexcept { static_cast<void>(bytes(n)); }

	// Skips the one-byte ":" between two fields.  Fields are found by position,
	// so the byte's value is not checked.
	void separator() noexcept { skip(1); }

	// A text field: the bytes up to the next `stop` byte, a NUL or the end of the
	// reply, whichever comes first.  The stop byte (or NUL) is consumed; the
	// text never includes it.
	std::string_view text_until(char stop) noexcept;

	// Fails the reader unless at least count * unit_bytes bytes remain; lets a
	// decoder refuse a count before it allocates for it.
	bool expect_at_least(std::size_t count, std::size_t unit_bytes) noexcept;

	std::size_t remaining() const noexcept { return bytes_.size() - position_; }
	std::size_t position() const noexcept { return position_; }
	bool ok() const noexcept { return !failed_; }

private:
	const std::byte *take(std::size_t n) noexcept;

	std::span<const std::byte> bytes_;
	std::size_t position_ = 0;
	bool failed_ = false;
};

} // namespace mf4410::wire

#endif // MF4410_PROTOCOL_SRC_WIRE_READER_H
