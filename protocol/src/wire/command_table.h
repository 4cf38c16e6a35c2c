// The crate's wire commands and the header/reply framing that they drive.
#ifndef MF4410_PROTOCOL_SRC_WIRE_COMMAND_TABLE_H
#define MF4410_PROTOCOL_SRC_WIRE_COMMAND_TABLE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "wire/writer.h"

namespace mf4410::wire {

// What a request header holds behind the command name (the values are the
// wire table's).
enum class HeaderKind : std::int32_t {
	name_only = 1,    // nothing: LOGIN
	name_and_key = 2, // ":" and the session key
};

// One row of the command table.
struct CommandDesc {
	std::string_view name;
	HeaderKind header_kind;
	// Above 0: the header ends with ":" (GETSYSINFO counts 1 but sends nothing).
	std::int32_t argument_count;
	// Fields before the data part of a reply; informational only.
	std::int32_t reply_header_fields;
	// Above 0: a successful reply carries a data part behind its message.
	std::int32_t reply_data_count;
};

// The 50 commands in their fixed order, then an end row with an empty name.
inline constexpr std::size_t kCommandCount = 50;
inline constexpr std::array<CommandDesc, kCommandCount + 1> kCommandTable = {{
    {"LOGIN", HeaderKind::name_only, 2, 3, 1},
    {"LOGOUT", HeaderKind::name_and_key, 0, 4, 0},
    {"ENABLEMSG", HeaderKind::name_and_key, 0, 4, 0},
    {"DISABLEMSG", HeaderKind::name_and_key, 0, 4, 0},
    {"ADDCHTOGRP", HeaderKind::name_and_key, 3, 4, 0},
    {"REMCHFROMGRP", HeaderKind::name_and_key, 3, 4, 0},
    {"GETCHNAME", HeaderKind::name_and_key, 3, 4, 1},
    {"SETCHNAME", HeaderKind::name_and_key, 4, 4, 0},
    {"GETCHPARAM", HeaderKind::name_and_key, 4, 4, 1},
    {"SETCHPARAM", HeaderKind::name_and_key, 5, 4, 0},
    {"GETGRPCOMP", HeaderKind::name_and_key, 1, 4, 2},
    {"GETGRPPARAM", HeaderKind::name_and_key, 3, 4, 1},
    {"SETGRPPARAM", HeaderKind::name_and_key, 2, 4, 0},
    {"GETSYSCOMP", HeaderKind::name_and_key, 0, 4, 3},
    {"TSTBDPRES", HeaderKind::name_and_key, 1, 4, 4},
    {"GETCRATEMAP", HeaderKind::name_and_key, 0, 4, 4},
    {"GETSYSINFO", HeaderKind::name_and_key, 1, 4, 9},
    {"GETBDPARAM", HeaderKind::name_and_key, 3, 4, 1},
    {"SETBDPARAM", HeaderKind::name_and_key, 3, 4, 0},
    {"GETACTLOG", HeaderKind::name_and_key, 0, 4, 5},
    {"GETSYSNAME", HeaderKind::name_and_key, 0, 4, 1},
    {"SETSYSNAME", HeaderKind::name_and_key, 1, 4, 0},
    {"GETSWREL", HeaderKind::name_and_key, 0, 4, 1},
    {"KILL_1", HeaderKind::name_and_key, 0, 4, 0},
    {"KILL_2", HeaderKind::name_and_key, 0, 4, 0},
    {"CLRALARM_1", HeaderKind::name_and_key, 0, 4, 0},
    {"CLRALARM_2", HeaderKind::name_and_key, 0, 4, 0},
    {"GETGENCFG", HeaderKind::name_and_key, 0, 4, 1},
    {"SETGENCFG", HeaderKind::name_and_key, 2, 4, 0},
    {"FORMAT", HeaderKind::name_and_key, 0, 4, 0},
    {"GETRSFLAGCFG", HeaderKind::name_and_key, 0, 4, 1},
    {"SETRSFLAGCFG", HeaderKind::name_and_key, 2, 4, 0},
    {"GETRSFLAG", HeaderKind::name_and_key, 0, 4, 1},
    {"GETIPADDR", HeaderKind::name_and_key, 0, 4, 1},
    {"SETIPADDR", HeaderKind::name_and_key, 1, 4, 0},
    {"GETIPNETMSK", HeaderKind::name_and_key, 0, 4, 1},
    {"SETIPNETMSK", HeaderKind::name_and_key, 1, 4, 0},
    {"GETIPGWY", HeaderKind::name_and_key, 0, 4, 1},
    {"SETIPGWY", HeaderKind::name_and_key, 1, 4, 0},
    {"GETRS232PARAM", HeaderKind::name_and_key, 0, 4, 1},
    {"SETRS232PARAM", HeaderKind::name_and_key, 1, 4, 0},
    {"GETKBUSCRNUM", HeaderKind::name_and_key, 0, 4, 1},
    {"SETKBUSCRNUM", HeaderKind::name_and_key, 1, 4, 0},
    {"GETHVPSM", HeaderKind::name_and_key, 0, 4, 1},
    {"GETFANSTAT", HeaderKind::name_and_key, 0, 4, 1},
    {"GETCLKFREQ", HeaderKind::name_and_key, 0, 4, 1},
    {"GETHVCLKCFG", HeaderKind::name_and_key, 0, 4, 1},
    {"GETFPIN", HeaderKind::name_and_key, 0, 4, 1},
    {"GETFPOUT", HeaderKind::name_and_key, 0, 4, 1},
    {"RS232CMDOFF", HeaderKind::name_and_key, 0, 4, 0},
    {"", HeaderKind{}, 0, 0, 0},
}};

// Position of the first row whose name equals `name` exactly, or
// kCommandCount when the search reaches the end row (so the empty name is
// never found).
constexpr std::size_t CommandIndex(std::string_view name) noexcept
{
	std::size_t index = 0;
	while (index < kCommandCount && kCommandTable[index].name != name)
		++index;
	return index;
}

// That row, or nullptr.
constexpr const CommandDesc *FindCommandDesc(std::string_view name) noexcept
{
	const std::size_t index = CommandIndex(name);
	return index < kCommandCount ? &kCommandTable[index] : nullptr;
}

// The row of a command the library sends, found while compiling: a name that
// is not in the table does not compile, and no exchange searches the table.
consteval const CommandDesc &CommandRow(std::string_view name)
{
	const std::size_t index = CommandIndex(name);
	if (index == kCommandCount)
		throw "no such command in the table";
	return kCommandTable[index];
}

// Bytes of the request header: the name, ":" and the 4 key bytes for header
// kind 2, and a closing ":" for a command with arguments.
std::size_t HeaderLength(const CommandDesc &command) noexcept;

// A request writer with room for the header and `argument_bytes` more, the
// header already written with `session_key` big-endian.  Throws
// std::bad_alloc when the buffer cannot be had.
Writer BuildHeader(const CommandDesc &command, std::uint32_t session_key, std::size_t argument_bytes);

// The whole request: the header and the argument fields that
// `write_arguments(Writer &)` appends behind it.  `write_arguments` runs twice,
// first on a counting writer for the size, then into the request, so it must
// write the same both times; one buffer is allocated.  Throws std::bad_alloc
// when the buffer cannot be had.
template <class WriteArguments>
Writer BuildRequest(const CommandDesc &command, std::uint32_t session_key, WriteArguments &&write_arguments)
{
	Writer request = BuildHeader(command, session_key, CountBytes(write_arguments));
	write_arguments(request);
	return request;
}

// Bytes a reply echoes before its status: name and ":" for LOGIN; name, ":",
// the key and ":" for every other command.
std::size_t EchoLength(const CommandDesc &command) noexcept;

// How a frame stands to the reply that a request of `command` sent with
// `session_key` expects, by the bytes of its echo (the name, ":", and for
// header kind 2 the 4 key bytes and ":"):
enum class EchoMatch {
	reply,     // it begins with the whole echo
	cut_short, // it is shorter than the echo and holds only its first bytes
	           // (an empty frame too): the reply, cut short
	foreign,   // a byte within the echo's length differs: another command's
	           // reply, or another session's
};
EchoMatch MatchEcho(const CommandDesc &command, std::uint32_t session_key, std::span<const std::byte> frame) noexcept;

// True when `reply` begins with the whole echo of `command` sent with `session_key`.
inline bool EchoMatches(const CommandDesc &command, std::uint32_t session_key,
                        std::span<const std::byte> reply) noexcept
{
	return MatchEcho(command, session_key, reply) == EchoMatch::reply;
}

// The reply header as the crate sent it.  `message` points into the reply,
// uncut; the session cuts it to fit its message field.
struct ReplyHeader {
	std::int16_t status = 0;
	std::string_view message;
	// Index of the first byte of the data part (the reply's length when the
	// reply carries none).
	std::size_t data_offset = 0;
};

// Parses a reply of `command` without looking at the echo's contents (the
// link has matched it with MatchEcho before it hands the reply over).  Returns
// nothing when the reply is shorter than its echo and its 2 status bytes.
//
// Status not 0, or a command without reply data: the message is the rest of
// the reply up to a NUL.  Otherwise the message runs up to the first ":" (or
// a NUL before it) and the data part starts behind that ":"; with no ":" the
// data part is empty.
std::optional<ReplyHeader> ParseReply(const CommandDesc &command, std::span<const std::byte> reply) noexcept;

} // namespace mf4410::wire

#endif // MF4410_PROTOCOL_SRC_WIRE_COMMAND_TABLE_H
