// Crate map and board test with channel counts, and the calls forwarded under a name,
// against an emulated crate.

#include "bridge_fixture.h"

#include "mf4410lib.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace bridge_test {
namespace {

// Registered by every CrateMap and Forwarding test in SetUp; the inner blanks belong to the name,
// and each call below must pass this exact text.
constexpr const char *kSystem = "system     1";

// The six lists of one TOLMHVGetCrateMap, freed at the end of the test.
struct CrateMapLists {
	// Slot count written by read; texts and counts walk exactly this many entries of the lists.
	uint16_t slots = 0;
	// Every list starts null, so std::free in the destructor does nothing for a list the call
	// never handed out.
	uint16_t *channel_counts = nullptr;
	char *models = nullptr;
	char *descriptions = nullptr;
	uint16_t *serial_numbers = nullptr;
	uint8_t *fw_minors = nullptr;
	uint8_t *fw_majors = nullptr;

	CrateMapLists() = default;
	// A copy would free the same six lists twice, so the holder can be neither copied nor
	// assigned.
	CrateMapLists(const CrateMapLists &) = delete;
	CrateMapLists &operator=(const CrateMapLists &) = delete;
	// Frees all six lists. A test that points a field at its own storage must set it back to null
	// before the holder goes out of scope.
	~CrateMapLists()
	{
		std::free(channel_counts);
		std::free(models);
		std::free(descriptions);
		std::free(serial_numbers);
		std::free(fw_minors);
		std::free(fw_majors);
	}

	TolmHvResult read(const char *system)
	{
		// Passes the address of every field, so the bridge writes the slot count and the six list
		// pointers straight into this holder.
		return TOLMHVGetCrateMap(system, &slots, &channel_counts, &models, &descriptions, &serial_numbers, &fw_minors,
		                         &fw_majors);
	}

	// The texts of a NameBlock of one text per slot.
	std::vector<std::string> texts(const char *block) const
	{
		// The block holds one NUL-terminated text per slot, back to back. Each step copies one
		// text and moves past it and its terminator. For example, "R4810\0\0R4620\0" over three
		// slots gives "R4810", then an empty text one byte later, then "R4620".
		std::vector<std::string> result;
		for (uint16_t slot = 0; slot < slots; ++slot) {
			result.emplace_back(block);
			block += result.back().size() + 1;
		}
		return result;
	}

	// Copies the first `slots` entries of the count list.
	std::vector<uint16_t> counts() const { return {channel_counts, channel_counts + slots}; }
};

// The outputs of one TOLMHVTestBdPresence.
struct BoardIdentity {
	// 0xFFFF marks "not written", so a test can tell that a failing call left the channel count
	// alone.
	uint16_t channels = 0xFFFF;
	uint16_t serial = 0;
	uint8_t minor = 0;
	uint8_t major = 0;
	char model[64] = {};
	char description[256] = {};

	// Takes the channel count place as an argument, so a test can pass nullptr or a place of its
	// own.
	TolmHvResult read(const char *system, uint16_t slot, uint16_t *channel_place)
	{
		return TOLMHVTestBdPresence(system, slot, channel_place, model, description, &serial, &minor, &major);
	}
	// Writes the channel count into `channels`.
	TolmHvResult read(const char *system, uint16_t slot) { return read(system, slot, &channels); }
};

// Builds the expected counts from the emulator's own state: an empty slot counts 0 channels, and a
// filled slot counts the size of its channel list.
std::vector<uint16_t> channel_counts_of(const cratesim::Crate &crate)
{
	std::vector<uint16_t> counts;
	for (const auto &slot : crate.slots)
		counts.push_back(slot ? static_cast<uint16_t>(slot->channels.size()) : 0);
	return counts;
}

class CrateMap : public BridgeTest
{
protected:
	// An assertion failing in SetUp stops the test before its body runs.
	void SetUp() override { ASSERT_EQ(init(kSystem), TOLMHV_OK); }
};

TEST_F(CrateMap, ChannelCountsMatchTheBoardTestForEverySlot)
{
	CrateMapLists map;
	ASSERT_EQ(map.read(kSystem), TOLMHV_OK);
	const auto crate = crate_.crate();
	// The crate map must report every slot of the emulated crate, empty ones included.
	ASSERT_EQ(map.slots, crate.slots.size());
	EXPECT_EQ(map.counts(), channel_counts_of(crate));
	const auto models = map.texts(map.models);

	for (uint16_t slot = 0; slot < map.slots; ++slot) {
		// The board test runs only on slots whose model text is non-empty.
		if (models[slot].empty())
			continue;
		SCOPED_TRACE(slot);
		BoardIdentity board;
		ASSERT_EQ(board.read(kSystem, slot), TOLMHV_OK);
		EXPECT_EQ(board.channels, map.channel_counts[slot]);
		EXPECT_EQ(board.model, models[slot]);
		EXPECT_EQ(board.serial, map.serial_numbers[slot]);
	}
}

TEST_F(CrateMap, ZeroSlotsGiveAChannelCountListWithoutEntries)
{
	crate_.edit([](cratesim::Crate &crate) { crate.slots.clear(); });
	CrateMapLists map;
	// A value other than 0 shows that the call really writes 0 rather than leaving the field as it
	// was.
	map.slots = 99;
	ASSERT_EQ(map.read(kSystem), TOLMHV_OK);
	EXPECT_EQ(map.slots, 0);
	// Even with no slots, the count list is handed out, not left null; the destructor frees it.
	EXPECT_NE(map.channel_counts, nullptr);
}

TEST_F(CrateMap, SlotsBeyondTheCompositionCountZeroChannels)
{
	// One crate of two boards with 8 and 12 channels, for a crate map of 16 slots.
	const cratesim::Fault fault =
	    cratesim::reply_with("GETSYSCOMP", 0, "ok", cratesim::Bytes{1, ':', 0, 2, ':', 0, 0, 0, 8, 0, 0, 0, 12});
	// Replaces the composition answer of the next GETSYSCOMP. It is added once more before the
	// board test, which asks for the composition again.
	crate_.add_fault(fault);

	CrateMapLists map;
	ASSERT_EQ(map.read(kSystem), TOLMHV_OK);
	std::vector<uint16_t> expected(map.slots, 0);
	// At least three slots are needed, so that index 2 lies beyond the two boards of the
	// composition.
	ASSERT_GE(expected.size(), 3U);
	expected[0] = 8;
	expected[1] = 12;
	EXPECT_EQ(map.counts(), expected);

	crate_.add_fault(fault);
	BoardIdentity board;
	// Slot 2 lies beyond the composition: the board test reports 0 channels yet still returns the
	// model the crate has in that slot.
	ASSERT_EQ(board.read(kSystem, 2), TOLMHV_OK);
	EXPECT_EQ(board.channels, 0);
	EXPECT_STREQ(board.model, "R4620");
}

TEST_F(CrateMap, FailedCallHandsOutNoList)
{
	struct Case {
		const char *command;
		int16_t status;
	};
	// The crate map itself, its closing cache refresh, and the composition that follows.
	for (const Case &c : {Case{"GETCRATEMAP", 301}, Case{"GETSYSINFO", 302}, Case{"GETSYSCOMP", 303}}) {
		SCOPED_TRACE(c.command);
		crate_.add_fault(cratesim::reply_with(c.command, c.status, "crate busy"));

		CrateMapLists map;
		// The count pointer is aimed at a local first, to show that a failed call does not
		// overwrite it.
		uint16_t untouched = 0;
		map.channel_counts = &untouched;
		EXPECT_EQ(map.read(kSystem), c.status);
		EXPECT_STREQ(TOLMHVGetError(kSystem), "crate busy");
		EXPECT_EQ(map.channel_counts, &untouched);
		EXPECT_EQ(map.models, nullptr);
		EXPECT_EQ(map.descriptions, nullptr);
		EXPECT_EQ(map.serial_numbers, nullptr);
		EXPECT_EQ(map.fw_minors, nullptr);
		EXPECT_EQ(map.fw_majors, nullptr);
		// Points the count list back at null so the destructor does not free the local.
		map.channel_counts = nullptr;
	}
}

TEST_F(CrateMap, FailedCompositionLeavesTheBoardChannelCountUnwritten)
{
	// The crate closes the link instead of answering the composition request.
	crate_.add_fault(cratesim::fault_on("GETSYSCOMP", cratesim::FaultAction::close_before_reply));

	BoardIdentity board;
	EXPECT_EQ(board.read(kSystem, 0), MF4410_ERR_SERVER_DOWN);
	// The sentinel stays because the count comes from the failed composition request; the model
	// was already written before that request.
	EXPECT_EQ(board.channels, 0xFFFF);
	EXPECT_STREQ(board.model, "R4810");
}

TEST_F(CrateMap, NullChannelCountPlaceIsRefusedBeforeAnyTraffic)
{
	// Clears the login traffic from SetUp so that the final check sees only these two calls.
	crate_.clear_requests();
	CrateMapLists map;
	// A null count place is refused with MF4410_ERR_OUT_OF_RANGE, and no other list is handed out.
	EXPECT_EQ(TOLMHVGetCrateMap(kSystem, &map.slots, nullptr, &map.models, &map.descriptions, &map.serial_numbers,
	                            &map.fw_minors, &map.fw_majors),
	          MF4410_ERR_OUT_OF_RANGE);
	EXPECT_EQ(map.models, nullptr);

	BoardIdentity board;
	EXPECT_EQ(board.read(kSystem, 0, nullptr), MF4410_ERR_OUT_OF_RANGE);
	EXPECT_TRUE(crate_.requests().empty());
}

using Forwarding = CrateMap;

TEST_F(Forwarding, CallsReachTheCrateUnderTheName)
{
	const uint16_t channels[] = {3, 4};
	// Names channels 3 and 4 of slot 0 with one text; the read back must give that text for both.
	ASSERT_EQ(TOLMHVSetChName(kSystem, 0, 2, channels, "Anode"), TOLMHV_OK);
	char names[2][12] = {};
	ASSERT_EQ(TOLMHVGetChName(kSystem, 0, 2, channels, names), TOLMHV_OK);
	EXPECT_STREQ(names[0], "Anode");
	EXPECT_STREQ(names[1], "Anode");

	const float volts = 1250.0F;
	// One value is passed for two channels, and both read back as 1250 within half a volt.
	ASSERT_EQ(TOLMHVSetChParam(kSystem, 0, "V0Set", 2, channels, &volts), TOLMHV_OK);
	float read_back[2] = {};
	ASSERT_EQ(TOLMHVGetChParam(kSystem, 0, "V0Set", 2, channels, read_back), TOLMHV_OK);
	EXPECT_NEAR(read_back[0], volts, 0.5);
	EXPECT_NEAR(read_back[1], volts, 0.5);

	char *list = nullptr;
	// EXPECT_STREQ stops at the first NUL, so only the first name in the list is checked. The
	// caller frees the list with std::free.
	ASSERT_EQ(TOLMHVGetChParamInfo(kSystem, 0, 3, &list), TOLMHV_OK);
	EXPECT_STREQ(list, "V0Set");
	std::free(list);
	list = nullptr;
	ASSERT_EQ(TOLMHVGetBdParamInfo(kSystem, 0, &list), TOLMHV_OK);
	EXPECT_STREQ(list, "HVMax");
	std::free(list);

	int32_t type = -1;
	EXPECT_EQ(TOLMHVGetChParamProp(kSystem, 0, 3, "V0Set", "Type", &type), TOLMHV_OK);
	EXPECT_EQ(type, 0);
	type = -1;
	EXPECT_EQ(TOLMHVGetBdParamProp(kSystem, 0, "HVMax", "Type", &type), TOLMHV_OK);
	EXPECT_EQ(type, 0);
	const uint16_t slots[] = {0};
	float hv_max = 0;
	// Reads HVMax of one board, the one in slot 0.
	EXPECT_EQ(TOLMHVGetBdParam(kSystem, 1, slots, "HVMax", &hv_max), TOLMHV_OK);
	EXPECT_FLOAT_EQ(hv_max, 3000.0F);
}

TEST_F(Forwarding, SystemPropertiesAndCommandsReachTheCrateUnderTheName)
{
	uint16_t count = 0;
	char *names = nullptr;
	// The count must be non-zero; only the first name of the list is compared.
	ASSERT_EQ(TOLMHVGetSysPropList(kSystem, &count, &names), TOLMHV_OK);
	EXPECT_GT(count, 0);
	EXPECT_STREQ(names, "Sessions");
	std::free(names);
	names = nullptr;
	ASSERT_EQ(TOLMHVGetExecCommList(kSystem, &count, &names), TOLMHV_OK);
	EXPECT_GT(count, 0);
	EXPECT_STREQ(names, "Kill");
	std::free(names);

	int32_t mode = -1;
	int32_t type = -1;
	EXPECT_EQ(TOLMHVGetSysPropInfo(kSystem, "SymbolicName", &mode, &type), TOLMHV_OK);
	EXPECT_EQ(mode, 2);
	EXPECT_EQ(type, 0);

	ASSERT_EQ(TOLMHVSetSysProp(kSystem, "SymbolicName", "Crate A"), TOLMHV_OK);
	char text[256] = {};
	ASSERT_EQ(TOLMHVGetSysProp(kSystem, "SymbolicName", text), TOLMHV_OK);
	EXPECT_STREQ(text, "Crate A");

	crate_.clear_requests();
	// One ExecComm of ClearAlarm must reach the crate as exactly one CLRALARM_1 and one
	// CLRALARM_2. requests_of counts a request only if its command text equals the name or goes on
	// with ':'.
	EXPECT_EQ(TOLMHVExecComm(kSystem, "ClearAlarm"), TOLMHV_OK);
	EXPECT_EQ(requests_of("CLRALARM_1"), 1U);
	EXPECT_EQ(requests_of("CLRALARM_2"), 1U);
}

TEST_F(Forwarding, CrateStatusAndTextPassThroughUnchanged)
{
	// A negative crate status and its text pass through unchanged rather than being mapped to a
	// bridge code.
	crate_.add_fault(cratesim::reply_with("GETCHPARAM", -2, "Crate busy"));

	const uint16_t channel = 0;
	float value = 0;
	EXPECT_EQ(TOLMHVGetChParam(kSystem, 0, "V0Set", 1, &channel, &value), -2);
	EXPECT_STREQ(TOLMHVGetError(kSystem), "Crate busy");
}

TEST_F(Forwarding, SetBdParamSendsNothingAndIsNotSupported)
{
	crate_.clear_requests();
	const uint16_t slots[] = {0};
	const float value = 1.0F;
	// TOLMHV_NOT_SUPPORTED is returned without a single request reaching the crate.
	EXPECT_EQ(TOLMHVSetBdParam(kSystem, 1, slots, "HVMax", &value), TOLMHV_NOT_SUPPORTED);
	EXPECT_TRUE(crate_.requests().empty());
}

} // namespace
} // namespace bridge_test
