// Status texts and the fixed-size text fields, without a socket.
#include <gtest/gtest.h>

#include <string>

#include "session/session.h"
#include "session/status.h"

namespace mf4410::session {
namespace {

TEST(StatusText, EveryLibraryCodeHasItsExactText)
{
	// Gives the text for each Status code, spelling included. Codes 1 to 3 share a format whose %d
	// is filled by set_os_error.
	const std::pair<int, const char *> table[] = {
	    {0, "ok"},
	    {1, "Operating System Error: %d"},
	    {2, "Operating System Error: %d"},
	    {3, "Operating System Error: %d"},
	    {4, "Timeout from server"},
	    {5, "QDX server down"},
	    {6, "System NOT Present"},
	    {7, "Slot NOT Present"},
	    {8, "Communication on the RS232 device is not yet avalaible"},
	    {9, "User Memory not sufficient for communication"},
	    {10, "Value out of range"},
	    {11, "Execute command not yet avalaible"},
	    {12, "Property yet not avalaible"},
	    {13, ""}, // unused
	    {14, "Property not found"},
	    {15, "Execute command not found"},
	    {16, "No System Property"},
	    {17, "No Get Property"},
	    {18, "No Set Property"},
	    {19, "No Execute Command"},
	    {20, "System configuration is change"},
	    {21, "Param Property Not Found"},
	    {22, "Param Not Found"},
	};
	for (const auto &[code, text] : table) {
		SCOPED_TRACE(code);
		// StatusText is compared as a string value, so the exact text matters, not the pointer.
		EXPECT_EQ(StatusText(static_cast<Status>(code)), text);
	}
	EXPECT_EQ(kTextNoMemoryForCache, "User Memory not sufficient:Please MAKE LOGOUT");
}

TEST(SessionMessage, IsCutTo257CharactersAndStatusTo16Bits)
{
	Session session;
	const std::string long_text(300, 'm');
	// set_error returns the status it stores.
	EXPECT_EQ(session.set_error(-3, long_text), -3);
	EXPECT_EQ(std::string(session.message()), long_text.substr(0, 257));
	// 0x1FFFF keeps its low 16 bits, 0xFFFF, which read as signed 16-bit is -1.
	EXPECT_EQ(session.set_error(0x1FFFF, "x"), -1); // stored as signed 16-bit
	EXPECT_STREQ(session.message(), "x");
	// receive_failed is code 3, and the OS error number 104 fills the %d of its text.
	EXPECT_EQ(session.set_os_error(Status::receive_failed, 104), 3);
	EXPECT_STREQ(session.message(), "Operating System Error: 104");
}

TEST(SessionMessage, AnswerWithoutExchangeKeepsTheLastMessage)
{
	Session session;
	session.set_error(5, "crate says hello");
	// Reports success with status 0 and leaves the previous message in place.
	EXPECT_EQ(session.set_ok_keep_message(), 0);
	EXPECT_STREQ(session.message(), "crate says hello");
}

TEST(SessionCache, LostCacheAsksForALogout)
{
	Session session;
	// A fresh Session has no cache. require_cache then returns null and sets status 9 with the
	// text that asks for a logout.
	EXPECT_EQ(session.require_cache(), nullptr);
	EXPECT_EQ(session.status(), 9);
	EXPECT_STREQ(session.message(), "User Memory not sufficient:Please MAKE LOGOUT");
}

TEST(LogInOutMsg, IsCutTo63Characters)
{
	const std::string long_text(100, 'z');
	// This message is a free function with one buffer, not a member of Session, and it keeps 63
	// characters.
	SetLogInOutMsg(long_text);
	EXPECT_EQ(std::string(LogInOutMsg()), long_text.substr(0, 63));
	SetLogInOutMsg("ok");
	EXPECT_STREQ(LogInOutMsg(), "ok");
}

} // namespace
} // namespace mf4410::session
