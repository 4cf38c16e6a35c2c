// The configuration cache that a login builds, read from the session layer
// of the test program itself (its own session table), against the emulator.
#include <gtest/gtest.h>

#include <cstring>

#include "crate_fixture.h"
#include "session/cache.h"
#include "session/login.h"
#include "session/session.h"
#include "wire/scaling.h"

namespace mf4410::session {
namespace {

using test::kPassword;
using test::kUser;

// Builds a writable numeric descriptor with a range of 0 to 40000. With divide 1 and scale 10, raw
// 1234 reads as 123.4.
cratesim::ParamDesc Numeric(std::string name, std::uint16_t divide, std::uint16_t scale)
{
	cratesim::ParamDesc desc;
	desc.name = std::move(name);
	desc.divide = divide;
	desc.scale = scale;
	desc.writable = true;
	desc.minimum = 0;
	desc.maximum = 40000;
	return desc;
}

// Slot 0: a board without channels or parameters.  Slot 2: one channel that
// carries "V0Set" twice (scale 10, then scale 2), and an on/off "Pw" whose
// state texts fill all 8 bytes.  Slots 1 and 3 are empty.
cratesim::Crate SmallCrate()
{
	// Four slots, filled only at 0 and 2. This lets the tests check both a null find_slot for an
	// empty slot and a board without channels.
	cratesim::Crate crate;
	crate.slots.resize(4);
	cratesim::Board bare;
	bare.model = "R0000";
	crate.slots[0] = bare;

	cratesim::Board board;
	board.model = "R9999";
	cratesim::Channel channel;
	channel.name = "ch0";
	channel.params.params.push_back({Numeric("V0Set", 1, 10), 1234});
	channel.params.params.push_back({Numeric("V0Set", 1, 2), 0});
	cratesim::ParamDesc power;
	power.name = "Pw";
	power.type = cratesim::ParamType::on_off;
	power.writable = true;
	power.on_text = "Switched";
	power.off_text = "Off";
	channel.params.params.push_back({power, 0});
	board.channels.push_back(channel);
	crate.slots[2] = board;
	return crate;
}

class CacheTest : public test::CrateTest
{
protected:
	explicit CacheTest(cratesim::Crate crate = SmallCrate()) : CrateTest(std::move(crate)) {}

	// The login builds the cache, so each test reads the cache that Login left in the session
	// table.
	void SetUp() override
	{
		CrateTest::SetUp();
		handle_ = Login("TCP/IP", address(), kUser, kPassword);
		// A negative handle means the login failed, and LogInOutMsg gives the reason.
		ASSERT_GE(handle_, 0) << LogInOutMsg();
		session_ = SessionFor(handle_);
		ASSERT_NE(session_, nullptr);
		ASSERT_NE(session_->cache, nullptr);
	}
	void TearDown() override
	{
		if (handle_ >= 0)
			Logout(handle_);
	}

	// This dereferences the cache pointer, so it is valid only after SetUp's asserts have passed.
	const wire::SysInfo &cache() const { return *session_->cache; }

	Mf4410Handle handle_ = -1;
	Session *session_ = nullptr;
};

class EmptyCrateCacheTest : public CacheTest
{
protected:
	EmptyCrateCacheTest()
	    : CacheTest([] {
		      cratesim::Crate empty;
		      // Four slots, none of them filled.
		      empty.slots.resize(4);
		      return empty;
	      }())
	{}
};

TEST_F(EmptyCrateCacheTest, HoldsNoParametersAndNoSlots)
{
	EXPECT_TRUE(cache().params.empty());
	for (std::uint16_t slot = 0; slot < 4; ++slot)
		EXPECT_EQ(cache().find_slot(slot), nullptr);
}

TEST_F(CacheTest, KeepsABoardWithoutChannels)
{
	const wire::SlotInfo *bare = cache().find_slot(0);
	ASSERT_NE(bare, nullptr);
	EXPECT_TRUE(bare->channels.empty());
	EXPECT_TRUE(bare->board_params.empty());
	EXPECT_EQ(cache().find_slot(1), nullptr);
}

TEST_F(CacheTest, FindsTheFirstOfTwoParametersOfOneName)
{
	const wire::SlotInfo *slot = cache().find_slot(2);
	ASSERT_NE(slot, nullptr);
	ASSERT_EQ(slot->channels.size(), 1u);
	// The channel carries two V0Set descriptors, and the lookup gives the first, with scale 10.
	// Raw 1234 then reads as 123.4, and 123.46 becomes 1235 because 1234.6 is rounded, not cut.
	const wire::ParamDesc *v0set = cache().find_param(slot->channels[0].params, "V0Set");
	ASSERT_NE(v0set, nullptr);
	EXPECT_EQ(v0set->scale, 10);
	EXPECT_EQ(v0set->divide_flag, 1);
	EXPECT_TRUE(v0set->writable);
	EXPECT_FLOAT_EQ(wire::RawToValue(*v0set, 1234), 123.4f);
	EXPECT_EQ(wire::ValueToRaw(*v0set, 123.46f), 1235);
}

TEST_F(CacheTest, KeepsEightByteStateTextsWhole)
{
	const wire::SlotInfo *slot = cache().find_slot(2);
	ASSERT_NE(slot, nullptr);
	const wire::ParamDesc *power = cache().find_param(slot->channels[0].params, "Pw");
	ASSERT_NE(power, nullptr);
	EXPECT_EQ(power->type, 1);
	// "Switched" fills all eight bytes with no NUL, so it is compared by length. "Off" fits
	// together with its NUL.
	EXPECT_EQ(std::string_view(power->on_state.data(), 8), "Switched");
	EXPECT_STREQ(power->off_state.data(), "Off");
}

TEST_F(CacheTest, FailedRefreshKeepsTheOldCache)
{
	// Each failed refresh below must leave this pointer and the parameter count unchanged.
	const wire::SysInfo *before = session_->cache.get();
	const std::size_t params_before = before->params.size();
	struct Case {
		const char *what;
		cratesim::Fault fault;
		Mf4410Status status;
	};
	// The crate refuses, sends descriptor indices past its descriptors, or announces more data
	// than it sends.
	const Case cases[] = {
	    {"crate status", cratesim::reply_with("GETSYSINFO", 5, "not now"), 5},
	    {"indices beyond the descriptors",
	     cratesim::reply_with("GETSYSINFO", 0, "ok",
	                          cratesim::Bytes{0, 0, ':', ':', 0, 1, ':', 0, 0, ':', 0, 0, ':', 0, 1, ':', 0, 9, ':'}),
	     MF4410_ERR_RECEIVE},
	    {"data cut short", cratesim::reply_with("GETSYSINFO", 0, "ok", cratesim::Bytes{0, 3, ':'}), MF4410_ERR_RECEIVE},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		crate_.add_fault(c.fault);
		EXPECT_EQ(RefreshCache(*session_), c.status);
		EXPECT_EQ(session_->cache.get(), before);
		EXPECT_EQ(session_->cache->params.size(), params_before);
	}
	// The session keeps the message of the last failure.
	EXPECT_STREQ(session_->message(), "Malformed reply from server");
	EXPECT_EQ(RefreshCache(*session_), 0) << session_->message(); // the session stays usable
}

TEST_F(CacheTest, RefreshSeesABoardInsertedMeanwhile)
{
	EXPECT_EQ(cache().find_slot(3), nullptr);
	crate_.insert_board(3, cratesim::make_board("R4810"));
	// A refresh picks up a board inserted after login.
	ASSERT_EQ(RefreshCache(*session_), 0) << session_->message();
	const wire::SlotInfo *slot = cache().find_slot(3);
	ASSERT_NE(slot, nullptr);
	EXPECT_FALSE(slot->channels.empty());
}

TEST_F(CacheTest, RefreshKeepsTheCacheForTheSameDataAndRebuildsItForOtherData)
{
	const wire::SysInfo *before = session_->cache.get();
	ASSERT_EQ(RefreshCache(*session_), 0) << session_->message();
	// Data identical to the cached data keep the same cache object.
	EXPECT_EQ(session_->cache.get(), before);

	// The same board with another scale: a reply of the same length whose
	// data differ in one descriptor.
	cratesim::Board rescaled = *SmallCrate().slots[2];
	// Only the scale changes, from 10 to 20, so the reply keeps its length. The refresh must
	// compare the content to notice the change and rebuild.
	rescaled.channels[0].params.params[0].desc.scale = 20;
	crate_.insert_board(2, rescaled);
	ASSERT_EQ(RefreshCache(*session_), 0) << session_->message();
	const wire::SlotInfo *slot = cache().find_slot(2);
	ASSERT_NE(slot, nullptr);
	const wire::ParamDesc *v0set = cache().find_param(slot->channels[0].params, "V0Set");
	ASSERT_NE(v0set, nullptr);
	EXPECT_EQ(v0set->scale, 20);
}

} // namespace
} // namespace mf4410::session
