// System-property and group decoders and encoders, without a socket.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wire/group.h"
#include "wire/sys_prop.h"
#include "wire_bytes.h"

namespace mf4410::wire {
namespace {

using test::Bytes;

// Each value is cut to one byte through test::Bytes.
std::vector<std::byte> Raw(std::initializer_list<unsigned> values)
{
	Bytes out;
	for (unsigned v : values)
		out.u8(static_cast<std::uint8_t>(v));
	return out.data();
}

std::vector<std::byte> Text(std::string_view text)
{
	return Bytes().text(text).data();
}

// This is one decoder run: the decoder, its input bytes and the expected value.
struct DecodeCase {
	const char *what;
	SysPropDecoder decode;
	std::vector<std::byte> data;
	std::optional<SysPropValue> expected; // nothing: refused as malformed
};

TEST(SysPropDecoder, DecodesEachRowsDataAsTheTableSays)
{
	// 70 'M', a comma and 14 characters make 85. Only the first 79 characters are kept, which
	// leaves "Hall B c" after the comma.
	const std::string long_name = std::string(70, 'M') + ",Hall B crate 7"; // 85 characters
	// The comma sits at index 85, beyond the 79 kept characters. So the symbolic name is empty and
	// the model name is 79 'M'.
	const std::string late_comma = std::string(85, 'M') + ",x";
	// HvPwSM reads five signed bytes and ignores the rest, so 255 gives -1. FanStat reads
	// three-byte records: a signed state and a big-endian unsigned speed, where 0x09C4 is 2500.
	// Words are big-endian, so 1, 2 gives 258.
	const std::vector<DecodeCase> cases = {
	    {"HvPwSM signed bytes", DecodeHvPowerSupplyState, Raw({1, 255, 3, 4, 5, 9}), "1:-1:3:4:5"},
	    {"HvPwSM short", DecodeHvPowerSupplyState, Raw({1, 255, 3, 4}), std::nullopt},
	    {"HVClkConf", DecodeHvClockConfig, Raw({0x80, 0x7F}), "-128:127"},
	    {"HVClkConf short", DecodeHvClockConfig, Raw({1}), std::nullopt},
	    {"FanStat two records", DecodeFanStatus, Raw({1, 0x09, 0xC4, 0, 0, 0}), "1:2500:0:0"},
	    {"FanStat signed state, unsigned speed", DecodeFanStatus, Raw({0xFF, 0xFF, 0xFF}), "-1:65535"},
	    {"FanStat no fans", DecodeFanStatus, {}, ""},
	    {"FanStat cut record", DecodeFanStatus, Raw({1, 0x09, 0xC4, 2}), std::nullopt},
	    {"ModelName", DecodeModelName, Text("Mf4410,Hall B crate"), "Mf4410"},
	    {"SymbolicName keeps blanks", DecodeSymbolicName, Text("Mf4410,Hall B crate"), "Hall B crate"},
	    {"SymbolicName keeps later commas", DecodeSymbolicName, Text("Mf4410,a,b"), "a,b"},
	    {"ModelName without comma", DecodeModelName, Text("Mf4410"), "Mf4410"},
	    {"SymbolicName without comma", DecodeSymbolicName, Text("Mf4410"), ""},
	    {"ModelName within 79 characters", DecodeModelName, Text(std::string(90, 'M')), std::string(79, 'M')},
	    {"symbolic name cut at 79 characters", DecodeSymbolicName, Text(long_name), "Hall B c"},
	    {"comma beyond 79 characters", DecodeSymbolicName, Text(late_comma), ""},
	    {"model before a late comma", DecodeModelName, Text(late_comma), std::string(79, 'M')},
	    {"whole text stops at NUL", DecodeWholeText, Bytes().text("2.05").u8(0).text("x").data(), "2.05"},
	    {"whole text", DecodeWholeText, Text("192.168.1.1"), "192.168.1.1"},
	    {"signed byte", DecodeSignedByte, Raw({0xFE, 7}), std::int16_t{-2}},
	    {"signed byte missing", DecodeSignedByte, {}, std::nullopt},
	    {"word big-endian", DecodeWord, Raw({1, 2}), std::int16_t{258}},
	    {"word high bit", DecodeWord, Raw({0x80, 0x01}), std::int16_t{-32767}},
	    {"word short", DecodeWord, Raw({1}), std::nullopt},
	};
	for (const DecodeCase &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(c.decode(c.data), c.expected);
	}
}

TEST(SysPropDecoder, SessionsGivesOneLinePerActiveSession)
{
	// Each session line ends with a line feed followed by ':'. The decoder drops that ':' and
	// joins the lines.
	const Bytes two = Bytes()
	                      .u16(2)
	                      .sep()
	                      .text("1:operator:127.0.0.1:TCP/IP since 09:00\n:")
	                      .text("2:guest:127.0.0.2:TCP/IP since 09:05\n:");
	EXPECT_EQ(DecodeSessions(two),
	          SysPropValue("1:operator:127.0.0.1:TCP/IP since 09:00\n2:guest:127.0.0.2:TCP/IP since 09:05\n"));

	// A zero or negative count gives empty text, not a refusal.
	for (const std::int16_t count : {0, -3}) {
		SCOPED_TRACE(count);
		EXPECT_EQ(DecodeSessions(Bytes().u16(static_cast<std::uint16_t>(count)).sep()), SysPropValue(""));
	}

	const std::pair<const char *, Bytes> malformed[] = {
	    {"no count", Bytes().u8(0)},
	    {"more lines than data", Bytes().u16(2).sep().text("1:a:b:c\n:")},
	    {"field without its colon", Bytes().u16(1).sep().text("1:a:b")},
	    {"text without its line feed", Bytes().u16(1).sep().text("1:a:b:c")},
	    {"missing trailing byte", Bytes().u16(1).sep().text("1:a:b:c\n")},
	};
	for (const auto &[what, data] : malformed) {
		SCOPED_TRACE(what);
		EXPECT_EQ(DecodeSessions(data), std::nullopt);
	}
}

// What `encode` writes for `value`.
std::vector<std::byte> Encoded(SysPropEncoder encode, const SysPropValue &value)
{
	// The writer's output is collected into a byte vector.
	return test::Written([&](Writer &out) { encode(out, value); });
}

TEST(SysPropEncoder, WritesTheSetArgumentFields)
{
	// A split word is its high byte, ':', then its low byte.
	EXPECT_EQ(Encoded(EncodeSplitWord, std::int16_t{258}), Raw({1, ':', 2}));
	EXPECT_EQ(Encoded(EncodeSplitWord, std::int16_t{-1}), Raw({0xFF, ':', 0xFF}));
	EXPECT_EQ(Encoded(EncodeWord, std::int16_t{5}), Raw({0, 5}));
	EXPECT_EQ(Encoded(EncodeText, std::string("10.0.0.254")), Text("10.0.0.254"));
	// Empty text writes no bytes at all.
	EXPECT_EQ(Encoded(EncodeText, std::string()), std::vector<std::byte>());
}

TEST(SysPropTable, ListsPropertiesAndCommandsInTableOrder)
{
	const std::vector<std::string_view> properties = {
	    "Sessions",   "ModelName", "SwRelease", "GenSignCfg", "FrontPanIn", "FrontPanOut",
	    "ResFlagCfg", "ResFlag",   "HvPwSM",    "FanStat",    "ClkFreq",    "HVClkConf",
	    "IPAddr",     "IPNetMsk",  "IPGw",      "RS232Par",   "KbusCrNum",  "SymbolicName"};
	const std::vector<std::string_view> commands = {"Kill", "ClearAlarm", "EnMsg", "DisMsg", "Format", "RS232CmdOff"};
	std::vector<std::string_view> seen_properties, seen_commands;
	for (std::size_t i = 0; i < kSysPropCount; ++i) {
		const SysPropDesc &row = kSysPropTable[i];
		// Each row's number equals its index in the table.
		EXPECT_EQ(row.number, static_cast<std::int32_t>(i));
		(row.kind == SysPropKind::command ? seen_commands : seen_properties).push_back(row.name);
		// A readable row can be decoded unless it is unavailable; a writable one encoded.
		if (row.kind != SysPropKind::command && row.available) {
			EXPECT_NE(row.decode, nullptr) << row.name;
		}
		// An encoder is present exactly on read_write rows.
		EXPECT_EQ(row.kind == SysPropKind::read_write, row.encode != nullptr) << row.name;
	}
	EXPECT_EQ(seen_properties, properties);
	EXPECT_EQ(seen_commands, commands);
	// The row at kSysPropCount ends the table, and FindSysProp must never return it.
	EXPECT_EQ(kSysPropTable[kSysPropCount].kind, SysPropKind::end);
	EXPECT_EQ(kSysPropTable[kSysPropCount].name, "Nothing");
}

TEST(SysPropTable, FindsNamesExactlyAndNeverTheEndRow)
{
	ASSERT_NE(FindSysProp("SymbolicName"), nullptr);
	EXPECT_EQ(FindSysProp("SymbolicName")->set_command, "SETSYSNAME");
	EXPECT_EQ(FindSysProp("SymbolicName")->get_command, "GETSYSNAME");
	// Names are matched exactly: a case change, a trailing blank, a prefix, the empty name and the
	// end row all miss.
	for (const char *name : {"Nothing", "modelname", "ModelName ", "", "Model"}) {
		SCOPED_TRACE(name);
		EXPECT_EQ(FindSysProp(name), nullptr);
	}
}

TEST(GroupMembers, DecodesTheCountAndWordsInHostOrder)
{
	EXPECT_EQ(DecodeGroupMembers(Bytes().u16(0).sep()), std::vector<std::uint32_t>());
	// A count of zero is accepted with or without the separator.
	EXPECT_EQ(DecodeGroupMembers(Bytes().u16(0)), std::vector<std::uint32_t>());
	// The trailing byte 9 after the announced words is ignored.
	EXPECT_EQ(DecodeGroupMembers(Bytes().u16(2).sep().u32(65537).u32(0xFFFFFFFFu).u8(9)),
	          (std::vector<std::uint32_t>{65537, 0xFFFFFFFFu}));
	// The second word has only two of its four bytes, so the reply is refused.
	EXPECT_EQ(DecodeGroupMembers(Bytes().u16(2).sep().u32(1).u16(0)), std::nullopt);
	EXPECT_EQ(DecodeGroupMembers(Bytes().u16(0xFFFF).sep()), std::nullopt);
	// A single byte cannot hold the 16-bit count.
	EXPECT_EQ(DecodeGroupMembers(Bytes().u8(0)), std::nullopt);
}

TEST(GroupMembers, WritesGroupCountAndWordsBigEndian)
{
	const std::uint32_t members[] = {65537, 2};
	// Group 7 is written as 0, 7, then the count 2, then each word as four bytes.
	EXPECT_EQ(test::Written([&](Writer &out) { WriteMemberList(out, 7, members); }),
	          Raw({0, 7, ':', 0, 2, ':', 0, 1, 0, 1, 0, 0, 0, 2}));
}

} // namespace
} // namespace mf4410::wire
