// Logouts whose link is lost, over and over: each reports its transport
// status and text and keeps its handle, but leaves no socket and no cache
// behind, so that a program that logs in again after every lost link does not
// run out of descriptors.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "crate_fixture.h"
#include "mf4410lib.h"
#include "process_resources.h"
#include "session/link.h"
#include "session/login.h"
#include "session/session.h"

namespace {

using cratesim::FaultAction;
using mf4410::test::CrateTest;
using mf4410::test::kPassword;
using mf4410::test::kUser;
using test_support::RunningThreads;

// The session functions of one copy of the library.
struct Library {
	Mf4410Handle (*login)(const char *address);
	Mf4410Status (*logout)(Mf4410Handle h);
	const char *(*error)(Mf4410Handle h);
	const char *(*log_in_out_error)();
};

// The shared object, with its fixed time-outs.
const Library kExported{
    [](const char *address) { return Mf4410Login("TCP/IP", address, kUser, kPassword); },
    Mf4410Logout,
    Mf4410GetError,
    Mf4410LogInOutErr,
};

// The library's internals linked into this program, whose time-outs a test may
// cut short: the exported functions above are these calls and nothing more.
const Library kInternals{
    [](const char *address) { return mf4410::session::Login("TCP/IP", address, kUser, kPassword); },
    mf4410::session::Logout,
    [](Mf4410Handle h) {
	    const mf4410::session::Session *session = mf4410::session::SessionFor(h);
	    return session ? session->message() : mf4410::session::kTextNoSystem.data();
    },
    mf4410::session::LogInOutMsg,
};

const std::string kLinkClosedText = "Operating System Error: " + std::to_string(ENOTCONN);

struct LostLink {
	const char *name;
	FaultAction logout; // what the crate does with the LOGOUT request
	const Library *library;
	Mf4410Status status;
	const char *text;
};

void PrintTo(const LostLink &way, std::ostream *out)
{
	*out << way.name;
}

class LostLinkLogoutTest : public CrateTest, public testing::WithParamInterface<LostLink>
{
protected:
	static constexpr int kCycles = 20;

	void SetUp() override
	{
		CrateTest::SetUp();
		saved_ = mf4410::session::Timeouts();
		mf4410::session::Timeouts().reply_start = std::chrono::milliseconds(200);
		mf4410::session::Timeouts().reply_rest = std::chrono::milliseconds(200);
	}
	void TearDown() override { mf4410::session::Timeouts() = saved_; }

	// Logs in, loses the link at the logout and checks what the caller sees.
	void cycle()
	{
		const Library &library = *GetParam().library;
		const Mf4410Handle h = library.login(address());
		ASSERT_GE(h, 0) << library.log_in_out_error();
		crate_.add_fault(cratesim::fault_on("LOGOUT", GetParam().logout));
		EXPECT_EQ(library.logout(h), GetParam().status);
		EXPECT_STREQ(library.log_in_out_error(), GetParam().text);
		EXPECT_STREQ(library.error(h), GetParam().text); // the session is still there
		crate_.clear_requests();                         // the crate's own record of them
	}

	mf4410::session::LinkTimeouts saved_;
};

TEST_P(LostLinkLogoutTest, KeepsItsResultButNeitherSocketNorCache)
{
	const test_support::Growth kept = test_support::GrowthOver(kCycles, RunningThreads(), [&] { cycle(); });
	EXPECT_TRUE(kept.settled);
	EXPECT_EQ(kept.sockets, 0);
	EXPECT_LT(kept.heap_bytes / kCycles, 1024) << kept.heap_bytes << " bytes more after " << kCycles << " cycles";
}

// The exported library waits out its 20 s for every reply that does not come,
// so the crate that stops answering is shown through the internals.
INSTANTIATE_TEST_SUITE_P(Ways, LostLinkLogoutTest,
                         testing::Values(LostLink{"CrateCloses", FaultAction::close_before_reply, &kExported,
                                                  MF4410_ERR_SERVER_DOWN, "QDX server down"},
                                         LostLink{"FrameCutShort", FaultAction::close_inside_reply, &kExported,
                                                  MF4410_ERR_SERVER_DOWN, "QDX server down"},
                                         LostLink{"CrateStopsAnswering", FaultAction::no_reply, &kInternals,
                                                  MF4410_ERR_TIMEOUT, "Timeout from server"}),
                         [](const testing::TestParamInfo<LostLink> &info) { return std::string(info.param.name); });

using LostLinkTest = CrateTest;

TEST_F(LostLinkTest, LaterCallsOnTheHandleFailAtOnceWithTheLinkClosed)
{
	const Mf4410Handle h = Mf4410Login("TCP/IP", address(), kUser, kPassword);
	ASSERT_GE(h, 0) << Mf4410LogInOutErr();
	crate_.add_fault(cratesim::fault_on("LOGOUT", FaultAction::close_before_reply));
	ASSERT_EQ(Mf4410Logout(h), MF4410_ERR_SERVER_DOWN);

	const auto start = std::chrono::steady_clock::now();
	EXPECT_EQ(Mf4410GetSysInfo(h), MF4410_ERR_SEND);
	EXPECT_EQ(Mf4410GetError(h), kLinkClosedText);
	char *list = nullptr;
	EXPECT_EQ(Mf4410GetBdParamInfo(h, 0, &list), MF4410_ERR_SEND); // answered from the cache, which is gone
	EXPECT_EQ(list, nullptr);
	EXPECT_EQ(Mf4410GetError(h), kLinkClosedText);
	EXPECT_EQ(Mf4410Logout(h), MF4410_ERR_SEND);
	EXPECT_EQ(Mf4410LogInOutErr(), kLinkClosedText);
	EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
	EXPECT_EQ(crate_.requests().size(), 3u); // LOGIN, GETSYSINFO and the lost LOGOUT
}

} // namespace
