// Request headers, reply headers and the command table, without a socket.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "wire/command_table.h"
#include "wire/reader.h"
#include "wire/writer.h"
#include "wire_bytes.h"

namespace mf4410::wire {
namespace {

using test::Bytes;

// The key's bytes are 1, 2, 3 and 4, so a frame shows it big-endian in order: u32(kKey) equals
// u8(1).u8(2).u8(3).u8(4).
constexpr std::uint32_t kKey = 0x01020304;

// The whole request frame, length prefix included, of `command` with room for no argument bytes;
// `command` must be in the table, as the lookup is dereferenced unchecked.
std::vector<std::byte> FrameOf(std::string_view command, std::uint32_t key)
{
	Writer request = BuildHeader(*FindCommandDesc(command), key, 0);
	const auto frame = request.frame();
	return {frame.begin(), frame.end()};
}

// 50 named commands plus an end row with an empty name; the loop leaves that row out, and only
// LOGIN, at index 0, has a header without the key.
TEST(CommandTable, HoldsFiftyCommandsAndAnEndRow)
{
	EXPECT_EQ(kCommandTable.size(), 51u);
	EXPECT_TRUE(kCommandTable.back().name.empty());
	for (std::size_t i = 0; i + 1 < kCommandTable.size(); ++i) {
		SCOPED_TRACE(kCommandTable[i].name);
		EXPECT_FALSE(kCommandTable[i].name.empty());
		// Finding a row's name at that very row shows that no earlier row has the same name.
		EXPECT_EQ(FindCommandDesc(kCommandTable[i].name), &kCommandTable[i]); // names are unique
		EXPECT_EQ(kCommandTable[i].header_kind, i == 0 ? HeaderKind::name_only : HeaderKind::name_and_key);
	}
	EXPECT_EQ(kCommandTable[0].name, "LOGIN");
	EXPECT_EQ(kCommandTable[16].name, "GETSYSINFO");
	EXPECT_EQ(kCommandTable[49].name, "RS232CMDOFF");
}

// Lookup is case-sensitive and matches neither a prefix nor a name with trailing blanks.
TEST(CommandTable, FindsOnlyExactNames)
{
	EXPECT_EQ(FindCommandDesc(""), nullptr);
	EXPECT_EQ(FindCommandDesc("logout"), nullptr);
	EXPECT_EQ(FindCommandDesc("LOGOUT "), nullptr);
	EXPECT_EQ(FindCommandDesc("LOGOU"), nullptr);
	ASSERT_NE(FindCommandDesc("LOGOUT"), nullptr);
}

TEST(RequestHeader, LogoutIsNameColonAndKeyOnly)
{
	// Length 11 is "LOGOUT:" (7) plus the 4 key bytes, with no colon after the key.
	const std::vector<std::byte> expected = Bytes().u32(11).text("LOGOUT:").u8(1).u8(2).u8(3).u8(4).data();
	EXPECT_EQ(FrameOf("LOGOUT", kKey), expected);
}

TEST(RequestHeader, GetSysInfoEndsWithColonAfterTheKey)
{
	// Length 16 is "GETSYSINFO:" (11), the key (4) and a closing ':' (1); with the same zero
	// argument bytes as LOGOUT, the closing colon depends on the command.
	const std::vector<std::byte> expected = Bytes().u32(16).text("GETSYSINFO:").u32(kKey).sep().data();
	EXPECT_EQ(FrameOf("GETSYSINFO", kKey), expected);
}

TEST(RequestHeader, ArgumentsFollowTheClosingColon)
{
	// The last argument is the argument bytes to make room for: "abc:pwd" is 7. LOGIN's payload
	// carries no key even though one is passed.
	Writer login = BuildHeader(*FindCommandDesc("LOGIN"), kKey, 7);
	login.text("abc").separator().text("pwd");
	EXPECT_TRUE(login.ok());
	const auto payload = login.payload();
	EXPECT_EQ(std::vector<std::byte>(payload.begin(), payload.end()), Bytes().text("LOGIN:abc:pwd").data());

	Writer gateway = BuildHeader(*FindCommandDesc("SETIPGWY"), kKey, 3);
	gateway.text("1.2");
	const auto gw = gateway.payload();
	EXPECT_EQ(std::vector<std::byte>(gw.begin(), gw.end()),
	          Bytes().text("SETIPGWY:").u32(kKey).sep().text("1.2").data());
}

TEST(Writer, RefusesToWriteBeyondItsCapacity)
{
	// Capacity 3: the second u16 does not fit and is not written in part, so the payload stays 2
	// bytes, and any later write is dropped.
	Writer request(3);
	request.u16(1).u16(2);
	EXPECT_FALSE(request.ok());
	request.u8(9); // stays failed
	EXPECT_FALSE(request.ok());
	EXPECT_EQ(request.payload().size(), 2u);
}

TEST(Writer, WipeClearsWhatWasWritten)
{
	Writer request(6);
	request.text("secret");
	request.wipe();
	// The frame begins with the length prefix, so only the payload bytes after it are checked for
	// zeros.
	for (std::byte b : request.frame().subspan(Writer::kLengthBytes))
		EXPECT_EQ(b, std::byte{0});
}

// Frames up to kInlineBytes are held in the writer, longer ones in a buffer
// of their own; a move takes either over whole and leaves a counting writer.
TEST(Writer, FramesInsideAndOutsideTheWriterSurviveAMove)
{
	// The two middle sizes sit on either side of the inline limit: one frame fills it exactly and
	// the next is one byte over.
	for (const std::size_t payload : {std::size_t{0}, Writer::kInlineBytes - Writer::kLengthBytes,
	                                  Writer::kInlineBytes - Writer::kLengthBytes + 1, std::size_t{1000}}) {
		SCOPED_TRACE(payload);
		Writer written(payload);
		for (std::size_t i = 0; i < payload; ++i)
			written.u8(static_cast<std::uint8_t>(i));
		ASSERT_TRUE(written.ok());
		const auto frame = written.frame();
		const std::vector<std::byte> expected(frame.begin(), frame.end());
		EXPECT_EQ(expected.size(), Writer::kLengthBytes + payload);

		Writer moved(std::move(written));
		const auto taken = moved.frame();
		EXPECT_EQ(std::vector<std::byte>(taken.begin(), taken.end()), expected);
		EXPECT_TRUE(written.frame().empty()); // NOLINT(bugprone-use-after-move): a counting writer now
		EXPECT_EQ(written.size(), 0u);
	}
}

TEST(Reader, ShortReadFailsForGoodAndReadsZero)
{
	const Bytes bytes = Bytes().u8(0x12).u8(0x34).u8(0x56);
	Reader reader(bytes);
	EXPECT_EQ(reader.u16(), 0x1234);
	EXPECT_TRUE(reader.ok());
	// A u16 with one byte left reads 0 and leaves that byte unconsumed; the failure sticks for
	// later reads.
	EXPECT_EQ(reader.u16(), 0); // one byte left
	EXPECT_FALSE(reader.ok());
	EXPECT_EQ(reader.u8(), 0); // still failed, although a byte is left
	EXPECT_EQ(reader.remaining(), 1u);
	EXPECT_TRUE(reader.bytes(1).empty());
}

TEST(Reader, TextStopsAtSeparatorNulOrEnd)
{
	const Bytes bytes = Bytes().text("ab:c").u8(0).text("de");
	Reader reader(bytes);
	// Each call consumes its stopper: "c" ends at the NUL, "de" at the end of the bytes.
	EXPECT_EQ(reader.text_until(':'), "ab");
	EXPECT_EQ(reader.text_until(':'), "c");
	EXPECT_EQ(reader.text_until(':'), "de");
	EXPECT_TRUE(reader.ok());
	EXPECT_EQ(reader.remaining(), 0u);
}

TEST(Reader, RefusesCountsTheBytesCannotHold)
{
	const Bytes bytes = Bytes().u32(0).u16(0);
	Reader reader(bytes);
	// Six bytes hold 3 items of 2 bytes but not 4; a refused count also fails the reader.
	EXPECT_TRUE(reader.expect_at_least(3, 2));
	EXPECT_FALSE(reader.expect_at_least(4, 2));
	EXPECT_FALSE(reader.ok());
}

// `parsed` is whether ParseReply should give a header; `data_offset` is the index in `reply` where
// the data part begins.
struct ReplyCase {
	const char *name;
	const char *command;
	Bytes reply;
	bool parsed;
	std::int16_t status;
	std::string message;
	std::size_t data_offset;
};

// The command echo a reply begins with; LOGIN's has no key, as its request header has none.
Bytes Echo(std::string_view command)
{
	Bytes echo;
	echo.text(command).sep();
	if (command != "LOGIN")
		echo.u32(kKey).sep();
	return echo;
}

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const ReplyCase &c, std::ostream *out)
{
	*out << c.name;
}

class ParseReplyTest : public testing::TestWithParam<ReplyCase>
{};

TEST_P(ParseReplyTest, ReadsStatusMessageAndDataOffset)
{
	const ReplyCase &c = GetParam();
	const std::optional<ReplyHeader> header = ParseReply(*FindCommandDesc(c.command), c.reply);
	ASSERT_EQ(header.has_value(), c.parsed);
	if (!c.parsed)
		return;
	EXPECT_EQ(header->status, c.status);
	EXPECT_EQ(header->message, c.message);
	EXPECT_EQ(header->data_offset, c.data_offset);
}

// LOGOUT's echo is 12 bytes, so its message starts at 15. A nonzero status keeps the whole rest as
// the message, colons included, and the offset lands at the end: 18 + 9 = 27. A command without
// data keeps its colons too: 15 + 4 = 19. A NUL ends the message and the offset stays on the NUL:
// 15 + 2 = 17. LOGIN's message starts at 9, so "ok:" puts its data at 12. A bare status gives 12 +
// 2 = 14 and an empty message.
INSTANTIATE_TEST_SUITE_P(
    Replies, ParseReplyTest,
    testing::Values(
        // "GETCHNAME:" + key + ":" is 15 bytes, status 2, ":" 1: the message starts at 18.
        ReplyCase{"DataAfterOk", "GETCHNAME", Echo("GETCHNAME").u16(0).sep().text("ok:").text("ch0").u8(0), true, 0,
                  "ok", 21},
        ReplyCase{"ErrorKeepsWholeText", "GETCHNAME", Echo("GETCHNAME").u16(3).sep().text("bad: slot"), true, 3,
                  "bad: slot", 27},
        ReplyCase{"NegativeStatus", "LOGOUT", Echo("LOGOUT").u16(0xFFFE).sep().text("no"), true, -2, "no", 17},
        ReplyCase{"NoDataCommandKeepsColons", "LOGOUT", Echo("LOGOUT").u16(0).sep().text("ok:x"), true, 0, "ok:x", 19},
        ReplyCase{"MessageEndsAtNul", "LOGOUT", Echo("LOGOUT").u16(0).sep().text("ok").u8(0).text("junk"), true, 0,
                  "ok", 17},
        ReplyCase{"NoColonMeansNoData", "GETCHNAME", Echo("GETCHNAME").u16(0).sep().text("ok"), true, 0, "ok", 20},
        ReplyCase{"LoginEchoHasNoKey", "LOGIN", Echo("LOGIN").u16(0).sep().text("ok:").u32(kKey), true, 0, "ok", 12},
        ReplyCase{"StatusWithoutMessage", "LOGOUT", Echo("LOGOUT").u16(7), true, 7, "", 14},
        ReplyCase{"EmptyReply", "LOGOUT", Bytes(), false, 0, "", 0},
        ReplyCase{"EchoOnly", "LOGOUT", Echo("LOGOUT"), false, 0, "", 0},
        ReplyCase{"HalfAStatus", "LOGOUT", Echo("LOGOUT").u8(0), false, 0, "", 0}),
    [](const testing::TestParamInfo<ReplyCase> &info) { return std::string(info.param.name); });

TEST(EchoMatches, NeedsTheNameAndTheKeyOfTheRequest)
{
	const CommandDesc &get = *FindCommandDesc("GETCHPARAM");
	// The match needs the exact name followed by its colon (GETCHPARAMS is refused), the request's
	// key, and an echo that is complete.
	EXPECT_TRUE(EchoMatches(get, kKey, Echo("GETCHPARAM").u16(0)));
	EXPECT_FALSE(EchoMatches(get, kKey + 1, Echo("GETCHPARAM").u16(0)));
	EXPECT_FALSE(EchoMatches(get, kKey, Echo("GETCHNAME").u16(0)));
	EXPECT_FALSE(EchoMatches(get, kKey, Echo("GETCHPARAMS").u16(0)));
	EXPECT_FALSE(EchoMatches(get, kKey, Bytes().text("GETCHPARAM:").u8(1)));
	EXPECT_FALSE(EchoMatches(get, kKey, Bytes()));
}

} // namespace
} // namespace mf4410::wire
