#include "wire/command_table.h"

#include <algorithm>

#include "wire/reader.h"

namespace mf4410::wire {

const std::array<CommandDesc, kCommandCount + 1> kCommandTable = {{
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

namespace {

constexpr std::size_t kKeyBytes = 4;

bool HasSessionKey(const CommandDesc &command) noexcept
{
	return command.header_kind == HeaderKind::name_and_key;
}

} // namespace

const CommandDesc *FindCommandDesc(std::string_view name) noexcept
{
	for (const CommandDesc &row : kCommandTable) {
		if (row.name.empty())
			break;
		if (row.name == name)
			return &row;
	}
	return nullptr;
}

std::size_t HeaderLength(const CommandDesc &command) noexcept
{
	std::size_t length = command.name.size();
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
	return command.name.size() + (HasSessionKey(command) ? 2 + kKeyBytes : 1);
}

EchoMatch MatchEcho(const CommandDesc &command, std::uint32_t session_key, std::span<const std::byte> frame) noexcept
{
	const std::size_t name = command.name.size();
	const std::size_t length = EchoLength(command);
	// Byte `at` of the echo: name, ":", then for a keyed command the key, most significant first, and ":".
	const auto echo = [&](std::size_t at) -> std::byte {
		if (at < name)
			return std::byte(static_cast<unsigned char>(command.name[at]));
		if (at == name || at == length - 1)
			return std::byte{':'};
		return std::byte((session_key >> (8 * (name + kKeyBytes - at))) & 0xFF);
	};
	const std::size_t compared = std::min(frame.size(), length);
	for (std::size_t at = 0; at < compared; ++at) {
		if (frame[at] != echo(at))
			return EchoMatch::foreign;
	}
	return frame.size() < length ? EchoMatch::cut_short : EchoMatch::reply;
}

std::optional<ReplyHeader> ParseReply(const CommandDesc &command, std::span<const std::byte> reply) noexcept
{
	Reader reader(reply);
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
	if (header.status != 0 || command.reply_data_count <= 0) {
		header.message = tail.substr(0, tail.find('\0'));
		header.data_offset = reader.position() + header.message.size();
		return header;
	}
	const std::size_t colon = tail.find(':');
	const std::string_view up_to_colon = tail.substr(0, colon);
	header.message = up_to_colon.substr(0, up_to_colon.find('\0'));
	header.data_offset = colon == std::string_view::npos ? reply.size() : reader.position() + colon + 1;
	return header;
}

} // namespace mf4410::wire
