/*
 * Defines the fixed table of the crate's system properties and commands, and the functions that
 * turn reply data into values and values into set-command arguments. Property and Command build
 * rows at compile time. FindSysProp walks the rows by name up to the end row. A row's decode
 * pointer, where it has one, is handed the data part of its get command's reply, and its encode
 * pointer writes argument fields to a Writer. Text results are copied into std::string, so a value
 * outlives the reply buffer.
 */
#include "wire/sys_prop.h"

#include <algorithm>

#include "wire/reader.h"
#include "wire/writer.h"

namespace mf4410::wire {

namespace {

using Kind = SysPropKind;
using Type = SysPropTypeCode;

// The steps of every property and of each command that is not available.
constexpr std::array<std::string_view, 2> kNoSteps{};

constexpr SysPropDesc Property(std::string_view name, Kind kind, std::string_view get_command,
                               std::string_view set_command, bool available, std::int32_t number, Type type_code,
                               SysPropDecoder decode, SysPropEncoder encode)
{
	// Read-write rows report mode 2 and the others 0; the get and set commands arrive get-first
	// but are stored in the struct's set-then-get order.
	const std::int32_t mode = kind == Kind::read_write ? 2 : 0;
	return {name, kind, set_command, get_command, available, number, mode, type_code, decode, encode, kNoSteps};
}

constexpr SysPropDesc Command(std::string_view name, bool available, std::int32_t number,
                              std::array<std::string_view, 2> steps = kNoSteps)
{
	// A command has no get or set command and no decoder or encoder; its exchanges are only in
	// steps.
	return {name, Kind::command, {}, {}, available, number, 0, Type::text, nullptr, nullptr, steps};
}

std::string_view WholeText(std::span<const std::byte> data)
{
	Reader in(data);
	return in.text_until('\0');
}

// The GETSYSNAME text as the library works on it: at most kSysNameChars.
std::string_view SysNameText(std::span<const std::byte> data)
{
	const std::string_view text = WholeText(data);
	// The cut comes before any comma search, so a comma after the 79th character is never seen.
	return text.substr(0, std::min(text.size(), kSysNameChars));
}

// The text of `count` bytes, each taken as signed 8-bit, joined by ":".
std::optional<SysPropValue> SignedBytesText(std::span<const std::byte> data, std::size_t count)
{
	// Bytes 01 FF 03 give "1:-1:3" for a count of 3; data shorter than the count fails the ok()
	// check and gives nothing.
	Reader in(data);
	std::string text;
	for (std::size_t i = 0; i < count; ++i) {
		if (i != 0)
			text += ':';
		text += std::to_string(in.i8());
	}
	if (!in.ok())
		return std::nullopt;
	return text;
}

// A field ended by `stop` (or a NUL); nothing when the data ends first.
std::optional<std::string_view> EndedField(Reader &in, char stop)
{
	const std::size_t before = in.remaining();
	const std::string_view field = in.text_until(stop);
	// When the stop is found it is consumed too, so one more byte goes than the field holds; an
	// equal count means the data ended first.
	if (before - in.remaining() == field.size())
		return std::nullopt;
	return field;
}

} // namespace

// Rows stand in the order of their number field, 0 to 23, and the end row carries 24. ModelName
// and SymbolicName share GETSYSNAME and differ only in their decoder.
const std::array<SysPropDesc, kSysPropCount + 1> kSysPropTable = {{
    Property("Sessions", Kind::read_only, "GETACTLOG", {}, true, 0, Type::text, DecodeSessions, nullptr),
    Command("Kill", true, 1, {"KILL_1", "KILL_2"}),
    Command("ClearAlarm", true, 2, {"CLRALARM_1", "CLRALARM_2"}),
    Command("EnMsg", false, 3),
    Command("DisMsg", false, 4),
    Command("Format", false, 5),
    Command("RS232CmdOff", false, 6),
    Property("ModelName", Kind::read_only, "GETSYSNAME", {}, true, 7, Type::text, DecodeModelName, nullptr),
    Property("SwRelease", Kind::read_only, "GETSWREL", {}, true, 8, Type::text, DecodeWholeText, nullptr),
    Property("GenSignCfg", Kind::read_write, "GETGENCFG", "SETGENCFG", true, 9, Type::int16, DecodeSignedByte,
             EncodeSplitWord),
    Property("FrontPanIn", Kind::read_only, "GETFPIN", {}, true, 10, Type::int16, DecodeWord, nullptr),
    Property("FrontPanOut", Kind::read_only, "GETFPOUT", {}, true, 11, Type::int16, DecodeWord, nullptr),
    Property("ResFlagCfg", Kind::read_write, "GETRSFLAGCFG", "SETRSFLAGCFG", true, 12, Type::int16, DecodeSignedByte,
             EncodeSplitWord),
    Property("ResFlag", Kind::read_only, "GETRSFLAG", {}, false, 13, Type::int16, nullptr, nullptr),
    Property("HvPwSM", Kind::read_only, "GETHVPSM", {}, true, 14, Type::text, DecodeHvPowerSupplyState, nullptr),
    Property("FanStat", Kind::read_only, "GETFANSTAT", {}, true, 15, Type::text, DecodeFanStatus, nullptr),
    Property("ClkFreq", Kind::read_only, "GETCLKFREQ", {}, true, 16, Type::int16_from_byte, DecodeSignedByte, nullptr),
    Property("HVClkConf", Kind::read_only, "GETHVCLKCFG", {}, true, 17, Type::text, DecodeHvClockConfig, nullptr),
    Property("IPAddr", Kind::read_write, "GETIPADDR", "SETIPADDR", true, 18, Type::text, DecodeWholeText, EncodeText),
    Property("IPNetMsk", Kind::read_write, "GETIPNETMSK", "SETIPNETMSK", true, 19, Type::text, DecodeWholeText,
             EncodeText),
    Property("IPGw", Kind::read_write, "GETIPGWY", "SETIPGWY", true, 20, Type::text, DecodeWholeText, EncodeText),
    Property("RS232Par", Kind::read_write, "GETRS232PARAM", "SETRS232PARAM", true, 21, Type::text, DecodeWholeText,
             EncodeText),
    Property("KbusCrNum", Kind::read_write, "GETKBUSCRNUM", "SETKBUSCRNUM", true, 22, Type::int16, DecodeWord,
             EncodeWord),
    Property("SymbolicName", Kind::read_write, "GETSYSNAME", "SETSYSNAME", true, 23, Type::text, DecodeSymbolicName,
             EncodeText),
    {"Nothing", Kind::end, {}, {}, false, kSysPropCount, 0, Type::text, nullptr, nullptr, kNoSteps},
}};

const SysPropDesc *FindSysProp(std::string_view name) noexcept
{
	for (const SysPropDesc &row : kSysPropTable) {
		// Stopping at the end row keeps "Nothing" from ever being found.
		if (row.kind == Kind::end)
			break;
		if (row.name == name)
			return &row;
	}
	return nullptr;
}

// ---- decoders ---------------------------------------------------------------

std::optional<SysPropValue> DecodeWholeText(std::span<const std::byte> data)
{
	return std::string(WholeText(data));
}

std::optional<SysPropValue> DecodeModelName(std::span<const std::byte> data)
{
	const std::string_view text = SysNameText(data);
	// With no comma find gives npos, and substr then keeps the whole text; "ABC,xyz" gives "ABC".
	return std::string(text.substr(0, text.find(',')));
}

std::optional<SysPropValue> DecodeSymbolicName(std::span<const std::byte> data)
{
	const std::string_view text = SysNameText(data);
	const std::size_t comma = text.find(',');
	if (comma == std::string_view::npos)
		return std::string();
	// "ABC,xyz,1" gives "xyz,1".
	return std::string(text.substr(comma + 1));
}

std::optional<SysPropValue> DecodeSignedByte(std::span<const std::byte> data)
{
	Reader in(data);
	// The byte is widened with its sign, so 0xFF gives -1.
	const std::int16_t value = in.i8();
	if (!in.ok())
		return std::nullopt;
	return value;
}

std::optional<SysPropValue> DecodeWord(std::span<const std::byte> data)
{
	Reader in(data);
	// Bytes 01 2C give 300.
	const std::int16_t value = in.i16();
	if (!in.ok())
		return std::nullopt;
	return value;
}

std::optional<SysPropValue> DecodeHvPowerSupplyState(std::span<const std::byte> data)
{
	return SignedBytesText(data, 5);
}

std::optional<SysPropValue> DecodeHvClockConfig(std::span<const std::byte> data)
{
	return SignedBytesText(data, 2);
}

std::optional<SysPropValue> DecodeFanStatus(std::span<const std::byte> data)
{
	constexpr std::size_t kRecordBytes = 3;
	// Checking the length first means the loop reads only whole records; empty data gives "".
	// Bytes 01 03 E8 give "1:1000".
	if (data.size() % kRecordBytes != 0)
		return std::nullopt;
	Reader in(data);
	std::string text;
	while (in.remaining() != 0) {
		const int state = in.i8();
		const unsigned speed = in.u16();
		if (!text.empty())
			text += ':';
		text += std::to_string(state) + ':' + std::to_string(speed);
	}
	return text;
}

std::optional<SysPropValue> DecodeSessions(std::span<const std::byte> data)
{
	Reader in(data);
	const std::int16_t count = in.i16();
	in.separator();
	if (!in.ok())
		return std::nullopt;
	std::string text;
	// A count of 0 or less runs no line and gives "".
	for (std::int16_t line = 0; line < count; ++line) {
		for (int field = 0; field < 3; ++field) {
			const std::optional<std::string_view> value = EndedField(in, ':');
			if (!value)
				return std::nullopt;
			text.append(*value).push_back(':');
		}
		const std::optional<std::string_view> value = EndedField(in, '\n');
		if (!value)
			return std::nullopt;
		text.append(*value).push_back('\n');
		// The byte after each line is skipped, and the ok() check then catches a line that ends
		// with the data.
		in.skip(1);
		if (!in.ok())
			return std::nullopt;
	}
	return text;
}

// ---- encoders ---------------------------------------------------------------

void EncodeText(Writer &out, const SysPropValue &value) noexcept
{
	// get_if writes nothing for the other alternative instead of throwing bad_variant_access.
	if (const auto *text = std::get_if<std::string>(&value))
		out.text(*text);
}

void EncodeSplitWord(Writer &out, const SysPropValue &value) noexcept
{
	if (const auto *number = std::get_if<std::int16_t>(&value)) {
		// A value of -2 becomes 0xFFFE and is written as FF ":" FE, three bytes in all.
		const auto word = static_cast<std::uint16_t>(*number);
		out.u8(static_cast<std::uint8_t>(word >> 8)).separator().u8(static_cast<std::uint8_t>(word & 0xFF));
	}
}

void EncodeWord(Writer &out, const SysPropValue &value) noexcept
{
	// The cast keeps the bits, so -1 is sent as FF FF.
	if (const auto *number = std::get_if<std::int16_t>(&value))
		out.u16(static_cast<std::uint16_t>(*number));
}

} // namespace mf4410::wire
