#include "wire/command_table.h"

#include "wire/reader.h"
#include <algorithm>

namespace mf4410::wire {

const std::array<CommandDesc, kCommandCount + 1> kCommandTable = {{
    {"LOGIN", kNameOnly, 2, 3, 1},
    {"LOGOUT", kNameAndKey, 0, 4, 0},
    {"ENABLEMSG", kNameAndKey, 0, 4, 0},
    {"DISABLEMSG", kNameAndKey, 0, 4, 0},
    {"ADDCHTOGRP", kNameAndKey, 3, 4, 0},
    {"REMCHFROMGRP", kNameAndKey, 3, 4, 0},
    {"GETCHNAME", kNameAndKey, 3, 4, 1},
    {"SETCHNAME", kNameAndKey, 4, 4, 0},
    {"GETCHPARAM", kNameAndKey, 4, 4, 1},
    {"SETCHPARAM", kNameAndKey, 5, 4, 0},
    {"GETGRPCOMP", kNameAndKey, 1, 4, 2},
    {"GETGRPPARAM", kNameAndKey, 3, 4, 1},
    {"SETGRPPARAM", kNameAndKey, 2, 4, 0},
    {"GETSYSCOMP", kNameAndKey, 0, 4, 3},
    {"TSTBDPRES", kNameAndKey, 1, 4, 4},
    {"GETCRATEMAP", kNameAndKey, 0, 4, 4},
    {"GETSYSINFO", kNameAndKey, 1, 4, 9},
    {"GETBDPARAM", kNameAndKey, 3, 4, 1},
    {"SETBDPARAM", kNameAndKey, 3, 4, 0},
    {"GETACTLOG", kNameAndKey, 0, 4, 5},
    {"GETSYSNAME", kNameAndKey, 0, 4, 1},
    {"SETSYSNAME", kNameAndKey, 1, 4, 0},
    {"GETSWREL", kNameAndKey, 0, 4, 1},
    {"KILL_1", kNameAndKey, 0, 4, 0},
    {"KILL_2", kNameAndKey, 0, 4, 0},
    {"CLRALARM_1", kNameAndKey, 0, 4, 0},
    {"CLRALARM_2", kNameAndKey, 0, 4, 0},
    {"GETGENCFG", kNameAndKey, 0, 4, 1},
    {"SETGENCFG", kNameAndKey, 2, 4, 0},
    {"FORMAT", kNameAndKey, 0, 4, 0},
    {"GETRSFLAGCFG", kNameAndKey, 0, 4, 1},
    {"SETRSFLAGCFG", kNameAndKey, 2, 4, 0},
    {"GETRSFLAG", kNameAndKey, 0, 4, 1},
    {"GETIPADDR", kNameAndKey, 0, 4, 1},
    {"SETIPADDR", kNameAndKey, 1, 4, 0},
    {"GETIPNETMSK", kNameAndKey, 0, 4, 1},
    {"SETIPNETMSK", kNameAndKey, 1, 4, 0},
    {"GETIPGWY", kNameAndKey, 0, 4, 1},
    {"SETIPGWY", kNameAndKey, 1, 4, 0},
    {"GETRS232PARAM", kNameAndKey, 0, 4, 1},
    {"SETRS232PARAM", kNameAndKey, 1, 4, 0},
    {"GETKBUSCRNUM", kNameAndKey, 0, 4, 1},
    {"SETKBUSCRNUM", kNameAndKey, 1, 4, 0},
    {"GETHVPSM", kNameAndKey, 0, 4, 1},
    {"GETFANSTAT", kNameAndKey, 0, 4, 1},
    {"GETCLKFREQ", kNameAndKey, 0, 4, 1},
    {"GETHVCLKCFG", kNameAndKey, 0, 4, 1},
    {"GETFPIN", kNameAndKey, 0, 4, 1},
    {"GETFPOUT", kNameAndKey, 0, 4, 1},
    {"RS232CMDOFF", kNameAndKey, 0, 4, 0},
    {"", 0, 0, 0, 0},
}};

namespace {

constexpr std::size_t kKeyBytes = 4;

bool HasSessionKey(const CommandDesc &command) noexcept
{
	return command.header_kind == kNameAndKey;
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

bool EchoMatches(const CommandDesc &command, std::uint32_t session_key, std::span<const std::byte> reply) noexcept
{
	Reader echo(reply);
	if (echo.text_until(':') != command.name)
		return false;
	if (!HasSessionKey(command))
		return echo.ok();
	const std::uint32_t key = echo.u32();
	return echo.ok() && key == session_key;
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
