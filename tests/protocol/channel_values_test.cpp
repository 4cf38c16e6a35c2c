// Channel names and values: requests on the wire, conversion by descriptor,
// checks against the configuration cache, and the grouping of writes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mf4410lib.h"
#include "values_crate.h"

namespace {

using mf4410::test::ValuesCrateTest;
using Bytes = cratesim::Bytes;

// Reads a cell's four bytes as the float that scaled parameters return. memcpy copies the bits
// without a pointer cast.
float FloatCell(const std::uint32_t cell)
{
	float value;
	std::memcpy(&value, &cell, sizeof value);
	return value;
}

// Gives a float's bits as a cell, to compare with what the library writes.
std::uint32_t CellOf(float value)
{
	std::uint32_t cell;
	std::memcpy(&cell, &value, sizeof cell);
	return cell;
}

// SETCHPARAM arguments: slot ":" name ":" raw ":" k ":" channels.
Bytes SetChParamArgs(std::uint16_t slot, const std::string &name, std::uint32_t raw,
                     const std::vector<std::uint16_t> &channels)
{
	Bytes out;
	// Slot, channel count and channels go out as 16-bit values and the raw value as 32 bits, all
	// high byte first; slot 2, for example, becomes 0, 2.
	out.push_back(static_cast<std::uint8_t>(slot >> 8));
	out.push_back(static_cast<std::uint8_t>(slot));
	out.push_back(':');
	for (char c : name)
		out.push_back(static_cast<std::uint8_t>(c));
	out.push_back(':');
	for (int shift = 24; shift >= 0; shift -= 8)
		out.push_back(static_cast<std::uint8_t>(raw >> shift));
	out.push_back(':');
	out.push_back(static_cast<std::uint8_t>(channels.size() >> 8));
	out.push_back(static_cast<std::uint8_t>(channels.size()));
	out.push_back(':');
	for (std::uint16_t channel : channels) {
		out.push_back(static_cast<std::uint8_t>(channel >> 8));
		out.push_back(static_cast<std::uint8_t>(channel));
	}
	return out;
}

using ChannelValuesTest = ValuesCrateTest;

TEST_F(ChannelValuesTest, GetChParamRequestIsThirtyOneBytes)
{
	const std::uint16_t channels[] = {0, 1};
	std::uint32_t cells[2] = {};
	ASSERT_EQ(Mf4410GetChParam(handle_, 2, "VMon", 2, channels, cells), MF4410_OK) << Mf4410GetError(handle_);
	const std::vector<Bytes> seen = crate_.requests();
	ASSERT_EQ(seen.size(), 1u);
	const Bytes &payload = seen[0];
	ASSERT_EQ(payload.size(), 31u);
	// The request is "GETCHPARAM:" (11 bytes), four bytes up to the ':' at index 15, then slot 2,
	// "VMon", count 2 and channels 0 and 1. That makes 11 + 5 + 15 = 31 bytes.
	EXPECT_EQ(std::string(payload.begin(), payload.begin() + 11), "GETCHPARAM:");
	EXPECT_EQ(payload[15], ':');
	EXPECT_EQ(Bytes(payload.begin() + 16, payload.end()),
	          (Bytes{0, 2, ':', 'V', 'M', 'o', 'n', ':', 0, 2, ':', 0, 0, 0, 1}));
}

TEST_F(ChannelValuesTest, ReadsScaledNumbersAndRawWords)
{
	crate_.edit([](cratesim::Crate &crate) {
		auto &channels = crate.slots[0]->channels;
		channels[3].params.find("V0Set")->value = 1234;                          // divide by 10
		channels[3].params.find("VMon")->value = static_cast<std::uint32_t>(-5); // multiply by 2
		channels[3].params.find("Pw")->value = 1;
		channels[3].params.find("Status")->value = 0x80000805u;
		channels[3].params.find("BdFlag")->value = 77;
	});
	struct Case {
		const char *param;
		std::uint32_t cell;
	};
	const std::uint32_t untouched = 0xDEADBEEF;
	// Scaled parameters come back as float bits, and Pw and Status as raw words. BdFlag returns
	// MF4410_OK but leaves its cell as it was.
	for (const Case &c : {Case{"V0Set", CellOf(123.4f)}, Case{"VMon", CellOf(-10.0f)}, Case{"Pw", 1},
	                      Case{"Status", 0x80000805u}, Case{"BdFlag", untouched}}) {
		SCOPED_TRACE(c.param);
		const std::uint16_t channel = 3;
		std::uint32_t cell = untouched;
		ASSERT_EQ(Mf4410GetChParam(handle_, 0, c.param, 1, &channel, &cell), MF4410_OK);
		EXPECT_EQ(cell, c.cell) << FloatCell(cell);
	}
}

TEST_F(ChannelValuesTest, ChecksTheCacheAfterTheExchange)
{
	// The crate has the board in slot 3 and a seventh channel in slot 0, but the
	// cache of this session has neither.
	crate_.insert_board(3, mf4410::test::ValuesBoard("R4811", 2, 7, 0x0101));
	crate_.edit([](cratesim::Crate &crate) {
		crate.slots[0]->channels.push_back({"new", mf4410::test::ChannelParams()});
	});
	crate_.edit([](cratesim::Crate &crate) { crate.slots[0]->channels[1].params.find("Pw")->value = 1; });
	struct Case {
		std::uint16_t slot;
		std::vector<std::uint16_t> channels;
		std::uint32_t first_cell;
	};
	const std::uint32_t untouched = 0xDEADBEEF;
	// Slot 3 is unknown to the cache, so no cell is written. For slot 0, channel 1's value is
	// written first, and channel 6, past the cached channels, then stops the read.
	for (const Case &c : {Case{3, {0}, untouched}, Case{0, {1, 6}, 1}}) {
		SCOPED_TRACE(c.slot);
		crate_.clear_requests();
		std::uint32_t cells[2] = {untouched, untouched};
		EXPECT_EQ(Mf4410GetChParam(handle_, c.slot, "Pw", static_cast<std::uint16_t>(c.channels.size()),
		                           c.channels.data(), cells),
		          MF4410_ERR_CONFIG_CHANGED);
		EXPECT_STREQ(Mf4410GetError(handle_), "System configuration is change");
		// Exactly one GETCHPARAM goes out, because the cache is checked only after the exchange.
		EXPECT_EQ(commands(), std::vector<std::string>{"GETCHPARAM"});
		EXPECT_EQ(cells[0], c.first_cell);
		EXPECT_EQ(cells[1], untouched);
	}
}

TEST_F(ChannelValuesTest, ShortReplyIsRefusedAndNoCellWritten)
{
	// Seven bytes of data, where two 4-byte cells need eight, are refused before any cell is
	// written.
	crate_.add_fault(cratesim::reply_with("GETCHPARAM", 0, "ok", Bytes{0, 0, 0, 1, 0, 0, 0}));
	const std::uint16_t channels[] = {0, 1};
	std::uint32_t cells[2] = {9, 9};
	EXPECT_EQ(Mf4410GetChParam(handle_, 0, "Pw", 2, channels, cells), MF4410_ERR_RECEIVE);
	EXPECT_STREQ(Mf4410GetError(handle_), "Malformed reply from server");
	EXPECT_EQ(cells[0], 9u);
	EXPECT_EQ(cells[1], 9u);
}

TEST_F(ChannelValuesTest, OneWriteGoesOutOncePerDescriptor)
{
	struct Case {
		const char *name;
		bool channel0_differs;
		std::vector<Bytes> requests;
	};
	// When the three channels share one descriptor, one request carries them in the order given.
	// When channel 0 scales by 100 rather than 10, 100.0 becomes raw 10000 for it and 1000 for
	// channels 3 and 5, so two requests go out.
	const Case cases[] = {
	    {"one descriptor", false, {SetChParamArgs(0, "V0Set", 1000, {3, 0, 5})}},
	    {"channel 0 scaled apart",
	     true,
	     {SetChParamArgs(0, "V0Set", 1000, {3, 5}), SetChParamArgs(0, "V0Set", 10000, {0})}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Ending the session makes the next login build its cache from the edited crate.
		mf4410::test::ValuesCrateTest::TearDown();
		crate_.edit([&](cratesim::Crate &crate) {
			crate.slots[0]->channels[0].params.find("V0Set")->desc.scale = c.channel0_differs ? 100 : 10;
		});
		handle_ = Mf4410Login("TCP/IP", address_.c_str(), "hvuser", "hvpass");
		ASSERT_GE(handle_, 0);
		crate_.clear_requests();

		const std::uint16_t channels[] = {3, 0, 5};
		const float volts = 100.0f;
		ASSERT_EQ(Mf4410SetChParam(handle_, 0, "V0Set", 3, channels, &volts), MF4410_OK) << Mf4410GetError(handle_);
		EXPECT_EQ(arguments_of("SETCHPARAM"), c.requests);
		EXPECT_EQ(crate_.crate().slots[0]->channels[0].params.find("V0Set")->value,
		          c.channel0_differs ? 10000u : 1000u);
	}
}

TEST_F(ChannelValuesTest, BadEntryAnywhereInTheListStopsTheWholeWrite)
{
	// Channel 0 has a descriptor of its own, so the list needs two requests;
	// the bad entry must still be found before the first.
	mf4410::test::ValuesCrateTest::TearDown();
	crate_.edit([](cratesim::Crate &crate) { crate.slots[0]->channels[0].params.find("V0Set")->desc.scale = 100; });
	crate_.edit([](cratesim::Crate &crate) { crate.slots[0]->channels[4].params.params.pop_back(); });
	handle_ = Mf4410Login("TCP/IP", address_.c_str(), "hvuser", "hvpass");
	ASSERT_GE(handle_, 0);
	crate_.clear_requests();

	struct Case {
		std::uint16_t slot;
		const char *param;
		std::vector<std::uint16_t> channels;
		Mf4410Status status;
	};
	// A channel past the board's channels gives MF4410_ERR_OUT_OF_RANGE wherever it stands in the
	// list. A name the cache lacks for a listed channel, a name in other case, or an empty slot
	// gives MF4410_ERR_CONFIG_CHANGED.
	for (const Case &c :
	     {Case{0, "V0Set", {6}, MF4410_ERR_OUT_OF_RANGE}, Case{0, "V0Set", {3, 0, 5, 6}, MF4410_ERR_OUT_OF_RANGE},
	      Case{0, "V0Set", {6, 0}, MF4410_ERR_OUT_OF_RANGE}, Case{0, "BdFlag", {3, 0, 4}, MF4410_ERR_CONFIG_CHANGED},
	      Case{0, "v0set", {3}, MF4410_ERR_CONFIG_CHANGED}, Case{1, "V0Set", {0}, MF4410_ERR_CONFIG_CHANGED}}) {
		SCOPED_TRACE(testing::PrintToString(c.channels) + c.param);
		const float volts = 1.0f;
		EXPECT_EQ(Mf4410SetChParam(handle_, c.slot, c.param, static_cast<std::uint16_t>(c.channels.size()),
		                           c.channels.data(), &volts),
		          c.status);
		EXPECT_STREQ(Mf4410GetError(handle_),
		             c.status == MF4410_ERR_OUT_OF_RANGE ? "Value out of range" : "System configuration is change");
	}
	// Every case was refused before any request went out, even lists that would have needed two
	// requests.
	EXPECT_TRUE(commands().empty());
}

TEST_F(ChannelValuesTest, EmptyListSendsNothingAndRawWordsAreNotScaled)
{
	const float volts = 5.0f;
	// A count of zero returns MF4410_OK and sends nothing, even with a null channel list.
	EXPECT_EQ(Mf4410SetChParam(handle_, 0, "V0Set", 0, nullptr, &volts), MF4410_OK);
	EXPECT_TRUE(commands().empty());

	const std::int32_t on = 1;
	const std::uint16_t channels[] = {2, 4};
	// Pw is given as an int32 and goes out unscaled as raw 1.
	ASSERT_EQ(Mf4410SetChParam(handle_, 0, "Pw", 2, channels, &on), MF4410_OK);
	EXPECT_EQ(arguments_of("SETCHPARAM"), std::vector<Bytes>{SetChParamArgs(0, "Pw", 1, {2, 4})});
}

TEST_F(ChannelValuesTest, CrateRefusalEndsTheWriteWithItsStatus)
{
	mf4410::test::ValuesCrateTest::TearDown();
	crate_.edit([](cratesim::Crate &crate) { crate.slots[0]->channels[0].params.find("V0Set")->desc.scale = 100; });
	handle_ = Mf4410Login("TCP/IP", address_.c_str(), "hvuser", "hvpass");
	ASSERT_GE(handle_, 0);
	crate_.add_fault(cratesim::reply_with("SETCHPARAM", 1, "refused"));
	crate_.clear_requests();
	const std::uint16_t channels[] = {0, 1};
	const float volts = 3.0f;
	// Only one SETCHPARAM goes out, because the crate's refusal ends the write with status 1
	// before the second group is sent.
	EXPECT_EQ(Mf4410SetChParam(handle_, 0, "V0Set", 2, channels, &volts), 1);
	EXPECT_STREQ(Mf4410GetError(handle_), "refused");
	EXPECT_EQ(commands(), std::vector<std::string>{"SETCHPARAM"});
}

TEST_F(ChannelValuesTest, ChannelNamesAreCutToTheirCellsAndLongNamesRefused)
{
	const std::uint16_t channels[] = {1, 0};
	ASSERT_EQ(Mf4410SetChName(handle_, 0, 1, channels, "a name of sixteen"), MF4410_OK);
	char names[2][12];
	std::memset(names, 'x', sizeof names);
	ASSERT_EQ(Mf4410GetChName(handle_, 0, 2, channels, names), MF4410_OK);
	// Reading cuts each name to its 12-byte cell: 11 characters and a NUL.
	EXPECT_EQ(std::string(names[0], 12), std::string("a name of s\0", 12));
	EXPECT_STREQ(names[1], "CH0");

	const std::string longest(255, 'n');
	// The crate keeps 255 characters whole. One more is refused before any request.
	EXPECT_EQ(Mf4410SetChName(handle_, 0, 1, channels, longest.c_str()), MF4410_OK);
	EXPECT_EQ(crate_.crate().slots[0]->channels[1].name, longest);
	crate_.clear_requests();
	EXPECT_EQ(Mf4410SetChName(handle_, 0, 1, channels, (longest + "n").c_str()), MF4410_ERR_OUT_OF_RANGE);
	EXPECT_STREQ(Mf4410GetError(handle_), "Value out of range");
	EXPECT_TRUE(commands().empty());
}

TEST_F(ChannelValuesTest, CrateDecidesWhichChannelsHaveNames)
{
	crate_.insert_board(3, mf4410::test::ValuesBoard("R4811", 2, 7, 0x0101));
	const std::uint16_t channel = 1;
	char names[1][12];
	// Names come from the crate, so slot 3 answers even though the session's cache lacks it. The
	// empty slot 1 gives status 105 and leaves the buffer as it was.
	ASSERT_EQ(Mf4410GetChName(handle_, 3, 1, &channel, names), MF4410_OK);
	EXPECT_STREQ(names[0], "CH1");
	std::memset(names, 'x', sizeof names);
	EXPECT_EQ(Mf4410GetChName(handle_, 1, 1, &channel, names), 105);
	EXPECT_STREQ(Mf4410GetError(handle_), "Slot not present");
	EXPECT_EQ(names[0][0], 'x');
}

} // namespace
