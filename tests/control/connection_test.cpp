// Connect and Disconnect against an emulated crate.
#include <chrono>
#include <ctime>
#include <thread>

#include "module_fixture.h"
#include "process_resources.h"

namespace tenvolt_test {
namespace {

using namespace automation;

class Connection : public CrateTest
{
protected:
	std::size_t logins() const { return requests_of("LOGIN").size(); }
};

TEST_F(Connection, ConnectConnectDisconnectConnect)
{
	connect();
	EXPECT_EQ(hr_of([&] { connect(); }), E_FAIL);
	EXPECT_EQ(logins(), 1u) << "the wrapper refuses the name before logging in";
	// The first connection is intact.
	EXPECT_EQ(to_string(h_.get(id::SystemPropertyValue, {"ModelName"})), "Mf4410");
	h_.call(id::Disconnect);
	EXPECT_EQ(hr_of([&] { h_.call(id::Disconnect); }), E_FAIL);
	connect();
	EXPECT_EQ(logins(), 2u);
}

TEST_F(Connection, OperatorProgramCallStoresTypeAndAddress)
{
	h_.put(id::Address, "127.0.0.200");
	h_.call(id::Connect, {kUser, kPassword, LONG{0}, address()});
	EXPECT_EQ(to_long(h_.get(id::ConnectionType)), 0);
	EXPECT_EQ(to_string(h_.get(id::Address)), address());
	EXPECT_EQ(logins(), 1u);
}

TEST_F(Connection, LeftOutParametersKeepTheStoredTypeAndAddress)
{
	const std::vector<std::pair<const char *, Variant>> absent = {
	    {"VT_ERROR DISP_E_PARAMNOTFOUND", Variant::missing()},
	    {"VT_ERROR with another code", error_variant(E_FAIL)},
	    {"VT_I4 holding the DISP_E_PARAMNOTFOUND pattern", i4_variant(-2147352572)},
	};
	for (const auto &[what, marker] : absent) {
		SCOPED_TRACE(what);
		h_.call(id::Connect, {kUser, kPassword, marker, marker});
		EXPECT_EQ(to_long(h_.get(id::ConnectionType)), 0);
		EXPECT_EQ(to_string(h_.get(id::Address)), address());
		h_.call(id::Disconnect);
	}
	EXPECT_EQ(logins(), absent.size());
}

TEST_F(Connection, RefusedArgumentsConnectNothing)
{
	struct Case {
		const char *what;
		Variant type;
		Variant address;
		LONG stored_type_after;
	};
	const Case cases[] = {
	    {"type 3", Variant(LONG{3}), Variant::missing(), 0},
	    {"type as text", Variant("0"), Variant::missing(), 0},
	    {"type as float", Variant(FLOAT{0}), Variant::missing(), 0},
	    {"integer address for TCP/IP", Variant(LONG{0}), Variant(LONG{5}), 0},
	    // The valid type stays stored although the address is refused.
	    {"text address for KORBUS", Variant(SHORT{2}), Variant("127.0.0.1"), 2},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		h_.put(id::ConnectionType, LONG{0});
		h_.put(id::Address, address());
		EXPECT_EQ(hr_of([&] { h_.call(id::Connect, {kUser, kPassword, c.type, c.address}); }), E_INVALIDARG);
		EXPECT_EQ(to_long(h_.get(id::ConnectionType)), c.stored_type_after);
		EXPECT_EQ(to_string(h_.get(id::Address)), address());
	}
	EXPECT_EQ(logins(), 0u);
}

TEST_F(Connection, OnlyTcpIpConnects)
{
	EXPECT_EQ(hr_of([&] { h_.call(id::Connect, {kUser, kPassword, LONG{1}, address()}); }), E_FAIL);
	EXPECT_EQ(to_long(h_.get(id::ConnectionType)), 1);
	EXPECT_EQ(hr_of([&] { h_.call(id::Connect, {kUser, kPassword, LONG{2}, LONG{7}}); }), E_FAIL);
	EXPECT_EQ(to_long(h_.get(id::ConnectionType)), 2);
	EXPECT_EQ(logins(), 0u);
}

// ConnectionType put does not test the stored address, so a pair that
// Address put would refuse can be stored; Connect refuses it.
TEST_F(Connection, StoredAddressOfTheOtherFamilyIsRefused)
{
	h_.put(id::ConnectionType, LONG{2});
	h_.put(id::Address, LONG{7});
	h_.put(id::ConnectionType, LONG{0});
	EXPECT_EQ(hr_of([&] { connect(); }), E_INVALIDARG);

	h_.put(id::Address, address());
	h_.put(id::ConnectionType, LONG{2});
	EXPECT_EQ(hr_of([&] { connect(); }), E_INVALIDARG);
	EXPECT_EQ(logins(), 0u);
}

TEST_F(Connection, WrongPasswordFails)
{
	EXPECT_EQ(hr_of([&] { h_.call(id::Connect, {kUser, "wrong"}); }), E_FAIL);
	EXPECT_EQ(hr_of([&] { h_.call(id::Disconnect); }), E_FAIL);
}

TEST_F(Connection, AddressCopyReleasedByTheCallerDoesNotChangeTheStoredOne)
{
	{
		Variant copy = h_.get(id::Address);
		ASSERT_EQ(copy.vt(), VT_BSTR);
	}
	connect();
	EXPECT_EQ(logins(), 1u);
}

// Two controls made in the same second share their system name: the second
// cannot connect until the first disconnects.
TEST_F(Connection, ControlsOfOneSecondShareTheirName)
{
	DispatchClient second;
	// Bounded: a second boundary between the two constructions is retried.
	for (int attempt = 0; attempt < 3 && !second; ++attempt) {
		const std::time_t before = std::time(nullptr);
		h_ = new_control();
		DispatchClient candidate = new_control();
		if (std::time(nullptr) == before)
			second = candidate;
	}
	ASSERT_TRUE(second) << "three second boundaries in a row";
	h_.put(id::Address, address());
	second.put(id::Address, address());
	connect();
	EXPECT_EQ(hr_of([&] { second.call(id::Connect, {kUser, kPassword}); }), E_FAIL);
	h_.call(id::Disconnect);
	second.call(id::Connect, {kUser, kPassword});
	second.call(id::Disconnect);
}

// The way out of a lost link that the operator program offers: Disconnect,
// then Connect again; as often as the network drops, without holding one
// more socket or one more configuration cache each time.
TEST_F(Connection, DisconnectAndConnectAfterLostLinksHoldNothingMore)
{
	constexpr int kCycles = 20;
	const auto lose_link_and_reconnect = [&] {
		// The crate closes the link at the next request, whatever it is.
		crate_->add_fault(cratesim::fault_on("", cratesim::FaultAction::close_before_reply));
		EXPECT_EQ(hr_of([&] { h_.get(id::SystemPropertyValue, {"ModelName"}); }), E_FAIL);
		EXPECT_EQ(hr_of([&] { h_.call(id::Disconnect); }), S_OK);
		EXPECT_EQ(hr_of([&] { connect(); }), S_OK);
		crate_->clear_requests(); // the crate's own record of them
	};
	const int sockets = test_support::OpenClientSockets();
	connect();
	const test_support::Growth kept =
	    test_support::GrowthOver(kCycles, test_support::RunningThreads(), lose_link_and_reconnect);
	EXPECT_TRUE(kept.settled);
	EXPECT_EQ(kept.sockets, 0);
	EXPECT_LT(kept.heap_bytes / kCycles, 1024) << kept.heap_bytes << " bytes more after " << kCycles << " cycles";

	EXPECT_EQ(to_string(h_.get(id::SystemPropertyValue, {"ModelName"})), "Mf4410");
	h_.call(id::Disconnect);
	EXPECT_EQ(test_support::OpenClientSockets(), sockets);
}

} // namespace
} // namespace tenvolt_test
