// Exported session functions where no crate answers: refusals before any
// traffic, and connections that fail or are never taken.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "loopback.h"
#include "mf4410lib.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(LibSwRel, WritesTheReleaseWithoutASession)
{
	// The 'x' bytes show that the call writes the terminated text over what was in the buffer.
	char release[MF4410_RELEASE_SIZE] = {'x', 'x', 'x', 'x', 'x'};
	EXPECT_EQ(Mf4410LibSwRel(release), MF4410_OK);
	EXPECT_STREQ(release, "1.00");
	EXPECT_EQ(Mf4410LibSwRel(nullptr), MF4410_ERR_OUT_OF_RANGE);
}

TEST(UnknownHandle, Returns6AndStoresNothing)
{
	// The handle -1 and a handle that no login gave both get MF4410_ERR_NO_SYSTEM, and both error
	// texts read "System NOT Present".
	for (Mf4410Handle h : {-1, 424242}) {
		SCOPED_TRACE(h);
		EXPECT_EQ(Mf4410GetSysInfo(h), MF4410_ERR_NO_SYSTEM);
		EXPECT_STREQ(Mf4410GetError(h), "System NOT Present");
		EXPECT_EQ(Mf4410Logout(h), MF4410_ERR_NO_SYSTEM);
		EXPECT_STREQ(Mf4410LogInOutErr(), "System NOT Present");
	}
}

TEST(Login, RefusesAnyConnectionTypeButTcpIpAtOnce)
{
	// The type is matched exactly: lower case, a trailing space or an empty string are refused
	// too, all within 500 ms and so without any connection attempt.
	for (const char *type : {"RS232", "tcp/ip", "TCP/IP ", ""}) {
		SCOPED_TRACE(type);
		const auto start = Clock::now();
		EXPECT_EQ(Mf4410Login(type, "127.0.2.250", "user", "pw"), -1);
		EXPECT_STREQ(Mf4410LogInOutErr(), "Communication on the RS232 device is not yet avalaible");
		EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
	}
}

TEST(Login, NullArgumentIsRefused)
{
	EXPECT_EQ(Mf4410Login("TCP/IP", nullptr, "user", "pw"), -1);
	EXPECT_STREQ(Mf4410LogInOutErr(), "Value out of range");
}

TEST(Login, ReportsTheOperatingSystemErrorOfARefusedConnection)
{
	// The port is bound but not listening, so the connect fails with ECONNREFUSED, and the text
	// carries that number.
	const mf4410::test::RefusingPort port;
	ASSERT_FALSE(port.address().empty());
	EXPECT_EQ(Mf4410Login("TCP/IP", port.address().c_str(), "user", "pw"), -1);
	EXPECT_EQ(std::string(Mf4410LogInOutErr()), "Operating System Error: " + std::to_string(ECONNREFUSED));
}

TEST(Login, RefusesAnAddressThatIsNotDottedIpv4)
{
	// A host name, three octets, an octet above 255, a trailing space and leading zeros are each
	// refused with the EINVAL text.
	for (const char *address : {"", "localhost", "127.0.2", "127.0.2.300", "127.0.2.251 ", "0127.000.002.251"}) {
		SCOPED_TRACE(address);
		EXPECT_EQ(Mf4410Login("TCP/IP", address, "user", "pw"), -1);
		EXPECT_EQ(std::string(Mf4410LogInOutErr()), "Operating System Error: " + std::to_string(EINVAL));
	}
}

TEST(Login, GivesUpAfterFiveSecondsWhenTheConnectionIsNeverTaken)
{
	const mf4410::test::FullBacklogListener listener;
	// When no connect stayed pending, the listener is not full and the five-second wait could not
	// be measured, so the test stops here.
	ASSERT_TRUE(listener.full());
	const auto start = Clock::now();
	EXPECT_EQ(Mf4410Login("TCP/IP", listener.address().c_str(), "user", "pw"), -1);
	const auto waited = Clock::now() - start;
	EXPECT_EQ(std::string(Mf4410LogInOutErr()), "Operating System Error: " + std::to_string(ETIMEDOUT));
	// The wait must fall between 4.9 and 6.5 seconds, around the five seconds that login gives the
	// connect.
	EXPECT_GE(waited, std::chrono::milliseconds(4900));
	EXPECT_LT(waited, std::chrono::milliseconds(6500));
}

} // namespace
