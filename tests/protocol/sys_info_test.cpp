// Decoding the configuration cache and scaling values, without a socket.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "wire/scaling.h"
#include "wire/sys_info.h"
#include "wire_bytes.h"

namespace mf4410::wire {
namespace {

using test::Bytes;
using test::EncodeSysInfo;
using test::TestParam;
using test::TestSlot;

// Builds a parameter with only its name set, leaving every other field at its TestParam default.
// VMon, built this way, decodes with type 0.
TestParam Numeric(std::string name)
{
	TestParam p;
	p.name = std::move(name);
	return p;
}

TEST(SysInfoDecoder, EmptyCrateGivesAnEmptyCache)
{
	// Zero descriptors and zero slots still decode to a cache, not to a failure.
	const std::optional<SysInfo> info = DecodeSysInfo(EncodeSysInfo({}, {}));
	ASSERT_TRUE(info);
	EXPECT_TRUE(info->params.empty());
	EXPECT_TRUE(info->slots.empty());
	EXPECT_EQ(info->find_slot(0), nullptr);
}

TEST(SysInfoDecoder, ReadsDescriptorsSlotsAndLists)
{
	TestParam vmon = Numeric("VMon");
	vmon.writable = false;
	vmon.is_signed = true;
	vmon.minimum = -150;
	vmon.maximum = 300000;
	vmon.divide_flag = 1;
	vmon.scale = 100;
	vmon.unit = 3;
	vmon.exponent = -3;
	TestParam power;
	power.name = "Pw";
	power.type = 1;
	power.writable = true;
	// An 8-character state fills its field, so no NUL is sent on the wire, and the decoded field
	// is compared by length.
	power.on_state = "Enabled!"; // all 8 bytes: no NUL on the wire
	power.off_state = "Off";
	// Each slot is given as its number, its board parameter indices and one index list per
	// channel. Slot 3 has board parameter 1 and two channels, {0, 1} and none. Slot 7 is empty.
	const Bytes data = EncodeSysInfo({vmon, power}, {{3, {1}, {{0, 1}, {}}}, {7, {}, {}}});

	const std::optional<SysInfo> info = DecodeSysInfo(data);
	ASSERT_TRUE(info);
	ASSERT_EQ(info->params.size(), 2u);
	const ParamDesc &v = info->params[0];
	EXPECT_EQ(v.name_text(), "VMon");
	EXPECT_EQ(v.type, 0);
	EXPECT_FALSE(v.writable);
	EXPECT_TRUE(v.is_signed);
	EXPECT_EQ(v.minimum, -150);
	EXPECT_EQ(v.maximum, 300000);
	EXPECT_EQ(v.divide_flag, 1);
	EXPECT_EQ(v.scale, 100);
	EXPECT_EQ(v.unit, 3);
	EXPECT_EQ(v.exponent, -3);
	const ParamDesc &p = info->params[1];
	EXPECT_EQ(p.type, 1);
	EXPECT_TRUE(p.writable);
	EXPECT_EQ(std::string_view(p.on_state.data(), 8), "Enabled!");
	EXPECT_STREQ(p.off_state.data(), "Off");

	ASSERT_EQ(info->slots.size(), 2u);
	const SlotInfo *three = info->find_slot(3);
	ASSERT_NE(three, nullptr);
	EXPECT_EQ(three->board_params, ParamIndexList{1});
	ASSERT_EQ(three->channels.size(), 2u);
	// find_param searches only the given index list and returns a pointer into params.
	EXPECT_EQ(info->find_param(three->channels[0].params, "Pw"), &info->params[1]);
	EXPECT_TRUE(three->channels[1].params.empty());
	// A channel number past the slot's channel count gives null.
	EXPECT_EQ(SysInfo::find_channel(*three, 2), nullptr);

	const SlotInfo *seven = info->find_slot(7);
	ASSERT_NE(seven, nullptr); // a slot of 0 channels and 0 board parameters
	EXPECT_TRUE(seven->channels.empty());
	EXPECT_TRUE(seven->board_params.empty());
	// Slots are found by their number, not their position: 3 and 7 exist, 4 does not.
	EXPECT_EQ(info->find_slot(4), nullptr);
}

TEST(SysInfoDecoder, LookupsTakeTheFirstOfDuplicateNamesAndMatchCase)
{
	TestParam first = Numeric("V0Set");
	first.scale = 1;
	TestParam second = Numeric("V0Set");
	second.scale = 2;
	const std::optional<SysInfo> info = DecodeSysInfo(EncodeSysInfo({first, second}, {{0, {}, {{1, 0}}}}));
	ASSERT_TRUE(info);
	const ParamIndexList &list = info->slots[0].channels[0].params;
	// The list is {1, 0}, so the first name match in list order is params[1], with scale 2.
	EXPECT_EQ(info->find_param(list, "V0Set"), &info->params[1]); // list order, not descriptor order
	EXPECT_EQ(info->find_param(list, "v0set"), nullptr);
	EXPECT_EQ(info->find_param(list, "V0Se"), nullptr);
}

// A name is its bytes up to the first NUL: all ten when there is none, and
// whatever stands behind a NUL is not part of it.
TEST(SysInfoDecoder, LookupsMatchTheNameUpToItsFirstNul)
{
	// The first name fills all ten bytes with no NUL. The second has "junk" after its NUL. The
	// third is one character shorter than the first.
	const std::optional<SysInfo> info = DecodeSysInfo(EncodeSysInfo(
	    {Numeric("ABCDEFGHIJ"), Numeric(std::string("Pw\0junk", 7)), Numeric("ABCDEFGHI")}, {{0, {}, {{0, 1, 2}}}}));
	ASSERT_TRUE(info);
	const ParamIndexList &list = info->slots[0].channels[0].params;
	EXPECT_EQ(info->find_param(list, "ABCDEFGHIJ"), &info->params[0]);
	EXPECT_EQ(info->find_param(list, "ABCDEFGHI"), &info->params[2]);
	EXPECT_EQ(info->find_param(list, "Pw"), &info->params[1]);
	EXPECT_EQ(info->params[1].name_text(), "Pw");
	EXPECT_EQ(info->find_param(list, "Pwjunk"), nullptr);
	EXPECT_EQ(info->find_param(list, "ABCDEFGHIJK"), nullptr);
	// An empty name matches nothing, not even a name that starts with NUL.
	EXPECT_EQ(info->find_param(list, ""), nullptr);
}

TEST(SysInfoDecoder, AcceptsAMissingColonAtTheVeryEnd)
{
	Bytes data = EncodeSysInfo({Numeric("I0Set")}, {{0, {0}, {{0}}}});
	std::vector<std::byte> trimmed = data.data();
	// Removes only the closing ':' of the encoding.
	trimmed.pop_back();
	EXPECT_TRUE(DecodeSysInfo(trimmed));
}

TEST(SysInfoDecoder, RefusesEveryShorterReply)
{
	const Bytes data = EncodeSysInfo({Numeric("VMon"), Numeric("IMon")}, {{0, {1}, {{0, 1}, {1}}}, {5, {}, {{}}}});
	const std::span<const std::byte> all = data;
	ASSERT_TRUE(DecodeSysInfo(all));
	// Every cut but the closing ":" leaves a count or an index without its bytes.
	for (std::size_t length = 0; length + 1 < all.size(); ++length) {
		SCOPED_TRACE(length);
		EXPECT_FALSE(DecodeSysInfo(all.first(length)));
	}
}

TEST(SysInfoDecoder, RefusesCountsAndIndicesThatDoNotFit)
{
	struct Case {
		const char *what;
		Bytes data;
	};
	// Built by hand from 16-bit counts and separators. For example, 60000 descriptors are
	// announced with no bytes for them.
	const Case cases[] = {
	    {"parameter count beyond the reply", Bytes().u16(60000).sep()},
	    {"slot count beyond the reply", Bytes().u16(0).sep().sep().u16(40000).sep()},
	    {"channel count beyond the reply",
	     Bytes().u16(0).sep().sep().u16(1).sep().u16(0).sep().u16(65535).sep().u16(0).sep().sep()},
	    {"index list beyond the reply",
	     Bytes().u16(0).sep().sep().u16(1).sep().u16(0).sep().u16(0).sep().u16(30000).sep()},
	    {"index outside the descriptor list", EncodeSysInfo({Numeric("VMon")}, {{0, {1}, {}}})},
	    {"index far outside the descriptor list", EncodeSysInfo({}, {{0, {}, {{65535}}}})},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_FALSE(DecodeSysInfo(c.data));
	}
}

// Each case is checked in both directions: raw to value on reading, and value to raw on writing.
struct ScaleCase {
	std::uint16_t divide_flag;
	std::uint16_t scale;
	std::uint32_t raw; // crate to caller: raw -> expected_value
	float expected_value;
	float value; // caller to crate: value -> expected_raw
	std::int32_t expected_raw;
};

ParamDesc Scaled(std::uint16_t divide_flag, std::uint16_t scale)
{
	ParamDesc desc;
	desc.divide_flag = divide_flag;
	desc.scale = scale;
	return desc;
}

TEST(Scaling, ConvertsBothWaysWithHalfAddedAndTruncation)
{
	// A divide flag of 1 divides raw by scale when reading and multiplies when writing; 0 does the
	// opposite. For 1234 with scale 10, reading gives 123.4. Writing 123.46 gives 1234.6 + 0.5 =
	// 1235.1, truncated to 1235. With the flag 0, raw is read as signed and -50 / 10 + 0.5 = -4.5
	// truncates toward zero to -4. Likewise -2.7 + 0.5 gives -2 and 2.5 + 0.5 gives 3.
	const ScaleCase cases[] = {
	    {1, 10, 1234, 123.4f, 123.46f, 1235},
	    {0, 10, static_cast<std::uint32_t>(-5), -50.0f, -50.0f, -4}, // -5 + 0.5 truncates to -4
	    {1, 1, 7, 7.0f, -2.7f, -2},
	    {1, 100, 150, 1.5f, 1.5f, 150},
	    {1, 1, 0x80000000u, 2147483648.0f, 0.4f, 0}, // unsigned when divided
	    {0, 1, 0x80000000u, -2147483648.0f, 2.5f, 3},
	};
	for (const ScaleCase &c : cases) {
		SCOPED_TRACE(testing::Message() << "divide " << c.divide_flag << " scale " << c.scale << " raw " << c.raw);
		const ParamDesc desc = Scaled(c.divide_flag, c.scale);
		EXPECT_FLOAT_EQ(RawToValue(desc, c.raw), c.expected_value);
		EXPECT_EQ(ValueToRaw(desc, c.value), c.expected_raw);
	}
}

TEST(Scaling, SaturatesWhatDoesNotFitInt32)
{
	constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
	constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
	const float inf = std::numeric_limits<float>::infinity();
	const float nan = std::numeric_limits<float>::quiet_NaN();
	// 3e9 × 1000 lies beyond int32, so it clamps to the largest value, and the negative case to
	// the smallest.
	EXPECT_EQ(ValueToRaw(Scaled(1, 1000), 3.0e9f), kMax);
	EXPECT_EQ(ValueToRaw(Scaled(1, 1000), -3.0e9f), kMin);
	EXPECT_EQ(ValueToRaw(Scaled(1, 1), inf), kMax);
	// NaN has no nearest integer and becomes 0.
	EXPECT_EQ(ValueToRaw(Scaled(1, 1), nan), 0);
	// 5 / 0 is +infinity and clamps to kMax. -5 / 0 clamps to kMin. 0 / 0 is NaN and becomes 0.
	EXPECT_EQ(ValueToRaw(Scaled(0, 0), 5.0f), kMax); // divided by a scale of 0
	EXPECT_EQ(ValueToRaw(Scaled(0, 0), -5.0f), kMin);
	EXPECT_EQ(ValueToRaw(Scaled(0, 0), 0.0f), 0);
	EXPECT_EQ(ValueToRaw(Scaled(1, 0), 5.0f), 0); // multiplied by 0, plus 0.5
	// Values just past either end of int32 clamp instead of wrapping.
	EXPECT_EQ(TruncateToInt32(2147483647.9), kMax);
	EXPECT_EQ(TruncateToInt32(-2147483648.9), kMin);
}

TEST(Scaling, DivideFlagWithScaleZeroDoesNotTrap)
{
	// Dividing by a scale of 0 gives infinity for 10 and NaN for 0 instead of a trap. With the
	// flag 0, 10 × 0 is 0.
	EXPECT_TRUE(std::isinf(RawToValue(Scaled(1, 0), 10)));
	EXPECT_TRUE(std::isnan(RawToValue(Scaled(1, 0), 0)));
	EXPECT_FLOAT_EQ(RawToValue(Scaled(0, 0), 10), 0.0f);
}

} // namespace
} // namespace mf4410::wire
