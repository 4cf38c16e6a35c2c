// A crate that sends frames that are not the reply to the request: a second
// copy of a reply, a reply under another command's name or another session's
// key, floods of short frames.  Each call returns its own value or fails with
// its status within its deadline, never with an earlier call's answer, and the
// calls after it and the logout work.  Through the library's internals, whose
// reply time-out a test may cut short.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "crate_fixture.h"
#include "mf4410lib.h"
#include "session/link.h"
#include "session/login.h"
#include "session/session.h"
#include "session/values.h"

namespace {

using Clock = std::chrono::steady_clock;
using cratesim::FaultAction;
using mf4410::test::CrateTest;
using mf4410::test::kPassword;
using mf4410::test::kUser;
using std::chrono::milliseconds;

constexpr std::uint16_t kSlot = 0; // the built-in crate's R4810
constexpr std::uint16_t kChannel = 0;
constexpr float kV0Set = 1500.0f; // volts
constexpr float kI0Set = 200.0f;  // microamperes
constexpr std::size_t kFloodFrames = 1'000'000;

// The three calls of every case, in this order.
enum class Call { name, v0set, i0set };

struct Hostile {
	const char *name;
	cratesim::Fault fault;
	std::optional<Call> failing; // the call that fails, with `status` and `text`
	Mf4410Status status;
	const char *text;
};

void PrintTo(const Hostile &c, std::ostream *out)
{
	*out << c.name;
}

cratesim::Fault Twice(const char *command)
{
	return cratesim::fault_on(command, FaultAction::reply_twice);
}

class HostileCrateTest : public CrateTest, public testing::WithParamInterface<Hostile>
{
protected:
	static constexpr milliseconds kDeadline{2000};

	void SetUp() override
	{
		CrateTest::SetUp();
		saved_ = mf4410::session::Timeouts();
		mf4410::session::Timeouts().reply_start = kDeadline;
		mf4410::session::Timeouts().reply_rest = kDeadline;
		crate_.edit([](cratesim::Crate &crate) {
			cratesim::Channel &channel = crate.slots[kSlot]->channels[kChannel];
			channel.params.find("V0Set")->set_scaled(kV0Set);
			channel.params.find("I0Set")->set_scaled(kI0Set);
		});
	}
	void TearDown() override { mf4410::session::Timeouts() = saved_; }

	// Makes `call` and checks what it gives, and that it gave it within its deadline.
	void make(mf4410::session::Session &session, Call call)
	{
		const Hostile &c = GetParam();
		const std::uint16_t channels[] = {kChannel};
		char names[1][MF4410_CHANNEL_NAME_CELL] = {};
		float value = -1.0f;
		const auto start = Clock::now();
		const Mf4410Status status =
		    call == Call::name ? mf4410::session::GetChannelNames(session, kSlot, channels, names)
		                       : mf4410::session::GetChannelValues(
		                             session, kSlot, call == Call::v0set ? "V0Set" : "I0Set", channels, &value);
		EXPECT_LT(Clock::now() - start, kDeadline + milliseconds(1000));
		if (c.failing == call) {
			EXPECT_EQ(status, c.status);
			EXPECT_STREQ(session.message(), c.text);
			return;
		}
		ASSERT_EQ(status, MF4410_OK) << session.message();
		switch (call) {
		case Call::name: EXPECT_STREQ(names[0], "CH00"); break;
		case Call::v0set: EXPECT_EQ(value, kV0Set); break;
		case Call::i0set: EXPECT_EQ(value, kI0Set); break;
		}
	}

	mf4410::session::LinkTimeouts saved_;
};

TEST_P(HostileCrateTest, EachCallGetsItsOwnReplyAndTheLogoutWorks)
{
	const Mf4410Handle h = mf4410::session::Login("TCP/IP", address(), kUser, kPassword);
	ASSERT_GE(h, 0) << mf4410::session::LogInOutMsg();
	mf4410::session::Session &session = *mf4410::session::SessionFor(h);
	crate_.add_fault(GetParam().fault);
	for (Call call : {Call::name, Call::v0set, Call::i0set}) {
		SCOPED_TRACE(static_cast<int>(call));
		make(session, call);
	}
	EXPECT_EQ(mf4410::session::Logout(h), MF4410_OK) << mf4410::session::LogInOutMsg();
}

// A frame of one byte that is the first byte of the echo ("G") is a reply cut
// short; any other byte makes a frame that is not the reply.
INSTANTIATE_TEST_SUITE_P(
    Crates, HostileCrateTest,
    testing::Values(Hostile{"DuplicateReply", Twice("GETCHNAME"), std::nullopt, 0, ""},
                    Hostile{"ForeignCommandFirst", cratesim::foreign_command_first("GETCHPARAM", "GETBDPARAM"),
                            std::nullopt, 0, ""},
                    Hostile{"ForeignCommandNamedLikeAPrefix",
                            cratesim::foreign_command_first("GETCHPARAM", "GETCHPARAMS"), std::nullopt, 0, ""},
                    Hostile{"ForeignKeyFirst", cratesim::fault_on("GETCHPARAM", FaultAction::foreign_key_first),
                            std::nullopt, 0, ""},
                    Hostile{"ForeignFloodFirst", cratesim::flood("GETCHPARAM", kFloodFrames, {'x'}, true), std::nullopt,
                            0, ""},
                    Hostile{"ForeignFloodInstead", cratesim::flood("GETCHPARAM", kFloodFrames, {'x'}, false),
                            Call::v0set, MF4410_ERR_TIMEOUT, "Timeout from server"},
                    Hostile{"EchoPrefixFloodFirst", cratesim::flood("GETCHNAME", kFloodFrames, {'G'}, true), Call::name,
                            MF4410_ERR_RECEIVE, "Malformed reply from server"},
                    Hostile{"EchoPrefixFloodInstead", cratesim::flood("GETCHPARAM", kFloodFrames, {'G'}, false),
                            Call::v0set, MF4410_ERR_RECEIVE, "Malformed reply from server"},
                    Hostile{"EmptyFramesInstead", cratesim::flood("GETCHPARAM", 1000, {}, false), Call::v0set,
                            MF4410_ERR_RECEIVE, "Malformed reply from server"}),
    [](const testing::TestParamInfo<Hostile> &info) { return std::string(info.param.name); });

using HostileLoginTest = CrateTest;

// A LOGIN reply echoes the name alone: a second copy of it or a frame under
// another name is not taken for a reply of the requests after it.
TEST_F(HostileLoginTest, LoginTakesItsOwnReplyAndTheNextExchangeItsOwn)
{
	for (const cratesim::Fault &fault :
	     {Twice("LOGIN"), cratesim::foreign_command_first("LOGIN", "LOGOUT"), Twice("GETSYSINFO")}) {
		SCOPED_TRACE(fault.command);
		crate_.add_fault(fault);
		const Mf4410Handle h = Mf4410Login("TCP/IP", address(), kUser, kPassword);
		ASSERT_GE(h, 0) << Mf4410LogInOutErr();
		const std::uint16_t channels[] = {kChannel};
		float value = -1.0f;
		EXPECT_EQ(Mf4410GetChParam(h, kSlot, "V0Set", 1, channels, &value), MF4410_OK) << Mf4410GetError(h);
		EXPECT_EQ(value, 100.0f); // the built-in crate's
		EXPECT_EQ(Mf4410Logout(h), MF4410_OK) << Mf4410LogInOutErr();
	}
}

// A logout answered with a reply cut short leaves the link out of step, like
// one that times out: the session keeps its handle and text, its socket goes.
TEST_F(HostileLoginTest, LogoutAnsweredWithAReplyCutShortReleasesTheLink)
{
	const Mf4410Handle h = Mf4410Login("TCP/IP", address(), kUser, kPassword);
	ASSERT_GE(h, 0) << Mf4410LogInOutErr();
	crate_.add_fault(cratesim::send_bytes("LOGOUT", {0, 0, 0, 1, 'L'}));
	EXPECT_EQ(Mf4410Logout(h), MF4410_ERR_RECEIVE);
	EXPECT_STREQ(Mf4410LogInOutErr(), "Malformed reply from server");
	EXPECT_STREQ(Mf4410GetError(h), "Malformed reply from server");
	EXPECT_EQ(Mf4410GetSysInfo(h), MF4410_ERR_SEND); // at once, on the closed link
	EXPECT_EQ(crate_.requests().size(), 3u);         // LOGIN, GETSYSINFO and the LOGOUT
}

} // namespace
