// The link of a session against scripted loopback peers (127.0.2.200 and
// up), through the library's internals with time-outs cut to a fraction of a
// second.  The exported library keeps its full time-outs; the session tests
// wait them out once each.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "loopback.h"
#include "session/exchange.h"
#include "session/link.h"
#include "session/session.h"
#include "wire/command_table.h"

namespace {

using Clock = std::chrono::steady_clock;
using mf4410::session::Session;
using mf4410::test::ScriptedPeer;
using std::chrono::milliseconds;

// A reply frame of `payload_bytes`: the echo of GETSYSINFO with key 0 and
// status 0, the message "ok", then NUL filler.
std::vector<std::byte> Frame(std::size_t payload_bytes)
{
	std::vector<std::byte> frame(4 + payload_bytes, std::byte{0});
	for (int i = 0; i < 4; ++i)
		frame[static_cast<std::size_t>(i)] = std::byte((payload_bytes >> (24 - 8 * i)) & 0xFF);
	const std::string head = std::string("GETSYSINFO:") + std::string(4, '\0') + ":" + std::string(2, '\0') + ":ok";
	for (std::size_t i = 0; i < head.size() && i < payload_bytes; ++i)
		frame[4 + i] = std::byte(static_cast<unsigned char>(head[i]));
	return frame;
}

class LinkTest : public testing::Test
{
protected:
	static constexpr milliseconds kShort{300};

	void SetUp() override
	{
		saved_ = mf4410::session::Timeouts();
		mf4410::session::Timeouts() = {kShort, kShort, kShort, kShort};
		ASSERT_FALSE(peer_.address().empty());
		ASSERT_EQ(mf4410::session::OpenLink(session_, "TCP/IP", peer_.address()), 0) << session_.message();
		ASSERT_TRUE(peer_.accept());
	}
	void TearDown() override { mf4410::session::Timeouts() = saved_; }

	// One GETSYSINFO exchange with `argument_bytes` of filler behind its header.
	Mf4410Status ask(std::size_t argument_bytes = 0)
	{
		const std::vector<std::byte> filler(argument_bytes, std::byte{'a'});
		mf4410::session::Exchange exchange(session_, "GETSYSINFO",
		                                   [&](mf4410::wire::Writer &out) { out.bytes(filler); });
		const Mf4410Status status = exchange.run();
		reply_ = exchange.reply();
		return status;
	}

	mf4410::session::LinkTimeouts saved_;
	ScriptedPeer peer_;
	Session session_;
	std::vector<std::byte> reply_;
};

TEST_F(LinkTest, SendToAPeerThatStopsReadingGivesUpAtTheDeadline)
{
	// Each request times out waiting for its reply until the buffers on both
	// sides are full; then the send itself waits, and gives up.
	constexpr std::size_t kRequestBytes = 64 * 1024;
	mf4410::session::Timeouts().reply_start = milliseconds(10);
	Mf4410Status status = 0;
	milliseconds last{0};
	for (int i = 0; i < 400 && status != MF4410_ERR_SEND; ++i) {
		const auto start = Clock::now();
		status = ask(kRequestBytes);
		last = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
		ASSERT_TRUE(status == MF4410_ERR_TIMEOUT || status == MF4410_ERR_SEND) << status << session_.message();
	}
	ASSERT_EQ(status, MF4410_ERR_SEND);
	EXPECT_EQ(std::string(session_.message()), "Operating System Error: " + std::to_string(ETIMEDOUT));
	EXPECT_GE(last, kShort - milliseconds(5));
	EXPECT_LT(last, kShort + milliseconds(1000));
	EXPECT_TRUE(session_.link_out_of_step); // part of the request may have gone out
}

TEST_F(LinkTest, ReplyOfTheLongestLengthIsTakenAndOneByteMoreIsRefused)
{
	const std::vector<std::byte> longest = Frame(MF4410_MAX_REPLY_BYTES);
	const std::vector<std::byte> too_long = Frame(MF4410_MAX_REPLY_BYTES + 1);
	std::thread crate([&] { peer_.write(longest) && peer_.write(too_long); });
	// 16 MiB over loopback on a busy machine: no time-out is tested here.
	mf4410::session::Timeouts().reply_start = milliseconds(20000);
	mf4410::session::Timeouts().reply_rest = milliseconds(20000);
	EXPECT_EQ(ask(), MF4410_OK) << session_.message();
	EXPECT_EQ(reply_.size(), std::size_t{MF4410_MAX_REPLY_BYTES});
	EXPECT_FALSE(session_.link_out_of_step);

	EXPECT_EQ(ask(), MF4410_ERR_NO_MEMORY);
	EXPECT_STREQ(session_.message(), "User Memory not sufficient for communication");
	EXPECT_TRUE(session_.link_out_of_step);
	mf4410::session::CloseLink(session_); // the rest of the long frame is never read
	crate.join();
}

TEST_F(LinkTest, ReplyThatArrivesAByteAtATimeIsTakenWhole)
{
	const std::vector<std::byte> frame = Frame(40);
	// 44 bytes 5 ms apart, each read taking what has come; the limits are wide
	// enough that a loaded machine's late wake-ups do not reach them.
	mf4410::session::Timeouts().reply_start = milliseconds(5000);
	mf4410::session::Timeouts().reply_rest = milliseconds(5000);
	std::thread crate([&] { peer_.write(frame, milliseconds(5)); });
	EXPECT_EQ(ask(), MF4410_OK) << session_.message();
	crate.join();
	EXPECT_EQ(reply_, std::vector<std::byte>(frame.begin() + 4, frame.end()));
	EXPECT_STREQ(session_.message(), "ok");
	EXPECT_FALSE(session_.link_out_of_step);
}

TEST_F(LinkTest, ReplyTrickledSlowerThanItsDeadlineEndsAtTheDeadline)
{
	// 204 bytes 5 ms apart take a second; every byte is read as it comes, and
	// none of those reads may carry the wait past the 300 ms the rest has.
	const std::vector<std::byte> frame = Frame(200);
	mf4410::session::Timeouts().reply_start = milliseconds(5000);
	std::thread crate([&] { peer_.write(frame, milliseconds(5)); });
	const auto start = Clock::now();
	EXPECT_EQ(ask(), MF4410_ERR_TIMEOUT);
	const auto waited = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
	EXPECT_STREQ(session_.message(), "Timeout from server");
	EXPECT_GE(waited, kShort);
	EXPECT_LT(waited, kShort + milliseconds(1000));
	EXPECT_TRUE(session_.link_out_of_step);
	mf4410::session::CloseLink(session_); // the crate's next byte finds the link gone
	crate.join();
}

TEST_F(LinkTest, FramesBehindAMalformedReplyAreReadWholeNotCut)
{
	// A reply cut short to its first byte, then another session's reply, half
	// of which has come when the malformed one is read.
	std::vector<std::byte> foreign = Frame(40);
	foreign[4 + 11] = std::byte{0x7F}; // the first byte of the key
	const auto half = foreign.begin() + 20;
	std::vector<std::byte> first = {std::byte{0}, std::byte{0}, std::byte{0}, std::byte{1}, std::byte{'G'}};
	first.insert(first.end(), foreign.begin(), half);
	ASSERT_TRUE(peer_.write(first));
	std::this_thread::sleep_for(milliseconds(50)); // all of it arrives before the read
	EXPECT_EQ(ask(), MF4410_ERR_RECEIVE);
	EXPECT_STREQ(session_.message(), "Malformed reply from server");
	EXPECT_TRUE(session_.link_out_of_step);

	std::vector<std::byte> rest(half, foreign.end());
	const std::vector<std::byte> ours = Frame(30);
	rest.insert(rest.end(), ours.begin(), ours.end());
	ASSERT_TRUE(peer_.write(rest));
	std::this_thread::sleep_for(milliseconds(50));
	EXPECT_EQ(ask(), MF4410_OK) << session_.message();
	EXPECT_EQ(reply_, std::vector<std::byte>(ours.begin() + 4, ours.end()));
	EXPECT_FALSE(session_.link_out_of_step);
}

TEST_F(LinkTest, TwoRepliesInOneReadAreTakenOneByOne)
{
	std::vector<std::byte> both = Frame(30);
	const std::vector<std::byte> second = Frame(50);
	both.insert(both.end(), second.begin(), second.end());
	ASSERT_TRUE(peer_.write(both));
	std::this_thread::sleep_for(milliseconds(50)); // both frames arrive before the first read
	EXPECT_EQ(ask(), MF4410_OK) << session_.message();
	EXPECT_EQ(reply_.size(), 30u);
	EXPECT_EQ(ask(), MF4410_OK) << session_.message();
	EXPECT_EQ(reply_.size(), 50u);
}

// The session keeps the room of its replies from one exchange to the next,
// but no more than its receive buffer keeps.
TEST_F(LinkTest, TheRoomOfALongReplyIsGivenBackWithTheNextShortOne)
{
	constexpr std::size_t kLong = 4 * mf4410::net::ReceiveBuffer::kKeptBytes;
	std::vector<std::byte> both = Frame(kLong);
	const std::vector<std::byte> second = Frame(30);
	both.insert(both.end(), second.begin(), second.end());
	std::thread crate([&] { peer_.write(both); });
	EXPECT_EQ(ask(), MF4410_OK) << session_.message();
	EXPECT_EQ(reply_.size(), kLong);
	EXPECT_EQ(ask(), MF4410_OK) << session_.message();
	EXPECT_EQ(reply_.size(), 30u);
	EXPECT_LE(session_.reply.capacity(), mf4410::net::ReceiveBuffer::kKeptBytes);
	crate.join();
}

} // namespace
