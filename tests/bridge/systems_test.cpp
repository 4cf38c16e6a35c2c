// Registering, finding and removing named systems, against an emulated crate.

#include "bridge_fixture.h"

#include "mf4410lib.h"
#include "process_resources.h"

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bridge_test {
namespace {

// Error text for a name that has no registered system.
constexpr const char *kSystemNotPresent = "System NOT Present";

using SystemNames = BridgeTest;

// Every function that takes a name, called with `name` and harmless arguments.
std::vector<std::pair<const char *, std::function<TolmHvResult()>>> calls_with(const char *name)
{
	// Static, so the places the lambdas write into stay valid after calls_with returns. All the
	// calls share them, and their values are never checked.
	static uint16_t channel = 0;
	static uint16_t word = 0;
	static char names[1][12];
	static char text[256];
	static char *list = nullptr;
	static uint16_t *counts = nullptr;
	static uint8_t *bytes = nullptr;
	static uint8_t byte = 0;
	static float cell = 0;
	static int32_t mode = 0;
	// Each lambda copies the name pointer, so the text it points to must outlive the calls; the
	// tests here pass literals.
	return {
	    {"DeinitSystem", [=] { return TOLMHVDeinitSystem(name); }},
	    {"GetChName", [=] { return TOLMHVGetChName(name, 0, 1, &channel, names); }},
	    {"SetChName", [=] { return TOLMHVSetChName(name, 0, 1, &channel, "x"); }},
	    {"GetChParamInfo", [=] { return TOLMHVGetChParamInfo(name, 0, 0, &list); }},
	    {"GetChParamProp", [=] { return TOLMHVGetChParamProp(name, 0, 0, "V0Set", "Type", &cell); }},
	    {"GetChParam", [=] { return TOLMHVGetChParam(name, 0, "V0Set", 1, &channel, &cell); }},
	    {"SetChParam", [=] { return TOLMHVSetChParam(name, 0, "V0Set", 1, &channel, &cell); }},
	    {"TestBdPresence", [=] { return TOLMHVTestBdPresence(name, 0, &word, text, text, &word, &byte, &byte); }},
	    {"GetBdParamInfo", [=] { return TOLMHVGetBdParamInfo(name, 0, &list); }},
	    {"GetBdParamProp", [=] { return TOLMHVGetBdParamProp(name, 0, "HVMax", "Type", &cell); }},
	    {"GetBdParam", [=] { return TOLMHVGetBdParam(name, 1, &channel, "HVMax", &cell); }},
	    {"SetBdParam", [=] { return TOLMHVSetBdParam(name, 1, &channel, "HVMax", &cell); }},
	    {"GetCrateMap", [=] { return TOLMHVGetCrateMap(name, &word, &counts, &list, &list, &counts, &bytes, &bytes); }},
	    {"GetExecCommList", [=] { return TOLMHVGetExecCommList(name, &word, &list); }},
	    {"ExecComm", [=] { return TOLMHVExecComm(name, "ClearAlarm"); }},
	    {"GetSysPropList", [=] { return TOLMHVGetSysPropList(name, &word, &list); }},
	    {"GetSysPropInfo", [=] { return TOLMHVGetSysPropInfo(name, "ModelName", &mode, &mode); }},
	    {"GetSysProp", [=] { return TOLMHVGetSysProp(name, "ModelName", text); }},
	    {"SetSysProp", [=] { return TOLMHVSetSysProp(name, "SymbolicName", "x"); }},
	};
}

TEST_F(SystemNames, UnregisteredNameGives4098FromEveryFunctionWithoutTraffic)
{
	ASSERT_EQ(init("registered"), TOLMHV_OK);
	// Clears the registered system's login, so the final check sees only traffic caused by the
	// unregistered calls.
	crate_.clear_requests();

	const auto calls = calls_with("unregistered");
	EXPECT_EQ(calls.size(), 19U); // all 22 but the two text functions and TOLMHVInitSystem
	for (const auto &[function, call] : calls) {
		SCOPED_TRACE(function);
		EXPECT_EQ(call(), TOLMHV_SYSTEM_NOT_FOUND);
	}
	EXPECT_TRUE(crate_.requests().empty());
	EXPECT_STREQ(TOLMHVGetError("unregistered"), kSystemNotPresent);
	// A registered name has an error text of its own, not the unregistered one.
	EXPECT_STRNE(TOLMHVGetError("registered"), kSystemNotPresent);
}

TEST_F(SystemNames, FailedInitLeavesTheNameUnregistered)
{
	// The login is sent and refused. init keeps only names that succeed, so the fixture destructor
	// does not remove this one.
	EXPECT_EQ(init("refused", 0, "wrong password"), TOLMHV_INIT_SYSTEM_FAILED);
	EXPECT_EQ(requests_of("LOGIN"), 1U);
	EXPECT_STREQ(TOLMHVGetError("refused"), kSystemNotPresent);
	EXPECT_EQ(TOLMHVExecComm("refused", "ClearAlarm"), TOLMHV_SYSTEM_NOT_FOUND);
}

TEST_F(SystemNames, DuplicateInitGives4100WithoutSecondLogin)
{
	ASSERT_EQ(init("crate"), TOLMHV_OK);
	// The duplicate is refused before any second LOGIN, and the first system keeps working.
	EXPECT_EQ(init("crate"), TOLMHV_INIT_SYSTEM_FAILED);
	EXPECT_EQ(requests_of("LOGIN"), 1U);

	char model[64] = {};
	EXPECT_EQ(TOLMHVGetSysProp("crate", "ModelName", model), TOLMHV_OK);
	EXPECT_STREQ(model, "Mf4410");
}

TEST_F(SystemNames, LinkTypesOtherThanZeroAreRefused)
{
	// Link types other than 0 are refused before any traffic; the protocol library's login error
	// text says why.
	for (const int32_t linkType : {1, 2, -1}) {
		SCOPED_TRACE(linkType);
		EXPECT_EQ(init("serial", linkType), TOLMHV_INIT_SYSTEM_FAILED);
		EXPECT_STREQ(Mf4410LogInOutErr(), "Communication on the RS232 device is not yet avalaible");
	}
	EXPECT_TRUE(crate_.requests().empty());
	EXPECT_EQ(init("serial", 0), TOLMHV_OK);
}

TEST_F(SystemNames, NameOf80CharactersIsRefusedBeforeLogin)
{
	// An 80-character name is refused before a LOGIN is sent.
	EXPECT_EQ(init(std::string(80, 'n')), TOLMHV_INIT_SYSTEM_FAILED);
	EXPECT_EQ(requests_of("LOGIN"), 0U);

	const std::string longest(79, 'n');
	ASSERT_EQ(init(longest), TOLMHV_OK);
	EXPECT_EQ(TOLMHVExecComm(longest.c_str(), "ClearAlarm"), TOLMHV_OK);
	// The stored name is not a prefix that a longer name could match.
	EXPECT_EQ(TOLMHVExecComm(std::string(80, 'n').c_str(), "ClearAlarm"), TOLMHV_SYSTEM_NOT_FOUND);
}

TEST_F(SystemNames, CaseAndTrailingBlankMakeDifferentSystems)
{
	// Names that differ only by case or a trailing blank each log in as a system of their own.
	const std::vector<std::string> names = {"system     1", "SYSTEM     1", "system     1 "};
	for (const auto &name : names)
		ASSERT_EQ(init(name), TOLMHV_OK) << '"' << name << '"';
	EXPECT_EQ(requests_of("LOGIN"), names.size());

	ASSERT_EQ(TOLMHVDeinitSystem("system     1"), TOLMHV_OK);
	EXPECT_EQ(TOLMHVExecComm("system     1", "ClearAlarm"), TOLMHV_SYSTEM_NOT_FOUND);
	EXPECT_EQ(TOLMHVExecComm("SYSTEM     1", "ClearAlarm"), TOLMHV_OK);
	EXPECT_EQ(TOLMHVExecComm("system     1 ", "ClearAlarm"), TOLMHV_OK);
}

TEST_F(SystemNames, RemovingTheFirstOfThreeKeepsTheOthersFound)
{
	for (const char *name : {"first", "second", "third"})
		ASSERT_EQ(init(name), TOLMHV_OK) << name;

	// Removing the first of three moves the table's last entry into the freed place. Both
	// remaining names must still be found, and a second removal of "first" finds nothing.
	ASSERT_EQ(TOLMHVDeinitSystem("first"), TOLMHV_OK);
	EXPECT_EQ(TOLMHVDeinitSystem("first"), TOLMHV_SYSTEM_NOT_FOUND);
	for (const char *name : {"second", "third"}) {
		SCOPED_TRACE(name);
		EXPECT_EQ(TOLMHVExecComm(name, "ClearAlarm"), TOLMHV_OK);
	}
}

TEST(Release, IsTheWrappersOwnText)
{
	// The wrapper reports its own release text, which differs from the protocol library's.
	EXPECT_STREQ(TOLMHVLibSwRel(), "1.0");
	char protocol_release[MF4410_RELEASE_SIZE] = {};
	ASSERT_EQ(Mf4410LibSwRel(protocol_release), MF4410_OK);
	EXPECT_STRNE(TOLMHVLibSwRel(), protocol_release);
}

// How the crate answers LOGOUT, and what the wrapper makes of it.
struct LogoutCase {
	// Used as the test instance name, with blanks turned into underscores.
	const char *what;
	cratesim::Fault fault;
	// Result expected from TOLMHVDeinitSystem.
	TolmHvResult result;
	// Whether the name can be registered again after the removal.
	bool name_freed;
};

class DeinitSystem : public BridgeTest, public ::testing::WithParamInterface<LogoutCase>
{};

TEST_P(DeinitSystem, FreesTheNameUnlessTheLogoutIsNegative)
{
	ASSERT_EQ(init("crate"), TOLMHV_OK);
	crate_.add_fault(GetParam().fault);

	EXPECT_EQ(TOLMHVDeinitSystem("crate"), GetParam().result);
	if (GetParam().name_freed) {
		EXPECT_STREQ(TOLMHVGetError("crate"), kSystemNotPresent);
		// A fresh init of the freed name must log in a second time.
		EXPECT_EQ(init("crate"), TOLMHV_OK);
		EXPECT_EQ(requests_of("LOGIN"), 2U);
	} else {
		// A kept name still reaches the crate and can be removed again.
		EXPECT_EQ(TOLMHVExecComm("crate", "ClearAlarm"), TOLMHV_OK);
		EXPECT_EQ(TOLMHVDeinitSystem("crate"), TOLMHV_OK);
	}
}

// Builds a LOGOUT fault with the given action; the status and the message are set on it in every
// case.
cratesim::Fault logout_fault(cratesim::FaultAction action, int16_t status = 0)
{
	cratesim::Fault fault = cratesim::fault_on("LOGOUT", action);
	fault.status = status;
	fault.message = "logout refused";
	return fault;
}

// A delayed answer, a lost link and a positive refusal all free the name and give TOLMHV_OK. Only
// a negative status keeps it and gives TOLMHV_DEINIT_SYSTEM_FAILED.
INSTANTIATE_TEST_SUITE_P(
    LogoutOutcomes, DeinitSystem,
    ::testing::Values(LogoutCase{"accepted", logout_fault(cratesim::FaultAction::delay), TOLMHV_OK, true},
                      LogoutCase{"link lost", logout_fault(cratesim::FaultAction::close_before_reply), TOLMHV_OK, true},
                      LogoutCase{"crate refuses", logout_fault(cratesim::FaultAction::reply_with, 104), TOLMHV_OK,
                                 true},
                      LogoutCase{"negative status", logout_fault(cratesim::FaultAction::reply_with, -3),
                                 TOLMHV_DEINIT_SYSTEM_FAILED, false}),
    [](const auto &info) {
	    // Test instance names may hold only letters, digits and underscores, so blanks become
	    // underscores.
	    std::string name = info.param.what;
	    for (char &c : name)
		    if (c == ' ')
			    c = '_';
	    return name;
    });

// Systems whose link to the crate is lost at their removal, registered and
// removed again and again under one name, as a program does that connects
// again after every lost link.
struct LostLink {
	const char *what;
	cratesim::FaultAction logout; // what the crate does with the LOGOUT request
	// How many register-and-remove cycles are measured.
	int cycles;
};

// Lets gtest print a case by its `what` text instead of its raw bytes.
void PrintTo(const LostLink &way, std::ostream *out)
{
	*out << way.what;
}

class LostLinkDeinit : public BridgeTest, public ::testing::WithParamInterface<LostLink>
{
protected:
	void cycle(cratesim::FaultAction logout)
	{
		// Calls TOLMHVInitSystem directly instead of init, so the name is not added to
		// registered_; each cycle removes its own system, and the fixture destructor does not
		// remove it again.
		ASSERT_EQ(TOLMHVInitSystem("crate", 0, address_.c_str(), kUser, kPassword), TOLMHV_OK);
		crate_.add_fault(cratesim::fault_on("LOGOUT", logout));
		EXPECT_EQ(TOLMHVDeinitSystem("crate"), TOLMHV_OK);
		EXPECT_STREQ(TOLMHVGetError("crate"), kSystemNotPresent);
		crate_.clear_requests(); // the crate's own record of them
	}
};

TEST_P(LostLinkDeinit, LeavesNoSocketAndNoCacheBehind)
{
	const int cycles = GetParam().cycles;
	// Runs the cycle `cycles` times and reports what is left over afterwards.
	const test_support::Growth kept =
	    test_support::GrowthOver(cycles, test_support::RunningThreads(), [&] { cycle(GetParam().logout); });
	EXPECT_TRUE(kept.settled);
	EXPECT_EQ(kept.sockets, 0);
	// Per-cycle average by integer division: with 20 cycles, the check holds while the total
	// growth stays under 20480 bytes.
	EXPECT_LT(kept.heap_bytes / cycles, 1024) << kept.heap_bytes << " bytes more after " << cycles << " cycles";
}

// A crate that stops answering costs the full 20 s reply time-out of each
// logout, so that way is measured over one cycle after the first.
INSTANTIATE_TEST_SUITE_P(Ways, LostLinkDeinit,
                         ::testing::Values(LostLink{"crate_closes", cratesim::FaultAction::close_before_reply, 20},
                                           LostLink{"frame_cut_short", cratesim::FaultAction::close_inside_reply, 20},
                                           LostLink{"crate_stops_answering", cratesim::FaultAction::no_reply, 1}),
                         [](const auto &info) { return std::string(info.param.what); });

} // namespace
} // namespace bridge_test
