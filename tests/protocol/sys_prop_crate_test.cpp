// System properties, commands and channel groups through the exported
// functions, against the crate emulator on the first free address of
// 127.0.9.0/24.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cratesim/emulator.hpp"
#include "cratesim/model.hpp"
#include "mf4410lib.h"

namespace {

// The emulator is built with these same credentials, so the login in SetUp only succeeds while
// both places agree.
constexpr const char *kUser = "operator";
constexpr const char *kPassword = "hv-secret";
// This is the length of the session key that follows the first colon of every request. Split skips
// it to reach the optional ':' that opens the argument field.
constexpr std::size_t kKeyBytes = 4;

// One request as the crate saw it: the command and what follows the key.
struct SeenRequest {
	// This is the text before the first colon, or the whole payload when it has no colon.
	std::string command;
	// This is true only when the byte right after the key is ':'.
	bool has_arguments = false;
	// This holds every byte after the byte following the key. It is filled whenever at least one
	// such byte exists, even when has_arguments is false.
	std::string arguments;
};

// This splits a recorded payload into command and arguments. For "SETKBUSCRNUM:KKKK:" followed by
// bytes 0 and 5, colon is 12 and after_key is 17. Byte 17 is ':', so the arguments are the two
// bytes 0 and 5. For "GETSYSNAME:KKKK" the size equals after_key, so has_arguments stays false and
// the arguments stay empty.
SeenRequest Split(const cratesim::Bytes &payload)
{
	const std::string text(payload.begin(), payload.end());
	SeenRequest seen;
	const std::size_t colon = text.find(':');
	seen.command = text.substr(0, colon);
	// When there is no colon this sum wraps, but the npos test below keeps it from being used.
	const std::size_t after_key = colon + 1 + kKeyBytes;
	if (colon != std::string::npos && text.size() > after_key) {
		seen.has_arguments = text[after_key] == ':';
		seen.arguments = text.substr(after_key + 1);
	}
	return seen;
}

// This builds a string of raw bytes, each value cut to one char, to compare against binary
// argument fields. For example, {255, ':', 255} gives three bytes.
std::string Bytes(std::initializer_list<unsigned> values)
{
	std::string out;
	for (unsigned v : values)
		out.push_back(static_cast<char>(v));
	return out;
}

class SysPropCrate : public testing::Test
{
protected:
	// Each test gets its own emulator, loaded with the built-in crate model and the fixture's
	// credentials.
	SysPropCrate() : crate_(cratesim::builtin_crate(), {kUser, kPassword}) {}

	void SetUp() override
	{
		// The address is read only after start, because start_in_range picks the first free one in
		// the range.
		crate_.start_in_range("127.0.9.0/24");
		address_ = crate_.address();
		handle_ = Mf4410Login("TCP/IP", address_.c_str(), kUser, kPassword);
		// A failed login stops SetUp and leaves handle_ negative, so TearDown skips the logout.
		ASSERT_GE(handle_, 0) << Mf4410LogInOutErr();
		// This drops the login exchange from the log, so every request count and order checked in
		// a test is that test's own traffic.
		crate_.clear_requests();
	}

	void TearDown() override
	{
		if (handle_ >= 0)
			Mf4410Logout(handle_);
	}

	// This decodes every payload the crate has logged, in arrival order.
	std::vector<SeenRequest> seen() const
	{
		std::vector<SeenRequest> all;
		for (const cratesim::Bytes &payload : crate_.requests())
			all.push_back(Split(payload));
		return all;
	}

	std::vector<std::string> seen_commands() const
	{
		std::vector<std::string> names;
		for (const SeenRequest &request : seen())
			names.push_back(request.command);
		return names;
	}

	// This makes the crate answer `command` with `status` and optional data. Its message is "ok"
	// for status 0 and "refused by crate" otherwise; the tests compare Mf4410GetError against
	// those two texts.
	void reply_with(const std::string &command, std::int16_t status, std::optional<cratesim::Bytes> data = {})
	{
		crate_.add_fault(
		    cratesim::reply_with(command, status, status == 0 ? "ok" : "refused by crate", std::move(data)));
	}

	// The edit callback is captured by reference and only runs during crate_.edit, so it must not
	// be kept past the call.
	void edit_mainframe(const std::function<void(cratesim::Mainframe &)> &edit)
	{
		crate_.edit([&](cratesim::Crate &crate) { edit(crate.mainframe); });
	}

	cratesim::Emulator crate_;
	std::string address_;
	// A value of -1 means not logged in; TearDown relies on it.
	Mf4410Handle handle_ = -1;
};

// ---- refusals -----------------------------------------------------------------

enum class Call { info, get, set, exec };

// This is one case the library must reject from its own table: which call to make, the name, and
// the expected status and error text.
struct Refusal {
	Call call;
	const char *name;
	Mf4410Status status;
	const char *text;
};

// Names are matched exactly, so "modelname" and "kill" miss while "ModelName" and "Kill" exist.
// Each refusal must write neither the outputs nor any request.
TEST_F(SysPropCrate, RefusesBeforeAnyTrafficAndLeavesStorageUntouched)
{
	const Refusal refusals[] = {
	    {Call::get, "Kill", 17, "No Get Property"},
	    {Call::get, "ResFlag", 12, "Property yet not avalaible"},
	    {Call::get, "modelname", 14, "Property not found"},
	    {Call::get, "Nothing", 14, "Property not found"},
	    {Call::set, "FrontPanIn", 18, "No Set Property"},
	    {Call::set, "ClearAlarm", 18, "No Set Property"},
	    {Call::set, "Unknown", 14, "Property not found"},
	    {Call::exec, "ModelName", 19, "No Execute Command"},
	    {Call::exec, "Format", 11, "Execute command not yet avalaible"},
	    {Call::exec, "EnMsg", 11, "Execute command not yet avalaible"},
	    {Call::exec, "kill", 15, "Execute command not found"},
	    {Call::info, "Kill", 16, "No System Property"},
	    {Call::info, "Nothing", 14, "Property not found"},
	};
	for (const Refusal &r : refusals) {
		SCOPED_TRACE(r.name);
		char storage[MF4410_SYSPROP_TEXT_SIZE];
		// The 0x5A pattern reveals any byte the call writes, even on refusal.
		std::memset(storage, 0x5A, sizeof storage);
		// The -7 sentinels show that an information refusal leaves mode and type alone.
		int32_t mode = -7, type = -7;
		Mf4410Status status = 0;
		switch (r.call) {
		case Call::info: status = Mf4410GetSysPropInfo(handle_, r.name, &mode, &type); break;
		case Call::get: status = Mf4410GetSysProp(handle_, r.name, storage); break;
		case Call::set: status = Mf4410SetSysProp(handle_, r.name, "x"); break;
		case Call::exec: status = Mf4410ExecComm(handle_, r.name); break;
		}
		EXPECT_EQ(status, r.status);
		EXPECT_STREQ(Mf4410GetError(handle_), r.text);
		EXPECT_EQ(mode, -7);
		EXPECT_EQ(type, -7);
		for (char c : storage)
			ASSERT_EQ(c, 0x5A);
	}
	// Not one of the thirteen cases may reach the crate.
	EXPECT_TRUE(crate_.requests().empty());
}

TEST_F(SysPropCrate, UnknownHandleAndNullArgumentsAreRefused)
{
	char text[MF4410_SYSPROP_TEXT_SIZE];
	uint16_t count = 0;
	char *names = nullptr;
	// Adding 1000 to the live handle gives a handle the library does not know, which is answered
	// with MF4410_ERR_NO_SYSTEM.
	EXPECT_EQ(Mf4410GetSysProp(handle_ + 1000, "ModelName", text), MF4410_ERR_NO_SYSTEM);
	EXPECT_EQ(Mf4410ExecComm(handle_ + 1000, "Kill"), MF4410_ERR_NO_SYSTEM);
	EXPECT_EQ(Mf4410GetSysPropList(handle_ + 1000, &count, &names), MF4410_ERR_NO_SYSTEM);
	// A null output or argument pointer gives MF4410_ERR_OUT_OF_RANGE on a valid handle.
	EXPECT_EQ(Mf4410GetSysProp(handle_, "ModelName", nullptr), MF4410_ERR_OUT_OF_RANGE);
	EXPECT_EQ(Mf4410SetSysProp(handle_, nullptr, text), MF4410_ERR_OUT_OF_RANGE);
	EXPECT_EQ(Mf4410GetSysPropList(handle_, &count, nullptr), MF4410_ERR_OUT_OF_RANGE);
	EXPECT_EQ(Mf4410AddChToGrp(handle_, 1, 1, nullptr), MF4410_ERR_OUT_OF_RANGE);
	EXPECT_EQ(Mf4410GetGrpComp(handle_, 1, nullptr, nullptr), MF4410_ERR_OUT_OF_RANGE);
	// Both kinds of refusal happen before any traffic.
	EXPECT_TRUE(crate_.requests().empty());
}

TEST_F(SysPropCrate, SetTextWithoutNulInItsSizeIsRefused)
{
	// With exactly MF4410_SYSPROP_TEXT_SIZE characters, no NUL falls within the first
	// MF4410_SYSPROP_TEXT_SIZE bytes the library may read.
	const std::string too_long(MF4410_SYSPROP_TEXT_SIZE, 'n'); // its NUL lies outside the size
	EXPECT_EQ(Mf4410SetSysProp(handle_, "SymbolicName", too_long.c_str()), MF4410_ERR_OUT_OF_RANGE);
	EXPECT_TRUE(crate_.requests().empty());
}

// ---- lists and information ----------------------------------------------------

std::vector<std::string> Names(const char *block, uint16_t count)
{
	// This walks a block of packed NUL-terminated names. For "Kill\0ClearAlarm\0", the first name
	// has size 4, so the pointer moves 5 bytes to "ClearAlarm".
	std::vector<std::string> names;
	for (uint16_t i = 0; i < count; ++i) {
		names.emplace_back(block);
		block += names.back().size() + 1;
	}
	return names;
}

TEST_F(SysPropCrate, ListsAnswerFromTheTableInOrderAndKeepTheMessage)
{
	reply_with("GETSWREL", 0, cratesim::Bytes{'9'});
	char release[MF4410_SYSPROP_TEXT_SIZE];
	ASSERT_EQ(Mf4410GetSysProp(handle_, "SwRelease", release), 0);
	crate_.clear_requests();

	uint16_t count = 0;
	char *names = nullptr;
	ASSERT_EQ(Mf4410GetSysPropList(handle_, &count, &names), 0);
	const std::vector<std::string> properties = {"Sessions",    "ModelName",  "SwRelease",   "GenSignCfg", "FrontPanIn",
	                                             "FrontPanOut", "ResFlagCfg", "ResFlag",     "HvPwSM",     "FanStat",
	                                             "ClkFreq",     "HVClkConf",  "IPAddr",      "IPNetMsk",   "IPGw",
	                                             "RS232Par",    "KbusCrNum",  "SymbolicName"};
	EXPECT_EQ(count, 18);
	EXPECT_EQ(Names(names, count), properties);
	// The caller owns the returned name block and releases it with free.
	std::free(names);

	ASSERT_EQ(Mf4410GetExecCommList(handle_, &count, &names), 0);
	EXPECT_EQ(Names(names, count),
	          (std::vector<std::string>{"Kill", "ClearAlarm", "EnMsg", "DisMsg", "Format", "RS232CmdOff"}));
	std::free(names);

	int32_t mode = -1, type = -1;
	// ResFlag is refused by GetSysProp as unavailable, yet its information is still given.
	ASSERT_EQ(Mf4410GetSysPropInfo(handle_, "ResFlag", &mode, &type), 0); // availability not checked
	EXPECT_EQ(mode, 0);
	EXPECT_EQ(type, 2);
	EXPECT_STREQ(Mf4410GetError(handle_), "ok");
	EXPECT_TRUE(crate_.requests().empty());
}

TEST_F(SysPropCrate, InformationGivesModeAndTypeCode)
{
	// Each row holds a property name with its expected mode and type codes.
	const std::tuple<const char *, int32_t, int32_t> rows[] = {
	    {"Sessions", 0, 0},  {"GenSignCfg", 2, 2}, {"FrontPanOut", 0, 2}, {"ClkFreq", 0, 4},
	    {"HVClkConf", 0, 0}, {"IPGw", 2, 0},       {"KbusCrNum", 2, 2},   {"SymbolicName", 2, 0},
	};
	for (const auto &[name, mode, type] : rows) {
		SCOPED_TRACE(name);
		int32_t got_mode = -1, got_type = -1;
		ASSERT_EQ(Mf4410GetSysPropInfo(handle_, name, &got_mode, &got_type), 0);
		EXPECT_EQ(got_mode, mode);
		EXPECT_EQ(got_type, type);
	}
}

// ---- reading ------------------------------------------------------------------

TEST_F(SysPropCrate, ReadsTextPropertiesFromTheCrate)
{
	edit_mainframe([](cratesim::Mainframe &m) {
		m.model_name = "Mf4410";
		m.symbolic_name = "Hall B crate";
		m.software_release = "2.05";
		// These five values come back joined by colons, with the signed -1 kept.
		m.hv_power_supply_state = {1, -1, 3, 4, 5};
		// Each fan is a {state, speed} pair, so two fans give four colon-joined numbers.
		m.fans = {{1, 2500}, {0, 0}};
		m.hv_clock_config = {-2, 7};
		m.ip_gateway = "10.0.0.254";
	});
	const std::pair<const char *, std::string> expected[] = {
	    {"ModelName", "Mf4410"},  {"SymbolicName", "Hall B crate"}, {"SwRelease", "2.05"},
	    {"HvPwSM", "1:-1:3:4:5"}, {"FanStat", "1:2500:0:0"},        {"HVClkConf", "-2:7"},
	    {"IPGw", "10.0.0.254"},
	};
	for (const auto &[name, value] : expected) {
		SCOPED_TRACE(name);
		char text[MF4410_SYSPROP_TEXT_SIZE];
		ASSERT_EQ(Mf4410GetSysProp(handle_, name, text), 0) << Mf4410GetError(handle_);
		EXPECT_EQ(std::string(text), value);
	}
	const std::vector<SeenRequest> requests = seen();
	ASSERT_FALSE(requests.empty());
	// ModelName, read first, goes out as GETSYSNAME with no argument field.
	EXPECT_EQ(requests.front().command, "GETSYSNAME");
	EXPECT_FALSE(requests.front().has_arguments);
}

TEST_F(SysPropCrate, ReadsIntegerPropertiesFromTheCrate)
{
	edit_mainframe([](cratesim::Mainframe &m) {
		// The value 0xFE comes back as the signed byte -2, and 0x8001 as the 16-bit word -32767.
		m.general_signal_config = 0xFE;
		m.front_panel_in = 0x8001;
		m.front_panel_out = 258;
		m.clock_frequency = -3;
		m.kbus_crate_number = 5;
	});
	const std::pair<const char *, int16_t> expected[] = {
	    {"GenSignCfg", -2}, {"FrontPanIn", -32767}, {"FrontPanOut", 258}, {"ClkFreq", -3}, {"KbusCrNum", 5}};
	for (const auto &[name, value] : expected) {
		SCOPED_TRACE(name);
		// The second element guards against a write wider than 16 bits.
		int16_t number[2] = {0, 0x1234};
		ASSERT_EQ(Mf4410GetSysProp(handle_, name, number), 0) << Mf4410GetError(handle_);
		EXPECT_EQ(number[0], value);
		EXPECT_EQ(number[1], 0x1234); // exactly 16 bits written
	}
}

TEST_F(SysPropCrate, ReadsTheActiveSessionLines)
{
	char text[MF4410_SYSPROP_TEXT_SIZE];
	ASSERT_EQ(Mf4410GetSysProp(handle_, "Sessions", text), 0) << Mf4410GetError(handle_);
	const std::string lines = text;
	// rfind with start 0 returns 0 only when the text begins with "1:operator:".
	EXPECT_EQ(lines.rfind(std::string("1:") + kUser + ":", 0), 0u) << lines;
	EXPECT_NE(lines.find(":TCP/IP since "), std::string::npos) << lines;
	EXPECT_EQ(lines.back(), '\n');
	// Only the fixture's own session is open, so there is exactly one line.
	EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1);
}

TEST_F(SysPropCrate, CutsALongCrateTextToTheStorageSize)
{
	reply_with("GETRS232PARAM", 0, cratesim::Bytes(3000, 'r'));
	// The 16 '#' bytes past the storage size catch any write beyond it.
	std::vector<char> storage(MF4410_SYSPROP_TEXT_SIZE + 16, '#');
	ASSERT_EQ(Mf4410GetSysProp(handle_, "RS232Par", storage.data()), 0);
	// The 3000-byte reply is cut to MF4410_SYSPROP_TEXT_SIZE - 1 characters plus the NUL.
	EXPECT_EQ(std::string(storage.data()), std::string(MF4410_SYSPROP_TEXT_SIZE - 1, 'r'));
	for (std::size_t i = MF4410_SYSPROP_TEXT_SIZE; i < storage.size(); ++i)
		ASSERT_EQ(storage[i], '#') << i;
}

TEST_F(SysPropCrate, FailedReadLeavesStorageUntouched)
{
	struct Case {
		const char *what;
		const char *name;
		const char *command;
		std::int16_t status;
		std::optional<cratesim::Bytes> data;
		Mf4410Status expected;
		const char *text;
	};
	// A nonzero crate status is returned as is, with the crate's message. Data shorter than the
	// decoder needs gives 3: HvPwSM needs five bytes and a fan record three.
	const Case cases[] = {
	    {"crate status", "IPAddr", "GETIPADDR", 109, std::nullopt, 109, "refused by crate"},
	    {"short data", "HvPwSM", "GETHVPSM", 0, cratesim::Bytes{1, 2, 3}, 3, "Malformed reply from server"},
	    {"no data", "KbusCrNum", "GETKBUSCRNUM", 0, cratesim::Bytes{}, 3, "Malformed reply from server"},
	    {"cut fan record", "FanStat", "GETFANSTAT", 0, cratesim::Bytes{1, 9}, 3, "Malformed reply from server"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		reply_with(c.command, c.status, c.data);
		char storage[MF4410_SYSPROP_TEXT_SIZE];
		std::memset(storage, 0x5A, sizeof storage);
		EXPECT_EQ(Mf4410GetSysProp(handle_, c.name, storage), c.expected);
		EXPECT_STREQ(Mf4410GetError(handle_), c.text);
		for (char ch : storage)
			ASSERT_EQ(ch, 0x5A);
	}
}

// ---- writing ------------------------------------------------------------------

TEST_F(SysPropCrate, WritesTheArgumentFieldsOfEachSetCommand)
{
	// 258 is 0x0102, which is sent as 1, ':', 2. The value -1 is sent as 255, ':', 255, and 5 as
	// the word 0, 5.
	const int16_t gen = 258, kbus = 5, rsflag = -1;
	EXPECT_EQ(Mf4410SetSysProp(handle_, "GenSignCfg", &gen), 0) << Mf4410GetError(handle_);
	EXPECT_EQ(Mf4410SetSysProp(handle_, "KbusCrNum", &kbus), 0) << Mf4410GetError(handle_);
	EXPECT_EQ(Mf4410SetSysProp(handle_, "ResFlagCfg", &rsflag), 0) << Mf4410GetError(handle_);
	EXPECT_EQ(Mf4410SetSysProp(handle_, "IPGw", "10.0.0.254"), 0) << Mf4410GetError(handle_);
	EXPECT_EQ(Mf4410SetSysProp(handle_, "SymbolicName", "Hall B crate"), 0) << Mf4410GetError(handle_);

	const std::vector<SeenRequest> requests = seen();
	// Each set sends exactly one request, in call order.
	ASSERT_EQ(requests.size(), 5u);
	const std::pair<const char *, std::string> expected[] = {
	    {"SETGENCFG", Bytes({1, ':', 2})}, {"SETKBUSCRNUM", Bytes({0, 5})}, {"SETRSFLAGCFG", Bytes({255, ':', 255})},
	    {"SETIPGWY", "10.0.0.254"},        {"SETSYSNAME", "Hall B crate"},
	};
	for (std::size_t i = 0; i < requests.size(); ++i) {
		SCOPED_TRACE(expected[i].first);
		EXPECT_EQ(requests[i].command, expected[i].first);
		EXPECT_TRUE(requests[i].has_arguments);
		EXPECT_EQ(requests[i].arguments, expected[i].second);
	}

	const cratesim::Mainframe after = crate_.crate().mainframe;
	EXPECT_EQ(after.general_signal_config, 2); // the crate keeps the low byte
	EXPECT_EQ(after.kbus_crate_number, 5);
	EXPECT_EQ(after.ip_gateway, "10.0.0.254");
	char text[MF4410_SYSPROP_TEXT_SIZE];
	// SymbolicName is checked by reading it back, through GETSYSNAME.
	ASSERT_EQ(Mf4410GetSysProp(handle_, "SymbolicName", text), 0);
	EXPECT_STREQ(text, "Hall B crate");
}

TEST_F(SysPropCrate, SetReturnsTheCratesStatus)
{
	// The emulator rejects the malformed address, and the library returns the crate's status 109
	// and text unchanged.
	EXPECT_EQ(Mf4410SetSysProp(handle_, "IPAddr", "not an address"), 109);
	EXPECT_STREQ(Mf4410GetError(handle_), "Value out of range");
}

// ---- commands -------------------------------------------------------------------

TEST_F(SysPropCrate, TwoStepCommandsSendTheSecondStepOnlyAfterTheFirstSucceeded)
{
	struct Case {
		const char *name;
		const char *first;
		const char *second;
	};
	// Kill and ClearAlarm each go out as two requests. Both requests carry no arguments.
	for (const Case c : {Case{"Kill", "KILL_1", "KILL_2"}, Case{"ClearAlarm", "CLRALARM_1", "CLRALARM_2"}}) {
		SCOPED_TRACE(c.name);
		crate_.clear_requests();
		EXPECT_EQ(Mf4410ExecComm(handle_, c.name), 0) << Mf4410GetError(handle_);
		EXPECT_EQ(seen_commands(), (std::vector<std::string>{c.first, c.second}));
		for (const SeenRequest &request : seen())
			EXPECT_FALSE(request.has_arguments);

		crate_.clear_requests();
		// When the first step is refused, its status 3 ends the command and the second step is
		// never sent.
		reply_with(c.first, 3);
		EXPECT_EQ(Mf4410ExecComm(handle_, c.name), 3);
		EXPECT_STREQ(Mf4410GetError(handle_), "refused by crate");
		EXPECT_EQ(seen_commands(), (std::vector<std::string>{c.first}));

		crate_.clear_requests();
		// When the second step fails, its -4 is returned after both steps were sent.
		reply_with(c.second, -4);
		EXPECT_EQ(Mf4410ExecComm(handle_, c.name), -4);
		EXPECT_EQ(seen_commands(), (std::vector<std::string>{c.first, c.second}));
	}
}

TEST_F(SysPropCrate, FirstStepWithoutReplyEndsTheCommandWithItsTransportCode)
{
	// The crate closes the link without answering KILL_1, so the library returns
	// MF4410_ERR_SERVER_DOWN and KILL_2 never goes out.
	crate_.add_fault(cratesim::fault_on("KILL_1", cratesim::FaultAction::close_before_reply));
	EXPECT_EQ(Mf4410ExecComm(handle_, "Kill"), MF4410_ERR_SERVER_DOWN);
	EXPECT_EQ(seen_commands(), (std::vector<std::string>{"KILL_1"}));
}

// ---- groups ---------------------------------------------------------------------

TEST_F(SysPropCrate, GroupWithNoMembersGivesCountZeroAndAnEmptyArray)
{
	// The 99 sentinel shows the count is really written. Even for zero members, a non-null block
	// is handed over and must be freed.
	uint16_t count = 99;
	uint32_t *members = nullptr;
	ASSERT_EQ(Mf4410GetGrpComp(handle_, 3, &count, &members), 0) << Mf4410GetError(handle_);
	EXPECT_EQ(count, 0);
	EXPECT_NE(members, nullptr);
	std::free(members);
	const std::vector<SeenRequest> requests = seen();
	ASSERT_EQ(requests.size(), 1u);
	EXPECT_EQ(requests[0].command, "GETGRPCOMP");
	// The group number is sent as a big-endian 16-bit word: 3 gives 0, 3.
	EXPECT_EQ(requests[0].arguments, Bytes({0, 3}));
}

TEST_F(SysPropCrate, AddsReadsAndRemovesGroupMembersUnchanged)
{
	// 65537 is 0x00010001, so it goes on the wire as 0, 1, 0, 1.
	const uint32_t words[] = {65537, 2};
	ASSERT_EQ(Mf4410AddChToGrp(handle_, 2, 2, words), 0) << Mf4410GetError(handle_);
	const uint32_t more[] = {0xFFFFFFFFu};
	// The second add appends, so the members read back in add order.
	ASSERT_EQ(Mf4410AddChToGrp(handle_, 2, 1, more), 0);

	uint16_t count = 0;
	uint32_t *members = nullptr;
	ASSERT_EQ(Mf4410GetGrpComp(handle_, 2, &count, &members), 0);
	ASSERT_EQ(count, 3);
	EXPECT_EQ(std::vector<uint32_t>(members, members + count), (std::vector<uint32_t>{65537, 2, 0xFFFFFFFFu}));
	std::free(members);

	// A count of 1 removes only the first word, 65537.
	ASSERT_EQ(Mf4410RemChToGrp(handle_, 2, 1, words), 0);
	ASSERT_EQ(Mf4410GetGrpComp(handle_, 2, &count, &members), 0);
	EXPECT_EQ(std::vector<uint32_t>(members, members + count), (std::vector<uint32_t>{2, 0xFFFFFFFFu}));
	std::free(members);

	const std::vector<SeenRequest> requests = seen();
	// The five requests are add, add, read, remove and read.
	ASSERT_EQ(requests.size(), 5u);
	EXPECT_EQ(requests[0].command, "ADDCHTOGRP");
	// The layout is group, ':', count, ':', then each word as four big-endian bytes.
	EXPECT_EQ(requests[0].arguments, Bytes({0, 2, ':', 0, 2, ':', 0, 1, 0, 1, 0, 0, 0, 2}));
	EXPECT_EQ(requests[3].command, "REMCHFROMGRP");
	EXPECT_EQ(requests[3].arguments, Bytes({0, 2, ':', 0, 1, ':', 0, 1, 0, 1}));
}

TEST_F(SysPropCrate, FailedGroupReadHandsOverNothing)
{
	// The second reply announces 2 words but carries only 3 bytes after the separator, where 8 are
	// needed.
	const std::pair<std::int16_t, std::optional<cratesim::Bytes>> replies[] = {
	    {107, std::nullopt},                      // crate status
	    {0, cratesim::Bytes{0, 2, ':', 0, 0, 0}}, // fewer words than the count
	};
	for (const auto &[status, data] : replies) {
		SCOPED_TRACE(status);
		reply_with("GETGRPCOMP", status, data);
		uint16_t count = 77;
		uint32_t *members = nullptr;
		// A well-formed status 0 reply still fails here with 3 for malformed data. Otherwise the
		// crate's status is returned.
		EXPECT_EQ(Mf4410GetGrpComp(handle_, 1, &count, &members), status == 0 ? 3 : status);
		// On failure, neither the count nor the pointer is written.
		EXPECT_EQ(count, 77);
		EXPECT_EQ(members, nullptr);
	}
}

} // namespace
