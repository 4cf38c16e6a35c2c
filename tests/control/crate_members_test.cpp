// Crate map, parameter and channel-name members against an emulated crate.
#include <cmath>

#include "module_fixture.h"

namespace tenvolt_test {
namespace {

using namespace automation;
using cratesim::ParamDesc;
using cratesim::ParamType;

// Slot numbers as test_crate fills them: the known family, an empty slot, and the board made for
// these tests.
constexpr SHORT kBoardSlot = 0;
constexpr SHORT kEmptySlot = 1;
constexpr SHORT kTestSlot = 2;

// Every parameter has minimum 0, maximum 100000, divide 1 and scale 10, so a raw value reads as a
// tenth of itself: 253 gives 25.3. On/off parameters also get their two state texts.
cratesim::Param param(std::string name, ParamType type, bool writable, std::uint16_t unit = 0,
                      std::int16_t exponent = 0, std::uint32_t value = 0)
{
	ParamDesc d;
	d.name = std::move(name);
	d.type = type;
	d.writable = writable;
	d.minimum = 0;
	d.maximum = 100000;
	d.divide = 1;
	d.scale = 10;
	// The unit code is cast as given, so 9 and 0xFFFF reach the control as codes with no unit
	// text.
	d.unit = static_cast<cratesim::Unit>(unit);
	d.exponent = exponent;
	if (type == ParamType::on_off) {
		d.on_text = "Enabled";
		d.off_text = "Disabled";
	}
	return {d, value};
}

// Slot 0 a known family, slot 1 empty, slot 2 a board made for these tests
// whose channels carry units and modes of every kind, slot 3 empty.
cratesim::Crate test_crate()
{
	cratesim::Crate crate;
	crate.slots.resize(4);
	cratesim::Board known = cratesim::make_board("R4810", 40000);
	known.description = "12 Ch Pos. 3KV 3mA";
	known.firmware = 0x0105;
	crate.slots[kBoardSlot] = known;

	cratesim::Board board;
	board.model = "TST01";
	board.description = "Test board";
	board.serial = 7;
	board.firmware = 0x0A00;
	board.params.params = {param("Temp", ParamType::numeric, false, 4, 0, 253),
	                       param("HVMax", ParamType::numeric, true, 2),
	                       param("BdStatus", ParamType::board_status, false)};
	// Each channel's values follow its number: V0Set is 1000*ch, VMon is 100*ch+5, Pw alternates 0
	// and 1, and Status is 0x8000+ch. A read therefore shows which channel was addressed.
	for (std::uint32_t ch = 0; ch < 4; ++ch) {
		cratesim::Channel channel;
		channel.name = "Chan" + std::to_string(ch);
		channel.params.params = {param("V0Set", ParamType::numeric, true, 2, 0, 1000 * ch),
		                         param("VMon", ParamType::numeric, false, 2, 0, 100 * ch + 5),
		                         param("IMon", ParamType::numeric, false, 1, -6),
		                         param("Pw", ParamType::on_off, true, 0, 0, ch % 2),
		                         param("Status", ParamType::channel_status, false, 0, 0, 0x8000 + ch),
		                         param("UnitNine", ParamType::numeric, false, 9),
		                         param("UnitNeg", ParamType::numeric, false, 0xFFFF)};
		board.channels.push_back(channel);
	}
	// A longer name on the last channel, to check that it is read whole.
	board.channels[3].name = "ElevenChars";
	crate.slots[kTestSlot] = board;
	return crate;
}

class CrateMembers : public CrateTest
{
protected:
	// model_ must be set in the constructor, because CrateTest::SetUp starts the crate from it.
	CrateMembers() { model_ = test_crate(); }
	void SetUp() override
	{
		// The base SetUp starts the crate and makes the control, and connect needs both.
		CrateTest::SetUp();
		connect();
	}
};

// A variable that the loose test takes for a left-out output.
Variant pattern_variable()
{
	// A call that wrote this output would overwrite the value, so finding it unchanged afterwards
	// shows the output was skipped.
	return i4_variant(-2147352572);
}

TEST_F(CrateMembers, CrateMapWritesOnlyTheOutputsGiven)
{
	// Which of NrOfSlots, NrOfChArray, ModelArray, DescriptionArray,
	// SerNumArray, FwRelArray are given.
	const std::vector<std::array<bool, 6>> cases = {
	    {true, true, true, true, true, true},       {false, false, true, false, false, false},
	    {false, false, false, false, false, false}, {false, false, false, false, true, false},
	    {false, true, false, false, false, false},
	};
	for (const auto &given : cases) {
		std::array<Variant, 6> outputs;
		for (std::size_t i = 0; i < 6; ++i)
			if (!given[i])
				outputs[i] = pattern_variable();
		// Cleared for each case, so the request count below covers this one call.
		crate_->clear_requests();
		// Outputs holding the pattern variable are the ones the control is to leave alone. The
		// rest start empty and must be filled.
		h_.call(id::GetCrateMap,
		        {out(outputs[0]), out(outputs[1]), out(outputs[2]), out(outputs[3]), out(outputs[4]), out(outputs[5])});
		// The crate is read whichever outputs are given.
		EXPECT_EQ(requests_of("GETCRATEMAP").size(), 1u);
		for (std::size_t i = 0; i < 6; ++i) {
			SCOPED_TRACE(i);
			// A left-out output keeps both its I4 kind and its exact value.
			if (!given[i]) {
				EXPECT_EQ(outputs[i].vt(), VT_I4);
				EXPECT_EQ(outputs[i].ref().lVal, -2147352572);
			}
		}
		if (given[0]) {
			EXPECT_EQ(outputs[0].vt(), VT_I2);
		}
		if (given[1]) {
			EXPECT_EQ(outputs[1].vt(), VT_ARRAY | VT_I2);
		}
		if (given[2]) {
			// Slot order is kept, and empty slots give empty texts.
			EXPECT_EQ(to_strings(outputs[2]), (std::vector<std::string>{"R4810", "", "TST01", ""}));
		}
		if (given[4]) {
			EXPECT_EQ(outputs[4].vt(), VT_ARRAY | VT_I2);
		}
	}
}

TEST_F(CrateMembers, CrateMapGivesEverySlotAndEmptySlotsAsBlanks)
{
	Variant slots, channels, models, descriptions, serials, releases;
	h_.call(id::GetCrateMap, {out(slots), out(channels), out(models), out(descriptions), out(serials), out(releases)});
	// The known family has 12 channels and the test board 4, while empty slots count 0.
	EXPECT_EQ(to_short(slots), 4);
	EXPECT_EQ(to_shorts(channels), (std::vector<SHORT>{12, 0, 4, 0}));
	EXPECT_EQ(to_strings(models), (std::vector<std::string>{"R4810", "", "TST01", ""}));
	EXPECT_EQ(to_strings(descriptions), (std::vector<std::string>{"12 Ch Pos. 3KV 3mA", "", "Test board", ""}));
	// Serial numbers from 32768 on read as negative 16-bit values.
	EXPECT_EQ(to_shorts(serials), (std::vector<SHORT>{-25536, 0, 7, 0}));
	// Firmware 0x0105 gives "1.05" and 0x0A00 gives "10.00", high byte as the major part and low
	// byte as the minor. Empty slots read "0.00".
	EXPECT_EQ(to_strings(releases), (std::vector<std::string>{"1.05", "0.00", "10.00", "0.00"}));
	// NumberOfSlots agrees with the first output of GetCrateMap.
	EXPECT_EQ(to_short(h_.get(id::NumberOfSlots)), 4);
	// Every array output is zero-based, whatever its element kind.
	for (const Variant *array : {&channels, &models, &descriptions, &serials, &releases}) {
		LONG lower = -1;
		ASSERT_EQ(SafeArrayGetLBound(array->ref().parray, 1, &lower), S_OK);
		EXPECT_EQ(lower, 0);
	}
}

class EmptyCrate : public CrateTest
{
protected:
	// No slots at all. This fixture does not connect in SetUp, so the test connects itself.
	EmptyCrate() { model_.slots.clear(); }
};

TEST_F(EmptyCrate, NoSlotsGiveEmptyArrays)
{
	connect();
	Variant slots, channels, models, descriptions, serials, releases;
	h_.call(id::GetCrateMap, {out(slots), out(channels), out(models), out(descriptions), out(serials), out(releases)});
	EXPECT_EQ(to_short(slots), 0);
	for (const Variant *array : {&channels, &models, &descriptions, &serials, &releases}) {
		ASSERT_TRUE(array->vt() & VT_ARRAY);
		LONG lower = -1, upper = 0;
		ASSERT_EQ(SafeArrayGetLBound(array->ref().parray, 1, &lower), S_OK);
		ASSERT_EQ(SafeArrayGetUBound(array->ref().parray, 1, &upper), S_OK);
		EXPECT_EQ(lower, 0);
		// An upper bound of -1 over a lower bound of 0 is an array of zero elements, not a missing
		// output.
		EXPECT_EQ(upper, -1);
	}
	EXPECT_EQ(to_short(h_.get(id::NumberOfSlots)), 0);
}

TEST_F(CrateMembers, ParameterPropertyNamesAreExact)
{
	// Cleared first, so the check at the end shows that none of these calls reached the crate.
	crate_->clear_requests();
	for (const char *name : {"Sign", "unit", "", "NULL"}) {
		SCOPED_TRACE(name);
		// A property name outside the exact eight is an argument error.
		EXPECT_EQ(hr_of([&] { h_.get(id::ParameterProperty, {kTestSlot, "V0Set", name, LONG{0}}); }), E_INVALIDARG);
	}
	// A well-formed property of an unknown parameter gives E_FAIL instead.
	EXPECT_EQ(hr_of([&] { h_.get(id::ParameterProperty, {kTestSlot, "NoSuch", "Unit", LONG{0}}); }), E_FAIL);
	EXPECT_TRUE(crate_->requests().empty());
}

TEST_F(CrateMembers, ParameterPropertyKindsAndUnitTexts)
{
	struct Case {
		const char *parameter;
		const char *property;
		Variant channel;
		VARTYPE kind;
		Variant expected;
	};
	// A missing channel addresses a board parameter. Temp's unit 4 gives the degree sign as U+00B0
	// in the BSTR. Maxval 100000 at a tenth gives 10000 as a float. Type reads 1 for on/off, 2 for
	// channel status and 3 for board status. Mode is 2 for the writable V0Set and 0 for the
	// read-only VMon.
	const Case cases[] = {
	    {"Temp", "Unit", Variant::missing(), VT_BSTR, Variant(u"C\u00B0")},
	    {"UnitNine", "Unit", Variant(SHORT{1}), VT_BSTR, Variant("")},
	    {"UnitNeg", "Unit", Variant(SHORT{1}), VT_BSTR, Variant("")},
	    {"IMon", "Unit", Variant(SHORT{1}), VT_BSTR, Variant("A")},
	    {"IMon", "Exp", Variant(SHORT{1}), VT_I2, Variant(SHORT{-6})},
	    {"V0Set", "Maxval", Variant(LONG{1}), VT_R4, Variant(FLOAT{10000})},
	    {"Pw", "Onstate", Variant(SHORT{0}), VT_BSTR, Variant("Enabled")},
	    {"Pw", "Offstate", Variant(SHORT{0}), VT_BSTR, Variant("Disabled")},
	    {"Pw", "Type", Variant(SHORT{0}), VT_I2, Variant(SHORT{1})},
	    {"Status", "Type", Variant(SHORT{0}), VT_I2, Variant(SHORT{2})},
	    {"BdStatus", "Type", Variant::missing(), VT_I2, Variant(SHORT{3})},
	    {"V0Set", "Mode", Variant(SHORT{0}), VT_I2, Variant(SHORT{2})},
	    {"VMon", "Mode", Variant(SHORT{0}), VT_I2, Variant(SHORT{0})},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(::testing::Message() << c.parameter << " " << c.property);
		const Variant value = h_.get(id::ParameterProperty, {kTestSlot, c.parameter, c.property, c.channel});
		// The kind is checked first, so the bstrVal or numeric read below matches what the variant
		// holds.
		ASSERT_EQ(value.vt(), c.kind);
		// Texts compare by content and numbers through double, whatever their exact numeric kind.
		if (c.kind == VT_BSTR)
			EXPECT_EQ(Bstr(value.ref().bstrVal).view(), Bstr(c.expected.ref().bstrVal).view());
		else
			EXPECT_EQ(to_double(value), to_double(c.expected));
	}
}

TEST_F(CrateMembers, ChannelArgumentKinds)
{
	struct Case {
		const char *what;
		Variant channel;
		HRESULT expected;
		double value; // VMon of the channel read, or Temp of the board
	};
	// VMon of channel n reads 10*n+0.5. SHORT 2 gives 20.5. LONG 65539 keeps its low 16 bits, 3,
	// so 30.5, and FLOAT 3.0 gives channel 3 too. DOUBLE 1.99 truncates to 1, so 10.5. Left out,
	// the read goes to the board's Temp, 253, so 25.3. A text, an error variant with another code,
	// and a bool are refused.
	const Case cases[] = {
	    {"VT_I2", Variant(SHORT{2}), S_OK, 20.5},
	    {"VT_I4 above 16 bits", Variant(LONG{65536 + 3}), S_OK, 30.5},
	    {"VT_R4 3.0", Variant(FLOAT{3.0f}), S_OK, 30.5},
	    {"VT_R8 1.99", Variant(1.99), S_OK, 10.5},
	    {"left out: the board", Variant::missing(), S_OK, 25.3},
	    {"text", Variant("3"), E_INVALIDARG, 0},
	    {"VT_ERROR with another code", error_variant(E_FAIL), E_INVALIDARG, 0},
	    {"VT_BOOL", Variant(true), E_INVALIDARG, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// A missing channel switches the read to the board parameter Temp.
		const bool board = c.channel.is_missing();
		Variant value;
		const HRESULT hr = hr_of([&] {
			value = h_.get(id::ParameterValue, {kTestSlot, board ? "Temp" : "VMon", c.channel});
		});
		ASSERT_EQ(hr, c.expected);
		if (hr == S_OK) {
			EXPECT_EQ(value.vt(), VT_R4);
			EXPECT_NEAR(to_double(value), c.value, 1e-4);
		}
	}
	// The other members that take a channel refuse a text channel as well.
	EXPECT_EQ(hr_of([&] { h_.get(id::ParametersNames, {kTestSlot, "0"}); }), E_INVALIDARG);
	EXPECT_EQ(hr_of([&] { h_.get(id::ParameterProperty, {kTestSlot, "VMon", "Unit", "0"}); }), E_INVALIDARG);
}

TEST_F(CrateMembers, ParameterValueKindsFollowTheType)
{
	// On/off values come as 16-bit integers and status values as 32-bit ones, so 0x8002 of channel
	// 2 keeps bit 15 without turning negative.
	EXPECT_EQ(h_.get(id::ParameterValue, {kTestSlot, "Pw", SHORT{1}}).vt(), VT_I2);
	EXPECT_EQ(to_short(h_.get(id::ParameterValue, {kTestSlot, "Pw", SHORT{1}})), 1);
	const Variant status = h_.get(id::ParameterValue, {kTestSlot, "Status", SHORT{2}});
	EXPECT_EQ(status.vt(), VT_I4);
	EXPECT_EQ(to_long(status), 0x8002);
	// The board status is read with no channel argument.
	EXPECT_EQ(h_.get(id::ParameterValue, {kTestSlot, "BdStatus"}).vt(), VT_I4);
}

TEST_F(CrateMembers, ParameterValueWritesTheFormOfTheType)
{
	struct Case {
		const char *parameter;
		Variant value;
		std::uint32_t raw;
	};
	// Pw is on/off, so its value is sent as an integer truncated towards zero. 1.9 and 1.5 give 1,
	// and -1.9 gives -1, sent as 0xFFFFFFFF.
	const Case cases[] = {
	    {"Pw", Variant(1.9), 1},
	    {"Pw", Variant(-1.9), 0xFFFFFFFF},
	    {"Pw", Variant(FLOAT{1.5f}), 1},
	    {"Pw", Variant(SHORT{1}), 1},
	    // Integer forms of floats beyond the 32-bit range saturate.
	    {"Pw", Variant(1e12), 0x7FFFFFFF},
	    {"Pw", Variant(-1e12), 0x80000000},
	    // A numeric value goes as a float, which the library scales (x10).
	    {"V0Set", Variant(1500.7), 15007},
	    {"V0Set", Variant(LONG{12}), 120},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(::testing::Message() << c.parameter << " " << to_double(c.value));
		crate_->clear_requests();
		// The crate may refuse a value beyond the parameter's limits; what
		// counts here is the request that went out.
		hr_of([&] { h_.put(id::ParameterValue, {kTestSlot, c.parameter, SHORT{1}}, c.value); });
		// set_value_of takes the four value bytes after the name in the recorded request, high
		// byte first.
		const std::vector<cratesim::Bytes> sets = requests_of("SETCHPARAM");
		ASSERT_EQ(sets.size(), 1u);
		// Each put sends exactly one SETCHPARAM.
		EXPECT_EQ(set_value_of(sets.front()), c.raw);
	}
}

TEST_F(CrateMembers, ParameterValueRefusalsSendNothing)
{
	struct Case {
		const char *what;
		const char *parameter;
		Variant channel;
		Variant value;
		HRESULT expected;
	};
	// Read-only parameters and unknown names fail with E_FAIL. Wrong argument kinds and a NaN
	// value fail with E_INVALIDARG.
	const Case cases[] = {
	    {"read-only channel parameter", "VMon", Variant(SHORT{1}), Variant(1.0), E_FAIL},
	    {"read-only board parameter", "Temp", Variant::missing(), Variant(1.0), E_FAIL},
	    {"value as text", "V0Set", Variant(SHORT{1}), Variant("5"), E_INVALIDARG},
	    {"value as VT_BOOL", "Pw", Variant(SHORT{1}), Variant(true), E_INVALIDARG},
	    {"value NaN", "V0Set", Variant(SHORT{1}), Variant(std::nan("")), E_INVALIDARG},
	    {"channel as text", "V0Set", Variant("1"), Variant(1.0), E_INVALIDARG},
	    {"unknown parameter", "NoSuch", Variant(SHORT{1}), Variant(1.0), E_FAIL},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		crate_->clear_requests();
		EXPECT_EQ(hr_of([&] { h_.put(id::ParameterValue, {kTestSlot, c.parameter, c.channel}, c.value); }), c.expected);
		// Each refusal is decided before any request goes out.
		EXPECT_TRUE(crate_->requests().empty());
	}
}

TEST_F(CrateMembers, ParametersNamesInLibraryOrderAndTwiceTheSame)
{
	// Board parameter names come in the order of the board's params list.
	const std::vector<std::string> board = to_strings(h_.get(id::ParametersNames, {kTestSlot}));
	EXPECT_EQ(board, (std::vector<std::string>{"Temp", "HVMax", "BdStatus"}));
	// A second call gives the same list, with nothing added or lost between calls.
	EXPECT_EQ(to_strings(h_.get(id::ParametersNames, {kTestSlot})), board);
	// FLOAT 2.7 truncates to channel 2, which selects the channel parameter names.
	EXPECT_EQ(to_strings(h_.get(id::ParametersNames, {kTestSlot, FLOAT{2.7f}})),
	          (std::vector<std::string>{"V0Set", "VMon", "IMon", "Pw", "Status", "UnitNine", "UnitNeg"}));
	// An empty slot has no parameters and fails.
	EXPECT_EQ(hr_of([&] { h_.get(id::ParametersNames, {kEmptySlot}); }), E_FAIL);
}

TEST_F(CrateMembers, ChannelNamesReadAndWrite)
{
	EXPECT_EQ(to_string(h_.get(id::ChannelName, {kTestSlot, SHORT{3}})), "ElevenChars");
	// The written name reaches the emulated crate's own model as well as later reads.
	h_.put(id::ChannelName, {kTestSlot, SHORT{1}}, "Anode");
	EXPECT_EQ(to_string(h_.get(id::ChannelName, {kTestSlot, SHORT{1}})), "Anode");
	EXPECT_EQ(crate_->crate().slots[kTestSlot]->channels[1].name, "Anode");
	// Channel 9 is beyond the test board's four channels.
	EXPECT_EQ(hr_of([&] { h_.get(id::ChannelName, {kTestSlot, SHORT{9}}); }), E_FAIL);
}

} // namespace
} // namespace tenvolt_test
