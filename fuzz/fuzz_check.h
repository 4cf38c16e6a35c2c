// What every fuzz target needs: a hard check that survives release builds
// and a way to take the data part of a reply exactly as the library does.
#ifndef VOLTARYX_FUZZ_FUZZ_CHECK_H
#define VOLTARYX_FUZZ_FUZZ_CHECK_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>

#include "wire/command_table.h"

namespace fuzz {

inline void Check(bool condition, const char *what)
{
	if (!condition) {
		std::fprintf(stderr, "fuzz check failed: %s\n", what);
		std::abort();
	}
}

inline std::span<const std::byte> AsBytes(const std::uint8_t *data, std::size_t size)
{
	return {reinterpret_cast<const std::byte *>(data), size};
}

// The big-endian 16-bit count at the start of `bytes` (which holds at least 2).
inline std::size_t LeadingCount(std::span<const std::byte> bytes)
{
	Check(bytes.size() >= 2, "a count was read");
	return (std::to_integer<std::size_t>(bytes[0]) << 8) | std::to_integer<std::size_t>(bytes[1]);
}

// True when `text` is empty or lies wholly inside `bytes`.
inline bool Inside(std::string_view text, std::span<const std::byte> bytes)
{
	const auto *begin = reinterpret_cast<const char *>(bytes.data());
	return text.empty() || (text.data() >= begin && text.data() + text.size() <= begin + bytes.size());
}

// A text that a decoder found in `bytes`: it must lie inside them and stop
// before any NUL.
inline void CheckText(std::span<const std::byte> bytes, std::string_view text, const char *what)
{
	if (!Inside(text, bytes) || text.find('\0') != std::string_view::npos) {
		std::fprintf(stderr, "fuzz check failed: %s lies inside its bytes and stops at a NUL\n", what);
		std::abort();
	}
}

// The data part of a successful reply of `command`, or nothing when the reply
// is too short or carries a crate error (the library decodes nothing then).
inline std::optional<std::span<const std::byte>> DataPart(std::string_view command, std::span<const std::byte> reply)
{
	const mf4410::wire::CommandDesc *row = mf4410::wire::FindCommandDesc(command);
	Check(row != nullptr, "command is in the table");
	const std::optional<mf4410::wire::ReplyHeader> header = mf4410::wire::ParseReply(*row, reply);
	if (!header || header->status != 0)
		return std::nullopt;
	Check(header->data_offset <= reply.size(), "data offset inside the reply");
	return reply.subspan(header->data_offset);
}

} // namespace fuzz

#endif // VOLTARYX_FUZZ_FUZZ_CHECK_H
