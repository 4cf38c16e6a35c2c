// Board values, the crate map with its cache refresh, board identities and
// the system composition.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mf4410lib.h"
#include "values_crate.h"

namespace {

using mf4410::test::ValuesCrateTest;
using Bytes = cratesim::Bytes;

// Holds the five lists that Mf4410GetCrateMap hands over and frees them when the test ends. The
// fields start at -1, 0xFFFF and null so that a test can tell which outputs a failed call left
// untouched.
struct CrateMap {
	Mf4410Status status = -1;
	std::uint16_t slots = 0xFFFF;
	char *models = nullptr;
	char *descriptions = nullptr;
	std::uint16_t *serials = nullptr;
	std::uint8_t *minors = nullptr;
	std::uint8_t *majors = nullptr;

	explicit CrateMap(Mf4410Handle h)
	{
		// The call fills slots and the five pointers through their addresses. status keeps the
		// return value, so a test can check lists that arrive beside a failed status.
		status = Mf4410GetCrateMap(h, &slots, &models, &descriptions, &serials, &minors, &majors);
	}
	// std::free does nothing on null, so a map whose call handed over nothing is released without
	// checks.
	~CrateMap()
	{
		std::free(models);
		std::free(descriptions);
		std::free(serials);
		std::free(minors);
		std::free(majors);
	}
};

using BoardValuesTest = ValuesCrateTest;

TEST_F(BoardValuesTest, CrateMapListsEverySlotThenRefreshesTheCache)
{
	const CrateMap map(handle_);
	ASSERT_EQ(map.status, MF4410_OK) << Mf4410GetError(handle_);
	// One GETCRATEMAP goes out, then one GETSYSINFO, so taking the map also refreshes the
	// session's cache.
	EXPECT_EQ(commands(), (std::vector<std::string>{"GETCRATEMAP", "GETSYSINFO"}));
	ASSERT_EQ(map.slots, 4);
	// Names come back as one NUL-terminated string per slot, placed back to back. Slot 0 gives
	// "R4810", slot 1 an empty string, slot 2 "R4620" and slot 3 an empty string, so 6+1+6+1 = 14
	// bytes. The descriptions follow the same layout: 17+1+17+1 = 36 bytes.
	EXPECT_EQ(std::string(map.models, 14), std::string("R4810\0\0R4620\0\0", 14));
	EXPECT_EQ(std::string(map.descriptions, 36), std::string("R4810 test board\0\0R4620 test board\0\0", 36));
	EXPECT_EQ(std::vector<int>(map.serials, map.serials + 4), (std::vector<int>{101, 0, 102, 0}));
	// Firmware 0x0105 and 786 (0x0312).
	EXPECT_EQ(std::vector<int>(map.majors, map.majors + 4), (std::vector<int>{1, 0, 3, 0}));
	// Each firmware word splits into a high byte, the major, and a low byte, the minor: 0x0312
	// gives 3 and 0x12 = 18.
	EXPECT_EQ(std::vector<int>(map.minors, map.minors + 4), (std::vector<int>{5, 0, 18, 0}));
}

TEST_F(BoardValuesTest, BoardInsertedBetweenTwoCrateMapsBecomesReadable)
{
	crate_.insert_board(3, mf4410::test::ValuesBoard("R4811", 2, 7, 0x0101));
	crate_.edit([](cratesim::Crate &crate) { crate.slots[3]->params.find("HVMax")->value = 2500; });
	const std::uint16_t slot = 3;
	float volts = 0;
	// The board was inserted after login, so the session's cache lacks slot 3 and the read is
	// refused even though the crate has the board.
	EXPECT_EQ(Mf4410GetBdParam(handle_, 1, &slot, "HVMax", &volts), MF4410_ERR_CONFIG_CHANGED);
	{
		// Taking a crate map refreshes the cache. The scope frees the map's lists before the read
		// is retried.
		const CrateMap map(handle_);
		ASSERT_EQ(map.status, MF4410_OK);
		EXPECT_EQ(map.serials[3], 7);
	}
	EXPECT_EQ(Mf4410GetBdParam(handle_, 1, &slot, "HVMax", &volts), MF4410_OK);
	// The raw 2500 comes back unscaled as 2500.0.
	EXPECT_FLOAT_EQ(volts, 2500.0f);
}

TEST_F(BoardValuesTest, ListsAreHandedOverAlsoWhenOnlyTheRefreshFails)
{
	// Only the GETSYSINFO that follows GETCRATEMAP fails. The call returns that status and
	// message, yet still hands over the lists, which the destructor frees.
	crate_.add_fault(cratesim::reply_with("GETSYSINFO", 1234, "busy"));
	const CrateMap map(handle_);
	EXPECT_EQ(map.status, 1234);
	EXPECT_STREQ(Mf4410GetError(handle_), "busy");
	ASSERT_EQ(map.slots, 4);
	ASSERT_NE(map.models, nullptr);
	EXPECT_STREQ(map.models, "R4810");
	ASSERT_NE(map.majors, nullptr);
}

TEST_F(BoardValuesTest, FailedCrateMapHandsOverNothing)
{
	// Each reply announces a slot count that its data do not fill.
	for (const Bytes &data : {Bytes{0, 2, ':', 0}, Bytes{0, 1, ':', 'R', '4', ':', 'd', ':', 0}}) {
		SCOPED_TRACE(testing::PrintToString(data));
		// Clearing the requests lets commands() show only this round's traffic.
		crate_.clear_requests();
		crate_.add_fault(cratesim::reply_with("GETCRATEMAP", 0, "ok", data));
		const CrateMap map(handle_);
		EXPECT_EQ(map.status, MF4410_ERR_RECEIVE);
		// On a malformed map every output keeps the value CrateMap gave it, and no refresh
		// follows.
		EXPECT_EQ(map.slots, 0xFFFF);
		EXPECT_EQ(map.models, nullptr);
		EXPECT_EQ(map.serials, nullptr);
		EXPECT_EQ(commands(), std::vector<std::string>{"GETCRATEMAP"});
	}
	// A refusal from the crate is passed through with the crate's own status and message.
	crate_.add_fault(cratesim::reply_with("GETCRATEMAP", 7, "no map"));
	const CrateMap refused(handle_);
	EXPECT_EQ(refused.status, 7);
	EXPECT_STREQ(Mf4410GetError(handle_), "no map");
	EXPECT_EQ(refused.models, nullptr);
}

TEST_F(BoardValuesTest, BoardReadChecksEverySlotAfterTheExchange)
{
	crate_.insert_board(3, mf4410::test::ValuesBoard("R4811", 2, 7, 0x0101));
	crate_.edit([](cratesim::Crate &crate) {
		crate.slots[0]->params.find("Temp")->value = 2550;
		crate.slots[0]->params.find("BdStatus")->value = 0x21;
	});
	const std::uint32_t untouched = 0xDEADBEEF;
	std::uint32_t cells[2] = {untouched, untouched};
	const std::uint16_t slots[] = {0, 3};
	// Both slots go out in one GETBDPARAM. Slot 0's cell is written, but slot 3 is unknown to the
	// cache and stops the rest of the read after the exchange.
	EXPECT_EQ(Mf4410GetBdParam(handle_, 2, slots, "BdStatus", cells), MF4410_ERR_CONFIG_CHANGED);
	EXPECT_STREQ(Mf4410GetError(handle_), "System configuration is change");
	EXPECT_EQ(commands(), std::vector<std::string>{"GETBDPARAM"});
	EXPECT_EQ(cells[0], 0x21u);
	EXPECT_EQ(cells[1], untouched);

	const std::uint16_t slot0_twice[] = {0, 0};
	float temps[2] = {};
	// A slot listed twice fills both cells. Temp's raw 2550 reads as 25.5, so it is divided by
	// 100.
	ASSERT_EQ(Mf4410GetBdParam(handle_, 2, slot0_twice, "Temp", temps), MF4410_OK);
	EXPECT_FLOAT_EQ(temps[0], 25.5f);
	EXPECT_FLOAT_EQ(temps[1], 25.5f);
}

TEST_F(BoardValuesTest, TestBdPresenceRefreshesFirstAndCutsLongTexts)
{
	std::string model(80, 'x');
	std::string description(80, 'y');
	std::uint16_t serial = 1;
	std::uint8_t minor = 1, major = 1;
	ASSERT_EQ(Mf4410TestBdPresence(handle_, 2, model.data(), description.data(), &serial, &minor, &major), MF4410_OK);
	// The cache is refreshed before TSTBDPRES is sent, and slot 2's identity is copied out.
	EXPECT_EQ(commands(), (std::vector<std::string>{"GETSYSINFO", "TSTBDPRES"}));
	EXPECT_STREQ(model.c_str(), "R4620");
	EXPECT_STREQ(description.c_str(), "R4620 test board");
	EXPECT_EQ(serial, 102);
	EXPECT_EQ(major, 3);
	EXPECT_EQ(minor, 18);

	// The reply holds a 100-byte model, a 70-byte description, serial bytes 0 and 9 and firmware
	// bytes 2 and 1. The texts are longer than the buffers the library fills.
	Bytes identity(100, 'M');
	identity.push_back(':');
	identity.insert(identity.end(), 70, 'D');
	identity.insert(identity.end(), {':', 0, 9, ':', 2, 1});
	crate_.add_fault(cratesim::reply_with("TSTBDPRES", 0, "ok", identity));
	model.assign(80, 'x');
	description.assign(80, 'y');
	ASSERT_EQ(Mf4410TestBdPresence(handle_, 0, model.data(), description.data(), &serial, &minor, &major), MF4410_OK);
	// Each text is cut to MF4410_BOARD_TEXT_SIZE - 1 characters plus its NUL, and nothing at index
	// MF4410_BOARD_TEXT_SIZE or beyond is written.
	EXPECT_EQ(std::string(model.c_str()), std::string(MF4410_BOARD_TEXT_SIZE - 1, 'M'));
	EXPECT_EQ(model[MF4410_BOARD_TEXT_SIZE], 'x');
	EXPECT_EQ(std::string(description.c_str()), std::string(MF4410_BOARD_TEXT_SIZE - 1, 'D'));
	EXPECT_EQ(serial, 9);
	EXPECT_EQ(major, 2);
	EXPECT_EQ(minor, 1);
}

TEST_F(BoardValuesTest, TestBdPresenceEndsWithAFailedRefresh)
{
	char model[MF4410_BOARD_TEXT_SIZE] = "keep";
	char description[MF4410_BOARD_TEXT_SIZE] = "keep";
	std::uint16_t serial = 1;
	std::uint8_t minor = 1, major = 1;
	// An unknown handle fails before anything is sent.
	EXPECT_EQ(Mf4410TestBdPresence(handle_ + 1000, 0, model, description, &serial, &minor, &major),
	          MF4410_ERR_NO_SYSTEM);
	EXPECT_TRUE(commands().empty());

	// When the first step's refresh fails, its status is returned, TSTBDPRES is never sent and the
	// outputs keep their values.
	crate_.add_fault(cratesim::reply_with("GETSYSINFO", 55, "not now"));
	EXPECT_EQ(Mf4410TestBdPresence(handle_, 0, model, description, &serial, &minor, &major), 55);
	EXPECT_EQ(commands(), std::vector<std::string>{"GETSYSINFO"});
	EXPECT_STREQ(model, "keep");
	EXPECT_EQ(serial, 1);
}

TEST_F(BoardValuesTest, SysCompGivesOneBoardWordPerBoardOfEveryCrate)
{
	// One crate whose word is 259: low byte 3 boards.
	crate_.add_fault(cratesim::reply_with("GETSYSCOMP", 0, "ok",
	                                      Bytes{1, ':', 1, 3, ':', 0, 1, 0, 12, 0, 0, 0, 0, 0xFF, 0xFF, 0, 14}));
	std::uint8_t crates = 0;
	std::uint16_t *crate_words = nullptr;
	std::uint32_t *board_words = nullptr;
	ASSERT_EQ(Mf4410GetSysComp(handle_, &crates, &crate_words, &board_words), MF4410_OK);
	EXPECT_EQ(crates, 1);
	EXPECT_EQ(crate_words[0], 259);
	// Board words are read high byte first: the bytes 0 1 0 12 give 0x0001000C, and 0xFF 0xFF 0 14
	// give 0xFFFF000E.
	EXPECT_EQ(std::vector<std::uint32_t>(board_words, board_words + 3),
	          (std::vector<std::uint32_t>{0x0001000C, 0, 0xFFFF000E}));
	std::free(crate_words);
	std::free(board_words);

	// The emulator's own answer: one board word per slot.
	ASSERT_EQ(Mf4410GetSysComp(handle_, &crates, &crate_words, &board_words), MF4410_OK);
	// Without a fault the emulator answers for its four slots, and its empty slots give board
	// words of 0.
	EXPECT_EQ(crate_words[0] & 0xFF, 4);
	EXPECT_EQ(std::vector<std::uint32_t>(board_words, board_words + 4), (std::vector<std::uint32_t>{6, 0, 3, 0}));
	std::free(crate_words);
	std::free(board_words);

	// Two boards announced, one sent.
	crate_.add_fault(cratesim::reply_with("GETSYSCOMP", 0, "ok", Bytes{1, ':', 0, 2, ':', 0, 0, 0, 6}));
	crate_words = nullptr;
	EXPECT_EQ(Mf4410GetSysComp(handle_, &crates, &crate_words, &board_words), MF4410_ERR_RECEIVE);
	// The failed call hands over no block, so nothing needs freeing.
	EXPECT_EQ(crate_words, nullptr);
}

class EmptyCrateTest : public ValuesCrateTest
{
protected:
	// The fixture runs against a crate with no slots at all.
	EmptyCrateTest() : ValuesCrateTest(cratesim::Crate{}) {}
};

TEST_F(EmptyCrateTest, CrateMapOfNoSlotsHasNoNameBlocks)
{
	const CrateMap map(handle_);
	ASSERT_EQ(map.status, MF4410_OK);
	EXPECT_EQ(map.slots, 0);
	EXPECT_EQ(map.models, nullptr);
	// With zero slots the name blocks are null, while serials is still handed over as a block.
	EXPECT_EQ(map.descriptions, nullptr);
	EXPECT_NE(map.serials, nullptr);
}

} // namespace
