// Fixed-capacity, big-endian writer of one request frame.
#ifndef MF4410_PROTOCOL_SRC_WIRE_WRITER_H
#define MF4410_PROTOCOL_SRC_WIRE_WRITER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

namespace mf4410::wire {

// Stores `value` at `to` as the wire has it: 4 bytes, most significant first.
inline void StoreU32(std::byte *to, std::uint32_t value) noexcept
{
	for (int i = 0; i < 4; ++i)
		to[i] = std::byte((value >> (24 - 8 * i)) & 0xFFu);
}

// Holds one frame: the 4-byte length and the payload, in one buffer with room
// for the payload capacity given at construction.  A frame of up to
// kInlineBytes lives inside the writer, so that the small requests of every
// day allocate nothing; a larger one gets a buffer of its own, allocated once.
// Writes that do not fit set a failed flag that stays set and write nothing.
// The buffer never grows, and a move wipes what it leaves behind, so wipe()
// clears the only copy of what was written (the login request carries the
// password).
//
// A counting writer (counting()) has no buffer: it stores nothing and only
// adds up the bytes written to it, so that one piece of code can first size a
// request and then write it (CountBytes).
class Writer
{
public:
	static constexpr std::size_t kLengthBytes = 4;
	static constexpr std::size_t kInlineBytes = 128;

	// Throws std::bad_alloc when a buffer of its own cannot be had.
	explicit Writer(std::size_t payload_capacity);
	static Writer counting() noexcept { return Writer(); }
	~Writer() { wipe(); }
	// Takes over the frame and wipes `other`, which is then a counting writer.
	Writer(Writer &&other) noexcept;
	Writer &operator=(Writer &&) = delete;

	// The writes are defined below, in this header: a request is a score of
	// them, made twice (CountBytes), and each is a few instructions.
	Writer &u8(std::uint8_t value) noexcept;
	Writer &u16(std::uint16_t value) noexcept;
	Writer &u32(std::uint32_t value) noexcept;
	Writer &bytes(std::span<const std::byte> data) noexcept;
	// The characters of a text, without a NUL.
	Writer &text(std::string_view text) noexcept;
	// The one-byte ":" between two fields.
	Writer &separator() noexcept { return u8(':'); }

	bool ok() const noexcept { return !failed_; }
	// Payload bytes written (or counted) so far.
	std::size_t size() const noexcept { return size_; }
	// Empty for a counting writer.
	std::span<const std::byte> payload() const noexcept;
	// The length prefix (written now, big-endian) and the payload; empty for a
	// counting writer.
	std::span<const std::byte> frame() noexcept;
	// Overwrites the whole buffer with zeros in a way the compiler keeps.
	void wipe() noexcept;

private:
	Writer() noexcept = default;

	std::byte *reserve(std::size_t n) noexcept;
	// The frame's first byte: in the writer or in its own buffer.
	std::byte *frame_bytes() noexcept { return heap_ ? heap_.get() : inline_.data(); }
	const std::byte *frame_bytes() const noexcept { return heap_ ? heap_.get() : inline_.data(); }

	bool counting_ = true;
	std::unique_ptr<std::byte[]> heap_; // a frame longer than kInlineBytes
	std::array<std::byte, kInlineBytes> inline_;
	std::size_t capacity_ = 0; // payload bytes
	std::size_t size_ = 0;     // payload bytes written
	bool failed_ = false;
};

inline std::byte *Writer::reserve(std::size_t n) noexcept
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

inline Writer &Writer::u8(std::uint8_t value) noexcept
{
	if (std::byte *p = reserve(1))
		p[0] = std::byte{value};
	return *this;
}

inline Writer &Writer::u16(std::uint16_t value) noexcept
{
	if (std::byte *p = reserve(2)) {
		p[0] = std::byte(value >> 8);
		p[1] = std::byte(value & 0xFFu);
	}
	return *this;
}

inline Writer &Writer::u32(std::uint32_t value) noexcept
{
	if (std::byte *p = reserve(4))
		StoreU32(p, value);
	return *this;
}

inline Writer &Writer::bytes(std::span<const std::byte> data) noexcept
{
	if (std::byte *p = reserve(data.size()); p && !data.empty())
		std::memcpy(p, data.data(), data.size());
	return *this;
}

inline Writer &Writer::text(std::string_view text) noexcept
{
	return bytes(std::as_bytes(std::span<const char>(text.data(), text.size())));
}

// The payload bytes that `write(Writer &)` writes, found by running it on a
// counting writer.  Sizing a buffer this way and then running the same
// `write` into it keeps the size and the layout in one place.
template <class Write>
std::size_t CountBytes(Write &&write)
{
	Writer counter = Writer::counting();
	write(counter);
	return counter.size();
}

} // namespace mf4410::wire

#endif // MF4410_PROTOCOL_SRC_WIRE_WRITER_H
