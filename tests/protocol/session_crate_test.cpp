// Exported session functions against the emulated crate: requests on the
// wire, handle numbering, refusals, transport failures and resynchronisation.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "crate_fixture.h"
#include "mf4410lib.h"

namespace {

using Clock = std::chrono::steady_clock;
using cratesim::FaultAction;
using mf4410::test::CrateTest;
using mf4410::test::kPassword;
using mf4410::test::kUser;

// Adds a login helper to the crate fixture and records handles that TearDown must close.
class SessionCrateTest : public CrateTest
{
protected:
	Mf4410Handle login(const char *password = kPassword) { return Mf4410Login("TCP/IP", address(), kUser, password); }

	// Logs out every handle recorded by login_kept, even when the test stopped at a failed
	// assertion.
	void TearDown() override
	{
		for (Mf4410Handle h : open_)
			Mf4410Logout(h);
	}

	// Records only handles of 0 or more, since -1 marks a failed login.
	Mf4410Handle login_kept()
	{
		const Mf4410Handle h = login();
		if (h >= 0)
			open_.push_back(h);
		return h;
	}

	std::vector<Mf4410Handle> open_;
};

TEST_F(SessionCrateTest, SendsLoginGetSysInfoAndLogoutByteForByte)
{
	const Mf4410Handle h = login();
	ASSERT_GE(h, 0) << Mf4410LogInOutErr();
	EXPECT_STREQ(Mf4410LogInOutErr(), "ok");
	ASSERT_EQ(Mf4410Logout(h), MF4410_OK) << Mf4410LogInOutErr();

	const std::vector<std::string> sent = requests();
	ASSERT_EQ(sent.size(), 3u);
	EXPECT_EQ(sent[0], std::string("LOGIN:") + kUser + ":" + kPassword);
	// The request is 16 bytes: "GETSYSINFO:" (11 bytes), then a 4-byte key, then ':'.
	ASSERT_EQ(sent[1].size(), 16u);
	EXPECT_EQ(sent[1].substr(0, 11), "GETSYSINFO:");
	EXPECT_EQ(sent[1].back(), ':');
	const std::string key = sent[1].substr(11, 4);
	// The logout reuses the 4 key bytes from GETSYSINFO, so it is 7 + 4 = 11 bytes.
	EXPECT_EQ(sent[2], "LOGOUT:" + key); // 11 bytes, no trailing ":"
}

TEST_F(SessionCrateTest, HandlesCountSuccessfulLoginsOnly)
{
	const Mf4410Handle first = login();
	ASSERT_GE(first, 0) << Mf4410LogInOutErr();
	EXPECT_EQ(login(), first + 1);
	EXPECT_EQ(login("wrong"), -1);
	// The "RS232" transport is refused with -1 and, like a wrong password, uses up no handle
	// number.
	EXPECT_EQ(Mf4410Login("RS232", address(), kUser, kPassword), -1);
	EXPECT_EQ(login(), first + 2); // the failed logins used no number
	EXPECT_EQ(Mf4410Logout(first), MF4410_OK);
	EXPECT_EQ(login(), first + 3); // a logged-out handle is not given out again
	// Once a handle is logged out, any call on it, including a second logout, gives NO_SYSTEM.
	EXPECT_EQ(Mf4410GetSysInfo(first), MF4410_ERR_NO_SYSTEM);
	EXPECT_STREQ(Mf4410GetError(first), "System NOT Present");
	EXPECT_EQ(Mf4410Logout(first), MF4410_ERR_NO_SYSTEM);
	EXPECT_STREQ(Mf4410LogInOutErr(), "System NOT Present");
	for (Mf4410Handle h = first + 1; h <= first + 3; ++h)
		EXPECT_EQ(Mf4410Logout(h), MF4410_OK);
}

TEST_F(SessionCrateTest, LoginRefusedByTheCrateGivesItsMessageCutTo63)
{
	EXPECT_EQ(login("wrong"), -1);
	EXPECT_STREQ(Mf4410LogInOutErr(), "Login refused: wrong user name or password");

	const std::string long_text(300, 'r');
	// A refusal status of 1 with a 300-character text shows that the login/logout message keeps
	// only 63 characters.
	crate_.add_fault(cratesim::reply_with("LOGIN", 1, long_text));
	EXPECT_EQ(login(), -1);
	EXPECT_EQ(std::string(Mf4410LogInOutErr()), long_text.substr(0, 63));
}

TEST_F(SessionCrateTest, LoginFailsWhenTheCacheCannotBeBuilt)
{
	// The cache payload starts with a 16-bit parameter count of 65535 that has no descriptors
	// behind it. It cannot be decoded, so the login fails even though the crate accepted it.
	crate_.add_fault(cratesim::reply_with("GETSYSINFO", 0, "ok", cratesim::Bytes{0xFF, 0xFF, ':'}));
	EXPECT_EQ(login(), -1);
	EXPECT_STREQ(Mf4410LogInOutErr(), "Malformed reply from server");
	const Mf4410Handle next = login_kept(); // the failed login used no handle, the crate is fine
	EXPECT_GE(next, 0) << Mf4410LogInOutErr();
}

TEST_F(SessionCrateTest, LogoutRefusedByTheCrateKeepsTheSession)
{
	const Mf4410Handle h = login();
	ASSERT_GE(h, 0) << Mf4410LogInOutErr();
	crate_.add_fault(cratesim::reply_with("LOGOUT", 1, "Logout refused"));
	// A non-zero crate status is passed back unchanged, and its text goes to both messages.
	EXPECT_EQ(Mf4410Logout(h), 1); // the crate's 1, with the crate's text
	EXPECT_STREQ(Mf4410LogInOutErr(), "Logout refused");
	EXPECT_STREQ(Mf4410GetError(h), "Logout refused");
	EXPECT_EQ(Mf4410GetSysInfo(h), MF4410_OK) << Mf4410GetError(h);
	EXPECT_EQ(Mf4410Logout(h), MF4410_OK);
}

TEST_F(SessionCrateTest, CrateMessagesAreCutTo257Characters)
{
	const Mf4410Handle h = login_kept();
	ASSERT_GE(h, 0) << Mf4410LogInOutErr();
	const std::string long_text(300, 'm');
	// A negative crate status is also passed through as it is, while the session message is cut to
	// 257 characters.
	crate_.add_fault(cratesim::reply_with("GETSYSINFO", -7, long_text));
	EXPECT_EQ(Mf4410GetSysInfo(h), -7);
	EXPECT_EQ(std::string(Mf4410GetError(h)), long_text.substr(0, 257));
}

// One transport fault: a name for the test suffix, the fault to inject, and the status and text
// the call must give.
struct TransportCase {
	const char *name;
	cratesim::Fault fault;
	Mf4410Status status;
	const char *text;
};

// Makes gtest print a case by its name instead of its raw bytes.
void PrintTo(const TransportCase &c, std::ostream *out)
{
	*out << c.name;
}

class TransportFailureTest : public SessionCrateTest, public testing::WithParamInterface<TransportCase>
{};

TEST_P(TransportFailureTest, GivesItsStatusAndTextAndKeepsTheSession)
{
	const Mf4410Handle h = login_kept();
	ASSERT_GE(h, 0) << Mf4410LogInOutErr();
	crate_.add_fault(GetParam().fault);
	const auto start = Clock::now();
	EXPECT_EQ(Mf4410GetSysInfo(h), GetParam().status);
	EXPECT_STREQ(Mf4410GetError(h), GetParam().text);
	// The two-second bound shows these failures are detected at once, not through the reply
	// time-out.
	EXPECT_LT(Clock::now() - start, std::chrono::seconds(2)); // no waiting for a time-out
	EXPECT_NE(Mf4410GetSysInfo(h), MF4410_ERR_NO_SYSTEM);     // still logged in
}

// The first four bytes of a reply give its length, most significant byte first. A length of 0, or
// a length of 3 followed only by "GET", is malformed. A length near 2^31 is refused as a memory
// failure. A crate status of 1 is returned as the crate's.
INSTANTIATE_TEST_SUITE_P(
    Faults, TransportFailureTest,
    testing::Values(TransportCase{"CloseBeforeReply", cratesim::fault_on("GETSYSINFO", FaultAction::close_before_reply),
                                  MF4410_ERR_SERVER_DOWN, "QDX server down"},
                    TransportCase{"CloseInsideReply", cratesim::fault_on("GETSYSINFO", FaultAction::close_inside_reply),
                                  MF4410_ERR_SERVER_DOWN, "QDX server down"},
                    TransportCase{"LengthOfZero", cratesim::send_bytes("GETSYSINFO", {0, 0, 0, 0}), MF4410_ERR_RECEIVE,
                                  "Malformed reply from server"},
                    TransportCase{"ShorterThanEchoAndStatus",
                                  cratesim::send_bytes("GETSYSINFO", {0, 0, 0, 3, 'G', 'E', 'T'}), MF4410_ERR_RECEIVE,
                                  "Malformed reply from server"},
                    TransportCase{"LengthBeyondTheLimit", cratesim::send_bytes("GETSYSINFO", {0x7F, 0xFF, 0xFF, 0xFF}),
                                  MF4410_ERR_NO_MEMORY, "User Memory not sufficient for communication"},
                    TransportCase{"CrateStatusOneIsTheCrates", cratesim::reply_with("GETSYSINFO", 1, "crate busy"), 1,
                                  "crate busy"}),
    [](const testing::TestParamInfo<TransportCase> &info) { return std::string(info.param.name); });

TEST_F(SessionCrateTest, SendingAfterTheCrateClosedFailsWithoutKillingTheProcess)
{
	const Mf4410Handle h = login_kept();
	ASSERT_GE(h, 0) << Mf4410LogInOutErr();
	crate_.add_fault(cratesim::fault_on("GETSYSINFO", FaultAction::close_before_reply));
	EXPECT_EQ(Mf4410GetSysInfo(h), MF4410_ERR_SERVER_DOWN);
	// Without MSG_NOSIGNAL one of these sends would raise SIGPIPE and end the test program.
	for (int i = 0; i < 3; ++i) {
		const Mf4410Status status = Mf4410GetSysInfo(h);
		// After the crate closed, a later send or receive may fail in any of three ways. What
		// matters is that each call returns a status.
		EXPECT_TRUE(status == MF4410_ERR_SEND || status == MF4410_ERR_SERVER_DOWN || status == MF4410_ERR_RECEIVE)
		    << status << " " << Mf4410GetError(h);
	}
	EXPECT_NE(Mf4410Logout(h), MF4410_OK);
	// A failed logout writes the same text to the session message and to the login/logout message.
	EXPECT_STREQ(Mf4410GetError(h), Mf4410LogInOutErr());
}

// Slow: waits out the 20 s reply time-out once.
TEST_F(SessionCrateTest, LateReplyAfterATimeoutIsNeverTakenForTheNextAnswer)
{
	const Mf4410Handle h = login_kept();
	ASSERT_GE(h, 0) << Mf4410LogInOutErr();
	cratesim::Fault late = cratesim::reply_with("GETSYSINFO", 1, "late answer");
	// The delay is 0.7 s past the time-out, so the late reply arrives after the library gave up
	// and while the next request is in flight.
	late.delay = std::chrono::milliseconds(MF4410_REPLY_TIMEOUT_S * 1000 + 700);
	crate_.add_fault(late);
	const auto start = Clock::now();
	EXPECT_EQ(Mf4410GetSysInfo(h), MF4410_ERR_TIMEOUT);
	const auto waited = Clock::now() - start;
	EXPECT_STREQ(Mf4410GetError(h), "Timeout from server");
	EXPECT_GE(waited, std::chrono::seconds(MF4410_REPLY_TIMEOUT_S));
	// The call ends between the time-out and two seconds after it, not when the late reply
	// arrives.
	EXPECT_LT(waited, std::chrono::seconds(MF4410_REPLY_TIMEOUT_S + 2));

	// The crate answers the GETSYSINFO (status 1) while this request is on its
	// way; the logout must wait for its own reply.
	crate_.add_fault(cratesim::reply_with("LOGOUT", 2, "logout seen"));
	// Logout returns 2 from its own reply, not 1 from the late GETSYSINFO reply. This shows the
	// stale reply was not taken as the answer.
	EXPECT_EQ(Mf4410Logout(h), 2);
	EXPECT_STREQ(Mf4410LogInOutErr(), "logout seen");
	// Back in step: the next exchange is served normally.
	EXPECT_EQ(Mf4410GetSysInfo(h), MF4410_OK) << Mf4410GetError(h);
}

// Slow: the reply starts but stalls inside; the rest is given up after 20 s.
TEST_F(SessionCrateTest, ReplyThatStallsInsideIsGivenUpAndTheLinkRecovers)
{
	const Mf4410Handle h = login_kept();
	ASSERT_GE(h, 0) << Mf4410LogInOutErr();
	// The header announces 100 bytes but only 3 follow, so the read of the rest stalls until the
	// time-out.
	crate_.add_fault(cratesim::send_bytes("GETSYSINFO", {0, 0, 0, 100, 'G', 'E', 'T'}));
	const auto start = Clock::now();
	EXPECT_EQ(Mf4410GetSysInfo(h), MF4410_ERR_TIMEOUT);
	EXPECT_LT(Clock::now() - start, std::chrono::seconds(MF4410_REPLY_TIMEOUT_S + 2));
	// The next exchange succeeds, so the unfinished reply does not disturb later requests.
	EXPECT_EQ(Mf4410GetSysInfo(h), MF4410_OK) << Mf4410GetError(h);
}

} // namespace
