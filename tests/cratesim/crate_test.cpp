// The crate model without sockets: crate files and the channel simulation.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cratesim/crate_file.hpp"
#include "cratesim/simulation.hpp"

namespace {

// A board given only a model is built from its family (R4620E gets 9 channels). Board X lists its
// own channels and parameters. Slots without a board stay empty, and model_name comes out as
// "Mf4410" although the file does not set it.
TEST(CrateFile, BuildsFamilyBoardsAndExplicitBoards)
{
	const cratesim::Crate crate = cratesim::parse_crate(R"({
    "mainframe": {"symbolic_name": "Lab 3", "front_panel_in": 65, "fans": [{"state": 1, "speed_rpm": 2500}],
                  "hv_power_supply_state": [1, -1, 3, 4, 5], "groups": {"7": [65537, 2]}},
    "slot_count": 4,
    "boards": [
      {"slot": 0, "model": "R4620E", "serial": 42, "firmware": 786},
      {"slot": 3, "model": "X1", "description": "bench", "parameters": [{"name": "Temp", "max": 900, "value": 250}],
       "channels": [{"name": "top", "load_ohms": 1e6,
                     "parameters": [{"name": "Pw", "type": 1, "writable": true, "on": "On", "off": "Off", "value": 1}]}]}
    ]})");
	EXPECT_EQ(crate.mainframe.symbolic_name, "Lab 3");
	EXPECT_EQ(crate.mainframe.model_name, "Mf4410");
	EXPECT_EQ(crate.mainframe.front_panel_in, 65);
	ASSERT_EQ(crate.mainframe.fans.size(), 1u);
	EXPECT_EQ(crate.mainframe.fans[0].speed_rpm, 2500);
	EXPECT_EQ(crate.mainframe.hv_power_supply_state[1], -1);
	EXPECT_EQ(crate.mainframe.groups.at(7), (std::vector<std::uint32_t>{65537, 2}));
	ASSERT_EQ(crate.slots.size(), 4u);
	// Slot 1 has no board, so its entry is empty; the filled slots are reached through ->.
	EXPECT_FALSE(crate.slots[1]);
	ASSERT_TRUE(crate.slots[0]);
	EXPECT_EQ(crate.slots[0]->channels.size(), 9u);
	EXPECT_EQ(crate.slots[0]->serial, 42);
	EXPECT_EQ(crate.slots[0]->firmware, 786);
	ASSERT_TRUE(crate.slots[3]);
	EXPECT_EQ(crate.slots[3]->description, "bench");
	// Temp has no exponent, so the stored raw value is the 250 from the file.
	EXPECT_EQ(crate.slots[3]->params.find("Temp")->value, 250u);
	ASSERT_EQ(crate.slots[3]->channels.size(), 1u);
	const auto *pw = crate.slots[3]->channels[0].params.find("Pw");
	ASSERT_NE(pw, nullptr);
	// Type 1 in the file becomes ParamType::on_off, with its on and off texts kept.
	EXPECT_EQ(pw->desc.type, cratesim::ParamType::on_off);
	EXPECT_EQ(pw->desc.off_text, "Off");
	EXPECT_EQ(crate.slots[3]->channels[0].load_ohms, 1e6);
}

// Each reason is matched as a substring of the message. Paths appear in the dotted and indexed
// form of the JSON position, such as boards[0].channels[0].parameters[0].name.
TEST(CrateFile, RefusesWhatCannotBeACrateWithAReason)
{
	const struct {
		const char *json;
		const char *reason;
	} cases[] = {
	    {"{", "crate file: not JSON at line 1, column 2: syntax error while parsing object key"},
	    {"{\n  \"boards\": [,]\n}", "crate file: not JSON at line 2, column 14: syntax error while parsing value"},
	    {"[]", "top level: must be an object"},
	    {R"({"bords": [{"slot": 0, "model": "R4311"}]})", "crate file: bords: unknown key"},
	    {R"({"slot_count": 17})", "slot_count: must be 0 to 16"},
	    {R"({"boards": [{"slot": 16, "model": "R4311"}]})", "boards[0].slot: slot 16 is outside the crate"},
	    {R"({"boards": [{"slot": 1, "model": "R4311"}, {"slot": 1, "model": "R4311"}]})", "two boards"},
	    {R"({"boards": [{"slot": 1}]})", "boards[0]: a board needs a model"},
	    {R"({"boards": [{"slot": 1, "modle": "R4311"}]})", "boards[0].modle: unknown key"},
	    {R"({"boards": [{"slot": 1, "model": "X", "channels": [{"parameters": [{"name": "TenLetters"}]}]}]})",
	     "boards[0].channels[0].parameters[0].name: is too long"},
	    {R"({"boards": [{"slot": 1, "model": "X", "channels": [{"parameters": [{"name": "P", "type": 4}]}]}]})",
	     "parameters[0].type: type must be 0 to 3"},
	    {R"({"boards": [{"slot": 1, "model": "X", "channels": [{"parameters": [{"name": "P", "min": 9, "max": 5}]}]}]})",
	     "boards[0].channels[0].parameters[0].min: 9 is above max 5"},
	    {R"({"boards": [{"slot": 1, "model": "X", "channels": [{"name": 7}]}]})",
	     "boards[0].channels[0].name: must be a text"},
	    {R"({"boards": [{"slot": 1, "model": "X", "serial": 70000}]})", "boards[0].serial: is out of range"},
	    {R"({"boards": [{"slot": 1, "model": "X", "serial": "7"}]})", "boards[0].serial: must be an integer"},
	    {R"({"boards": [{"slot": 1, "model": "R4311", "values": {"14": {"V0Set": 10}}}]})",
	     "boards[0].values.14: is not a channel of R4311"},
	    {R"({"boards": [{"slot": 1, "model": "R4311", "values": {"0": {"VOSet": 10}}}]})",
	     "boards[0].values.0.VOSet: is not a parameter"},
	    {R"({"boards": [{"slot": 1, "model": "R4311", "values": {"0": {"V0Set": 1600}}}]})",
	     "boards[0].values.0.V0Set: 1600 is outside 0.0 to 1500.0"},
	    {R"({"boards": [{"slot": 1, "model": "R4311", "values": {"0": {"Pw": true}}}]})",
	     "boards[0].values.0.Pw: must be a number"},
	    {R"({"mainframe": {"fans": [{"speed": 1}]}})", "mainframe.fans[0].speed: unknown key"},
	    // a raw "value" within its parameter's range and 32 bits, as "values" are
	    {R"({"boards": [{"slot": 1, "model": "X", "channels": [], "parameters": [{"name": "Temp", "min": -5, "max": 900, "value": 901}]}]})",
	     "boards[0].parameters[0].value: 901 is outside -5 to 900"},
	    {R"({"boards": [{"slot": 1, "model": "X", "channels": [], "parameters": [{"name": "Temp", "max": 900, "value": -1}]}]})",
	     "boards[0].parameters[0].value: -1 is outside 0 to 900"},
	    {R"({"boards": [{"slot": 1, "model": "X", "channels": [], "parameters": [{"name": "Pw", "type": 1, "value": 2}]}]})",
	     "boards[0].parameters[0].value: 2 is outside 0 to 1"},
	    {R"({"boards": [{"slot": 1, "model": "X", "channels": [], "parameters": [{"name": "Status", "type": 3, "value": 4294967296}]}]})",
	     "boards[0].parameters[0].value: 4294967296 is outside 0 to 4294967295"},
	    {R"({"boards": [{"slot": 1, "model": "X", "channels": [], "parameters": [{"name": "Temp", "value": 18446744073709551615}]}]})",
	     "boards[0].parameters[0].value: is out of range"},
	    {R"({"mainframe": {"groups": {"x": [1]}}})", "mainframe.groups.x: group x is not 0 to 65535"},
	};
	// Only std::runtime_error is caught; any other exception escapes and fails the test.
	for (const auto &c : cases) {
		SCOPED_TRACE(c.json);
		try {
			cratesim::parse_crate(c.json);
			ADD_FAILURE() << "accepted";
		} catch (const std::runtime_error &e) {
			EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
		}
	}
}

// The message is "cannot read", the path, and the system's text for the error.
TEST(CrateFile, ReadFailuresGiveTheSystemsReason)
{
	for (const auto &[path, reason] :
	     {std::pair{"/nonexistent/crate.json", "No such file or directory"}, std::pair{"/", "Is a directory"}}) {
		try {
			cratesim::load_crate_file(path);
			ADD_FAILURE() << path << " accepted";
		} catch (const std::runtime_error &e) {
			EXPECT_EQ(std::string(e.what()), std::string("cannot read ") + path + ": " + reason);
		}
	}
}

// What the file may say is bounded by what the crate's replies can carry: a
// text by the field it travels in and without a NUL or the separator that ends
// it there, a number by what its reply or a client can hold.
TEST(CrateFile, RefusesWhatTheRepliesCannotCarry)
{
	// Wraps members into board X in slot 1. `channel_param` adds one channel holding one VMon
	// parameter.
	const auto board = [](const std::string &members) {
		return R"({"boards": [{"slot": 1, "model": "X", )" + members + "}]}";
	};
	const auto channel_param = [&](const std::string &members) {
		return board(R"("channels": [{"parameters": [{"name": "VMon", )" + members + "}]}]");
	};
	// i runs from 0 to 0xFFFF inclusive, giving 65536 empty channels, one over the limit.
	std::string many_channels;
	for (int i = 0; i <= 0xFFFF; ++i)
		many_channels += i == 0 ? "{}" : ",{}";
	// 4097 words, one over the 4096 a group may hold.
	std::string big_group;
	for (int i = 0; i <= 4096; ++i)
		big_group += i == 0 ? "1" : ",1";
	const struct {
		std::string json;
		const char *reason;
	} cases[] = {
	    {"{\n  \"boards\": [{\"slot\": 1, \"model\": \"X\",\n    \"channels\": [{}, {\"load_ohms\": 1e400}]}]}",
	     "crate file: boards[0].channels[1].load_ohms: 1e400 is out of range (line 3, column 36)"},
	    {R"({"boards": [{"slot": 1, "model": "R4311", "values": {"0": {"V0Set": -1e400}}}]})",
	     "crate file: boards[0].values.0.V0Set: -1e400 is out of range (line 1, column 69)"},
	    {R"({"mainframe": {"groups": {"1": [2, 1E999]}}})", "mainframe.groups.1[1]: 1E999 is out of range"},
	    {"1e400", "crate file: top level: 1e400 is out of range (line 1, column 1)"},
	    {std::string("{\n  \"boards\": []}\n\0{\"slot_count\": 99}", 37),
	     "crate file: not JSON at line 3, column 1: a NUL byte"},
	    {board(R"("channels": [{"name": "CH\u00000"}])"), "boards[0].channels[0].name: holds a NUL character"},
	    {board(R"("channels": [{"parameters": [{"name": "V\u0000n"}]}])"),
	     "boards[0].channels[0].parameters[0].name: holds a NUL character"},
	    {channel_param(R"("type": 1, "on": "O\u0000n")"), "parameters[0].on: holds a NUL character"},
	    {R"({"mainframe": {"symbolic_name": "Lab\u00003"}})", "mainframe.symbolic_name: holds a NUL character"},
	    {R"({"boards": [{"slot": 1, "model": "R4\u0000311"}]})", "boards[0].model: holds a NUL character"},
	    {channel_param(R"("exponent": 32767)"), "parameters[0].exponent: 32767 is outside -24 to 24"},
	    {channel_param(R"("exponent": -25)"), "parameters[0].exponent: -25 is outside -24 to 24"},
	    {board(R"("description": ")" + std::string(64, 'd') + R"(", "channels": [])"),
	     "boards[0].description: is too long (at most 63 characters)"},
	    {board(R"("description": "3 kV: 12 channels")"), "boards[0].description: holds a ':'"},
	    {R"({"boards": [{"slot": 1, "model": "R4:311"}]})", "boards[0].model: holds a ':'"},
	    {R"({"boards": [{"slot": 1, "model": ")" + std::string(64, 'M') + R"("}]})",
	     "boards[0].model: is too long (at most 63 characters)"},
	    {R"({"mainframe": {"model_name": "Mf,4410"}})", "mainframe.model_name: holds a ','"},
	    {R"({"mainframe": {"symbolic_name": ")" + std::string(73, 's') + R"("}})",
	     "mainframe.symbolic_name: makes \"model,symbolic\" longer than 79 characters"},
	    {R"({"mainframe": {"rs232_params": ")" + std::string(80, '9') + R"("}})",
	     "mainframe.rs232_params: is too long (at most 79 characters)"},
	    {board(R"("channels": [{"load_ohms": -1}])"), "boards[0].channels[0].load_ohms: must be 0 or more"},
	    {board(R"("channels": [)" + many_channels + "]"), "boards[0].channels: holds 65536 channels, more than 65535"},
	    {R"({"mainframe": {"groups": {"1": [)" + big_group + "]}}}",
	     "mainframe.groups.1: holds 4097 32-bit words, more than 4096"},
	};
	for (const auto &c : cases) {
		// The trace is cut to 200 characters because the channel and group cases are huge.
		SCOPED_TRACE(c.json.substr(0, 200));
		try {
			cratesim::parse_crate(c.json);
			ADD_FAILURE() << "accepted";
		} catch (const std::runtime_error &e) {
			EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
		}
	}
	// At the bounds the texts and numbers are taken.
	const cratesim::Crate crate = cratesim::parse_crate(
	    board(R"("description": ")" + std::string(63, 'd') + R"(", "channels": [{"name": ")" + std::string(255, 'n') +
	          R"(", "parameters": [{"name": "VMon", "exponent": -24}, {"name": "IMon", "exponent": 24}]}])"));
	// The values one step inside each refused bound are accepted: a 63-character description, a
	// 255-character channel name, and exponents of -24 and 24.
	EXPECT_EQ(crate.slots[1]->description.size(), 63u);
	EXPECT_EQ(crate.slots[1]->channels[0].name.size(), 255u);
	EXPECT_EQ(crate.slots[1]->channels[0].params.find("IMon")->desc.exponent, 24);
}

// Only a regular file of a bounded size is read, and a FIFO is not waited on.
TEST(CrateFile, ReadsOnlyARegularFileOfBoundedSize)
{
	// mkdtemp replaces the XXXXXX in place, so `folder` then holds the directory's real name.
	char folder[] = "/tmp/crate_test.XXXXXX";
	ASSERT_NE(mkdtemp(folder), nullptr);
	const std::string fifo = std::string(folder) + "/fifo.json";
	const std::string big = std::string(folder) + "/big.json";
	// A FIFO with no writer would block a plain open for reading. It must be refused as not a
	// regular file.
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	// 4 MiB is 4194304 bytes, the number in the refusal message.
	constexpr std::size_t kBound = 4 * 1024 * 1024;
	{
		std::ofstream out(big);
		// "{}" plus kBound - 1 spaces makes kBound + 1 bytes, one byte over the bound.
		out << "{}" << std::string(kBound - 1, ' ');
	}
	for (const auto &[path, reason] :
	     {std::pair{std::string("/dev/zero"), "not a regular file"}, std::pair{fifo, "not a regular file"},
	      std::pair{big, "larger than the 4194304 bytes of a crate file"}}) {
		try {
			cratesim::load_crate_file(path);
			ADD_FAILURE() << path << " accepted";
		} catch (const std::runtime_error &e) {
			EXPECT_EQ(std::string(e.what()), "cannot read " + path + ": " + reason);
		}
	}
	// Right at the bound it is read.
	ASSERT_EQ(truncate(big.c_str(), kBound), 0);
	// An empty object yields 16 slots, all of them without a board.
	EXPECT_EQ(cratesim::load_crate_file(big).slots.size(), 16u);
	// A number beyond a double is refused with the file, its line and its key.
	{
		std::ofstream out(big, std::ios::trunc);
		// On the second line, 1e400 begins at column 24, after `"fans": [{"speed_rpm": `.
		out << "{\"mainframe\": {\n\"fans\": [{\"speed_rpm\": 1e400}]}}";
	}
	try {
		cratesim::load_crate_file(big);
		ADD_FAILURE() << "1e400 accepted";
	} catch (const std::runtime_error &e) {
		// A crate read from a file names the file after "crate file", where a parsed string gives
		// only "crate file:".
		EXPECT_EQ(std::string(e.what()),
		          "crate file " + big + ": mainframe.fans[0].speed_rpm: 1e400 is out of range (line 2, column 24)");
	}
	// Cleanup is reached only if no ASSERT above has ended the test.
	std::remove(fifo.c_str());
	std::remove(big.c_str());
	rmdir(folder);
}

// The sample that ships with the emulator stays a valid crate with its values.
TEST(CrateFile, TheSampleHoldsOneBoardOfEachFamily)
{
	const cratesim::Crate crate = cratesim::load_crate_file(CRATESIM_SAMPLE_CRATE);
	std::vector<std::string> models;
	for (const auto &slot : crate.slots)
		if (slot)
			models.push_back(slot->model);
	// Models are listed in slot order, with empty slots skipped.
	EXPECT_EQ(models, (std::vector<std::string>{"R4810", "R4311", "R4620", "R4620E", "R2043"}));
	const cratesim::Channel &first = crate.slots[0]->channels[0];
	EXPECT_DOUBLE_EQ(first.params.find("V0Set")->scaled(), 1500.0);
	EXPECT_EQ(first.params.find("Pw")->value, 1u);
	EXPECT_DOUBLE_EQ(crate.slots[3]->channels[0].params.find("Trip")->scaled(), 2.5);
}

// One channel of the R4810 family, alone in a crate.
class Simulation : public ::testing::Test
{
protected:
	// A single-channel R4810 set to V0Set 100, RUp 50, RDWn 25, I0Set 50 and power on. Each test
	// changes only what it needs.
	Simulation()
	{
		crate_.slots.resize(1);
		cratesim::Board board = cratesim::make_board("R4810");
		// Shrinking the family's channel list keeps only channel 0.
		board.channels.resize(1);
		crate_.slots[0] = std::move(board);
		set("V0Set", 100);
		set("RUp", 50);
		set("RDWn", 25);
		set("I0Set", 50);
		set("Pw", 1);
	}
	cratesim::Channel &channel() { return crate_.slots[0]->channels[0]; }
	void set(const char *name, double value) { channel().params.find(name)->set_scaled(value); }
	double get(const char *name) { return channel().params.find(name)->scaled(); }
	std::uint32_t status() { return channel().params.find("Status")->value; }
	// The generator has a fixed seed, so every run draws the same sequence and repeats exactly.
	void run(double seconds) { cratesim::simulate(crate_, seconds, random_); }

	cratesim::Crate crate_;
	std::mt19937 random_{1};
};

namespace bits = cratesim::channel_status;

TEST_F(Simulation, RampsAtTheRampRatesAndDrawsCurrentFromTheLoad)
{
	// Ramping up at RUp 50 means 1 s reaches 50 V. Two more seconds would allow 150 V, but the
	// voltage stops at the 100 V of V0Set and the ramping flag clears.
	run(1.0);
	EXPECT_DOUBLE_EQ(get("VMon"), 50.0);
	EXPECT_EQ(status(), bits::on | bits::ramping_up);
	run(2.0);
	EXPECT_DOUBLE_EQ(get("VMon"), 100.0);
	EXPECT_EQ(status(), bits::on);
	EXPECT_NEAR(get("IMon"), 0.1, 0.005); // 100 V over 1 GOhm, in uA

	set("Pw", 0);
	// With power off, the channel ramps down at RDWn 25: 100 - 2 × 25 = 50 V.
	run(2.0);
	EXPECT_DOUBLE_EQ(get("VMon"), 50.0);
	EXPECT_EQ(status(), bits::ramping_down);
	set("PDwn", 0); // kill: no ramp
	// With PDwn 0 the channel drops straight to 0 V, and no status bit stays set.
	run(0.1);
	EXPECT_DOUBLE_EQ(get("VMon"), 0.0);
	EXPECT_EQ(status(), 0u);
}

TEST_F(Simulation, OverCurrentIsHeldAtTheLimitAndTripsAfterTheTripTime)
{
	// With the current limit I0Set at 50, IMon is held at 50 while the over_current bit is set.
	channel().load_ohms = 1.0e6; // 100 V would draw 100 uA
	set("Trip", 2.0);
	run(2.0);
	EXPECT_DOUBLE_EQ(get("IMon"), 50.0);
	EXPECT_EQ(status(), bits::on | bits::over_current);
	run(0.5); // 2.5 s over the limit
	// The trip turns Pw off by itself.
	EXPECT_EQ(channel().params.find("Pw")->value, 0u);
	EXPECT_TRUE(status() & bits::internal_trip);
	// Ten more seconds bring the voltage to 0, with internal_trip the only bit left.
	run(10.0);
	EXPECT_DOUBLE_EQ(get("VMon"), 0.0);
	EXPECT_EQ(status(), bits::internal_trip) << "the trip stays until cleared";
}

TEST_F(Simulation, TemperatureDriftsWithinItsLimits)
{
	// Temp belongs to the board, not the channel. It starts at 95 and runs 200 steps of 5 s, 1000
	// s in all, and must end between 25 and 35. Its raw value may never pass the parameter's
	// maximum.
	cratesim::Param &temp = *crate_.slots[0]->params.find("Temp");
	temp.set_scaled(95.0);
	for (int i = 0; i < 200; ++i)
		run(5.0);
	EXPECT_GT(temp.scaled(), 25.0);
	EXPECT_LT(temp.scaled(), 35.0);
	EXPECT_LE(temp.value, static_cast<std::uint32_t>(temp.desc.maximum));
}

} // namespace
