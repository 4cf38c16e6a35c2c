// What an exception that escapes the body of an export leaves in the
// session, without a socket.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "api_support.h"
#include "session/exchange.h"
#include "session/session.h"

namespace mf4410::session {
namespace {

constexpr Mf4410Handle kHandle = 77;

// One session in this process's table, for the length of a test.
class ExportGuardTest : public testing::Test
{
protected:
	void SetUp() override
	{
		// SetUp fails when a session already holds the handle, so no leftover session from another
		// test is mistaken for the one added here.
		ASSERT_EQ(SessionFor(kHandle), nullptr);
		SessionAt(AddSession()).handle = kHandle;
	}
	// TearDown removes the session again, found by handle, so the process's table is left as it
	// was before the test.
	void TearDown() override { RemoveSession(FindSession(kHandle)); }
};

TEST_F(ExportGuardTest, OnlyAFailedAllocationIsReportedAsOutOfMemory)
{
	struct Case {
		const char *what;
		std::function<Mf4410Status(Session &)> body;
		Mf4410Status status;
		const char *message;
	};
	// Only std::bad_alloc maps to MF4410_ERR_NO_MEMORY; a command missing from the table,
	// std::out_of_range from at(1) on an empty string, std::runtime_error and a thrown int all map
	// to MF4410_ERR_COMMAND_UNAVAILABLE with "Internal library error".
	const Case cases[] = {
	    {"failed allocation", [](Session &) -> Mf4410Status { throw std::bad_alloc(); }, MF4410_ERR_NO_MEMORY,
	     "User Memory not sufficient for communication"},
	    {"command the table lacks", [](Session &session) { return Exchange(session, "NOSUCHCOMMAND").run(); },
	     MF4410_ERR_COMMAND_UNAVAILABLE, "Internal library error"},
	    {"index out of range", [](Session &) { return std::string().at(1) == 'x' ? 0 : 1; },
	     MF4410_ERR_COMMAND_UNAVAILABLE, "Internal library error"},
	    {"run-time error", [](Session &) -> Mf4410Status { throw std::runtime_error("x"); },
	     MF4410_ERR_COMMAND_UNAVAILABLE, "Internal library error"},
	    {"no exception class", [](Session &) -> Mf4410Status { throw 9; }, MF4410_ERR_COMMAND_UNAVAILABLE,
	     "Internal library error"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// Status 0 and the text "before" are set first, so each case must overwrite both for the
		// checks below to pass.
		SessionFor(kHandle)->set_error(0, "before");
		// WithSession returns the same status that it stores in the session.
		EXPECT_EQ(api::WithSession(kHandle, c.body), c.status);
		EXPECT_EQ(SessionFor(kHandle)->status(), c.status);
		EXPECT_STREQ(SessionFor(kHandle)->message(), c.message);
	}
}

} // namespace
} // namespace mf4410::session
