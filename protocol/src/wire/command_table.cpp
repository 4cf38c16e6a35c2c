/*
 * Sizes and writes request headers from a command row, and checks and splits the replies that come
 * back. HeaderLength sizes exactly what BuildHeader writes, so the two must change together.
 * EchoLength and MatchEcho describe the same echo that leads every reply. ParseReply skips that
 * echo unread, takes the status, and finds where the message ends and the data part begins.
 */
#include "wire/command_table.h"

#include <algorithm>
#include <cstring>

#include "wire/reader.h"

namespace mf4410::wire {

namespace {

constexpr std::size_t kKeyBytes = 4;

bool HasSessionKey(const CommandDesc &command) noexcept
{
	return command.header_kind == HeaderKind::name_and_key;
}

// True when the bytes of `frame` from `at` on equal those of `part`, as far as
// the frame goes.
bool MatchesAsFarAsItGoes(std::span<const std::byte> frame, std::size_t at, std::span<const std::byte> part) noexcept
{
	// A frame that ends at or before `at` has nothing left to contradict `part`, so it counts as
	// matching; MatchEcho tells such a frame apart by its length.
	if (at >= frame.size())
		return true;
	const std::size_t compared = std::min(part.size(), frame.size() - at);
	return std::memcmp(frame.data() + at, part.data(), compared) == 0;
}

} // namespace

std::size_t HeaderLength(const CommandDesc &command) noexcept
{
	std::size_t length = command.name.size();
	// A keyed command adds ":" and the 4 key bytes; e.g. LOGOUT is 6 name bytes + 5 = 11, with no
	// closing ":" since it takes no arguments.
	if (HasSessionKey(command))
		length += 1 + kKeyBytes;
	if (command.argument_count > 0)
		length += 1;
	return length;
}

Writer BuildHeader(const CommandDesc &command, std::uint32_t session_key, std::size_t argument_bytes)
{
	Writer request(HeaderLength(command) + argument_bytes);
	request.text(command.name);
	if (HasSessionKey(command))
		request.separator().u32(session_key);
	if (command.argument_count > 0)
		request.separator();
	return request;
}

std::size_t EchoLength(const CommandDesc &command) noexcept
{
	// LOGIN echoes its 5 name bytes and ":" (6 bytes); a keyed command echoes name, ":", key and
	// ":", e.g. GETCHNAME gives 9 + 6 = 15.
	return command.name.size() + (HasSessionKey(command) ? 2 + kKeyBytes : 1);
}

EchoMatch MatchEcho(const CommandDesc &command, std::uint32_t session_key, std::span<const std::byte> frame) noexcept
{
	// The echo is the name, then ":", and for a keyed command the key, most
	// significant byte first, and ":".
	std::array<std::byte, 2 + kKeyBytes> keyed_tail{std::byte{':'}};
	// The array starts as ":" and zeros; the key fills bytes 1 to 4 and the last byte becomes the
	// closing ":". An unkeyed command compares only the first ":".
	StoreU32(keyed_tail.data() + 1, session_key);
	keyed_tail.back() = std::byte{':'};
	const std::span<const std::byte> name = std::as_bytes(std::span(command.name.data(), command.name.size()));
	const std::span<const std::byte> tail = std::span(keyed_tail).first(HasSessionKey(command) ? keyed_tail.size() : 1);
	// Both parts are compared only as far as the frame reaches, so a true prefix of the echo is
	// cut_short rather than foreign.
	if (!MatchesAsFarAsItGoes(frame, 0, name) || !MatchesAsFarAsItGoes(frame, name.size(), tail))
		return EchoMatch::foreign;
	return frame.size() < name.size() + tail.size() ? EchoMatch::cut_short : EchoMatch::reply;
}

std::optional<ReplyHeader> ParseReply(const CommandDesc &command, std::span<const std::byte> reply) noexcept
{
	Reader reader(reply);
	// If the reply is shorter than the echo, skip fails the reader, so the status read fails too
	// and nothing is returned.
	reader.skip(EchoLength(command));
	ReplyHeader header;
	header.status = reader.i16();
	if (!reader.ok())
		return std::nullopt;
	reader.separator();
	if (!reader.ok()) { // the reply ends right after its status: no message
		header.data_offset = reply.size();
		return header;
	}

	const auto *rest = reinterpret_cast<const char *>(reply.data() + reader.position());
	const std::string_view tail(rest, reader.remaining());
	// With a failed status or no reply data, the message is all the rest up to a NUL, and
	// data_offset points at that NUL or at the reply's end.
	if (header.status != 0 || command.reply_data_count <= 0) {
		header.message = tail.substr(0, tail.find('\0'));
		header.data_offset = reader.position() + header.message.size();
		return header;
	}
	// E.g. a tail "ok:12" gives the message "ok" and a data part from "12"; a NUL before the colon
	// shortens the message, but the data still starts behind the colon.
	const std::size_t colon = tail.find(':');
	const std::string_view up_to_colon = tail.substr(0, colon);
	header.message = up_to_colon.substr(0, up_to_colon.find('\0'));
	header.data_offset = colon == std::string_view::npos ? reply.size() : reader.position() + colon + 1;
	return header;
}

} // namespace mf4410::wire
