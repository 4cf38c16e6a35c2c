// Parameter lists and properties, answered from the configuration cache.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mf4410lib.h"
#include "values_crate.h"

namespace {

using mf4410::test::ValuesCrateTest;

// Splits a list of fixed-size cells, each MF4410_PARAM_NAME_CELL bytes wide, into names. It stops
// at the first cell that begins with NUL or after max_cells cells. Each name is read as a C string
// from the start of its cell, so it depends on a NUL inside that cell.
std::vector<std::string> Cells(const char *list, std::size_t max_cells)
{
	std::vector<std::string> names;
	// The max_cells bound stops the walk even if the end cell is missing. With six names and
	// max_cells 7, the seventh cell starts with NUL and the loop ends with six entries.
	for (std::size_t i = 0; i < max_cells && list[i * MF4410_PARAM_NAME_CELL] != '\0'; ++i)
		names.emplace_back(list + i * MF4410_PARAM_NAME_CELL);
	return names;
}

using ParamInfoTest = ValuesCrateTest;

TEST_F(ParamInfoTest, ListsNamesInCrateOrderEndedByAnEmptyCell)
{
	char *list = nullptr;
	ASSERT_EQ(Mf4410GetChParamInfo(handle_, 0, 5, &list), MF4410_OK);
	EXPECT_EQ(Cells(list, 7), (std::vector<std::string>{"V0Set", "VMon", "Pw", "PDwn", "Status", "BdFlag"}));
	// Cells stops at the end cell without returning it, so this checks that an empty cell really
	// follows the sixth name.
	EXPECT_EQ(list[6 * MF4410_PARAM_NAME_CELL], '\0');
	std::free(list);

	ASSERT_EQ(Mf4410GetBdParamInfo(handle_, 2, &list), MF4410_OK);
	EXPECT_EQ(Cells(list, 4), (std::vector<std::string>{"Temp", "HVMax", "BdStatus"}));
	std::free(list);

	// A channel that exists but has no parameters gives a list that is only the end cell.
	ASSERT_EQ(Mf4410GetChParamInfo(handle_, 2, 2, &list), MF4410_OK); // a channel with no parameters
	EXPECT_EQ(list[0], '\0');
	std::free(list);
	// Every answer above came from the cache built at login, so no command reached the crate.
	EXPECT_TRUE(commands().empty());
}

TEST_F(ParamInfoTest, RefusesUnknownSlotAndChannelBeyondTheCount)
{
	struct Case {
		std::uint16_t slot, channel;
		Mf4410Status status;
		const char *text;
	};
	// Slots 1 and 9 hold no board. Slot 0 answered for channel 5 and slot 2 for channel 2, so
	// channels 6 and 3 are one past each count.
	for (const Case &c :
	     {Case{1, 0, MF4410_ERR_NO_SLOT, "Slot NOT Present"}, Case{9, 0, MF4410_ERR_NO_SLOT, "Slot NOT Present"},
	      Case{0, 6, MF4410_ERR_OUT_OF_RANGE, "Value out of range"},
	      Case{2, 3, MF4410_ERR_OUT_OF_RANGE, "Value out of range"}}) {
		SCOPED_TRACE(std::to_string(c.slot) + "/" + std::to_string(c.channel));
		// The value 0x1 is never dereferenced. It only shows that a refused call leaves the
		// caller's pointer as it was.
		char *list = reinterpret_cast<char *>(0x1);
		EXPECT_EQ(Mf4410GetChParamInfo(handle_, c.slot, c.channel, &list), c.status);
		EXPECT_EQ(list, reinterpret_cast<char *>(0x1));
		EXPECT_STREQ(Mf4410GetError(handle_), c.text);
		std::int32_t value = -7;
		EXPECT_EQ(Mf4410GetChParamProp(handle_, c.slot, c.channel, "VMon", "Type", &value), c.status);
		EXPECT_EQ(value, -7);
	}
	char *list = nullptr;
	EXPECT_EQ(Mf4410GetBdParamInfo(handle_, 3, &list), MF4410_ERR_NO_SLOT);
	// Handle 6 is not an open session, so the handle is refused before the slot is looked at.
	EXPECT_EQ(Mf4410GetBdParamInfo(6, 0, &list), MF4410_ERR_NO_SYSTEM);
}

TEST_F(ParamInfoTest, ReadsEachPropertyFromTheCache)
{
	struct Case {
		bool board;
		const char *param, *prop;
		std::int32_t int_value; // Type, Mode, Sign
		float float_value;      // Minval, Maxval
		int short_value;        // Unit, Exp
	};
	const std::vector<Case> cases = {
	    {false, "V0Set", "Mode", 2, 0, 0},
	    {false, "VMon", "Mode", 0, 0, 0},
	    {true, "HVMax", "Mode", 2, 0, 0},
	    {true, "Temp", "Mode", 0, 0, 0},
	    {false, "Status", "Type", 2, 0, 0},
	    {true, "BdStatus", "Type", 3, 0, 0},
	    {false, "Pw", "Type", 1, 0, 0},
	    {false, "V0Set", "Type", 0, 0, 0},
	    {true, "Temp", "Minval", 0, 1.5f, 0},
	    {true, "Temp", "Maxval", 0, 100.0f, 0},
	    {false, "VMon", "Minval", 0, -2000.0f, 0},
	    {false, "V0Set", "Maxval", 0, 10000.0f, 0},
	    {false, "V0Set", "Unit", 0, 0, 2},
	    {false, "V0Set", "Exp", 0, 0, 3},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.param) + "." + c.prop);
		unsigned char value[8];
		// The buffer is filled with 0xAA so that a byte written past the property's size shows up
		// at value[written].
		std::memset(value, 0xAA, sizeof value);
		const Mf4410Status status = c.board ? Mf4410GetBdParamProp(handle_, 0, c.param, c.prop, value)
		                                    : Mf4410GetChParamProp(handle_, 0, 1, c.param, c.prop, value);
		ASSERT_EQ(status, MF4410_OK) << Mf4410GetError(handle_);
		const std::string prop = c.prop;
		// Type, Mode, Sign, Minval and Maxval fill 4 bytes. Unit and Exp are 16-bit and fill only
		// 2.
		std::size_t written = 4;
		if (prop == "Minval" || prop == "Maxval") {
			float f;
			std::memcpy(&f, value, 4);
			EXPECT_FLOAT_EQ(f, c.float_value);
		} else if (prop == "Unit" || prop == "Exp") {
			std::int16_t s;
			std::memcpy(&s, value, 2);
			EXPECT_EQ(s, c.short_value);
			written = 2;
		} else {
			std::int32_t i;
			std::memcpy(&i, value, 4);
			EXPECT_EQ(i, c.int_value);
		}
		EXPECT_EQ(value[written], 0xAA) << "wrote past the property's size";
	}
	EXPECT_TRUE(commands().empty());
}

TEST_F(ParamInfoTest, StateTextsEndWithANulEvenWhenAllEightBytesAreUsed)
{
	char text[12];
	std::memset(text, 'x', sizeof text);
	// "RampDown" uses all eight characters. The library adds a NUL at text[8] and writes nothing
	// at text[9].
	ASSERT_EQ(Mf4410GetChParamProp(handle_, 0, 0, "PDwn", "Onstate", text), MF4410_OK);
	EXPECT_EQ(std::string(text, 9), std::string("RampDown\0", 9));
	EXPECT_EQ(text[9], 'x');
	ASSERT_EQ(Mf4410GetChParamProp(handle_, 0, 0, "PDwn", "Offstate", text), MF4410_OK);
	EXPECT_STREQ(text, "Kill");
}

TEST_F(ParamInfoTest, NamesAreCaseSensitiveAndListsAreNotMixed)
{
	struct Case {
		bool board;
		const char *param, *prop;
		Mf4410Status status;
		const char *text;
	};
	// Names match only with the same case. "NULL" is not a property name. A board parameter is not
	// found through the channel call, and a channel parameter is not found through the board call.
	for (const Case &c : {Case{false, "VMon", "mode", MF4410_ERR_PARAM_PROP_NOT_FOUND, "Param Property Not Found"},
	                      Case{false, "VMon", "NULL", MF4410_ERR_PARAM_PROP_NOT_FOUND, "Param Property Not Found"},
	                      Case{false, "vmon", "Mode", MF4410_ERR_PARAM_NOT_FOUND, "Param Not Found"},
	                      Case{false, "Temp", "Mode", MF4410_ERR_PARAM_NOT_FOUND, "Param Not Found"},
	                      Case{true, "VMon", "Mode", MF4410_ERR_PARAM_NOT_FOUND, "Param Not Found"},
	                      Case{true, "Temp", "Modes", MF4410_ERR_PARAM_PROP_NOT_FOUND, "Param Property Not Found"}}) {
		SCOPED_TRACE(std::string(c.param) + "." + c.prop);
		std::int32_t value = -7;
		const Mf4410Status status = c.board ? Mf4410GetBdParamProp(handle_, 0, c.param, c.prop, &value)
		                                    : Mf4410GetChParamProp(handle_, 0, 0, c.param, c.prop, &value);
		EXPECT_EQ(status, c.status);
		EXPECT_STREQ(Mf4410GetError(handle_), c.text);
		// A failed lookup leaves the caller's value untouched.
		EXPECT_EQ(value, -7);
	}
}

TEST_F(ParamInfoTest, SuccessKeepsTheMessageOfTheLastExchange)
{
	// This fault makes GETCHNAME answer with status 0, the text "names follow" and a one-name
	// payload, so the crate's message becomes the session message.
	crate_.add_fault(cratesim::reply_with("GETCHNAME", 0, "names follow", cratesim::Bytes{'A', 0}));
	char names[1][12];
	const std::uint16_t channel = 0;
	ASSERT_EQ(Mf4410GetChName(handle_, 0, 1, &channel, names), MF4410_OK);
	ASSERT_STREQ(Mf4410GetError(handle_), "names follow");

	std::int32_t mode = 0;
	ASSERT_EQ(Mf4410GetChParamProp(handle_, 0, 0, "V0Set", "Mode", &mode), MF4410_OK);
	char *list = nullptr;
	ASSERT_EQ(Mf4410GetBdParamInfo(handle_, 0, &list), MF4410_OK);
	std::free(list);
	// Calls answered from the cache set no message of their own, so the text of the last crate
	// exchange survives them.
	EXPECT_STREQ(Mf4410GetError(handle_), "names follow");
}

} // namespace
