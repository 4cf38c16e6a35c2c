// The windows' façade over the real control: the module registered in a
// registry of this test process, the control made by class id, an emulated
// crate on the operator's loopback range 127.0.6.0/24.
#include "forms/PowerSupply.h"

#include <automation/automation.h>
#include <cratesim/emulator.hpp>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

using voltaryx::forms::CrateMap;
using voltaryx::forms::PowerSupply;

namespace {

constexpr const char *kUser = "operator";
constexpr const char *kPassword = "voltaryx-test";
constexpr const char *kLoopbackRange = "127.0.6.0/24";

// Registers the module before the first test, in a registry of its own.
class ModuleEnvironment final : public testing::Environment
{
public:
	void SetUp() override
	{
		// mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable array;
		// dir points into it and is copied into directory_ before the array goes out of scope.
		char pattern[] = "/tmp/voltaryx-registry-XXXXXX";
		const char *dir = mkdtemp(pattern);
		ASSERT_NE(dir, nullptr);
		directory_ = dir;
		// The module writes its registration under XDG_CONFIG_HOME, so this must be set before
		// DllRegisterServer runs; the system directory below is a subdirectory that is never
		// created here.
		ASSERT_EQ(setenv("XDG_CONFIG_HOME", dir, 1), 0);
		ASSERT_EQ(setenv("XDG_CONFIG_DIRS", (directory_ + "/system").c_str(), 1), 0); // no system registry
		// RTLD_NOW resolves every symbol at load time, so a module with an unresolved symbol fails
		// here with dlerror() instead of in the middle of a test; the handle is not closed.
		void *module = dlopen(TENVOLT_MODULE_PATH, RTLD_NOW);
		ASSERT_NE(module, nullptr) << dlerror();
		auto registration = reinterpret_cast<automation::DllRegisterServerFn>(dlsym(module, "DllRegisterServer"));
		ASSERT_NE(registration, nullptr);
		ASSERT_EQ(registration(), automation::S_OK) << automation::last_error_text();
	}

	void TearDown() override
	{
		std::error_code ignored;
		// The error_code overload keeps TearDown from throwing; a directory that cannot be removed
		// is left behind silently.
		std::filesystem::remove_all(directory_, ignored);
	}

private:
	std::string directory_;
};

// GoogleTest takes ownership of the environment, and calling this at namespace scope registers it
// before main runs, so the module is registered before any test's SetUp.
const auto *const environment = testing::AddGlobalTestEnvironment(new ModuleEnvironment);

class PowerSupplyTest : public testing::Test
{
protected:
	void SetUp() override
	{
		// Each test gets a fresh emulator, so a channel name or V0Set written by one test is not
		// seen by the next; the address it picked inside the range is read back through
		// crate->address().
		crate =
		    std::make_unique<cratesim::Emulator>(cratesim::builtin_crate(), cratesim::Credentials{kUser, kPassword});
		crate->start_in_range(kLoopbackRange);
		h = PowerSupply::create();
		ASSERT_TRUE(h);
	}

	void TearDown() override
	{
		// The unconnected table below shows that Disconnect raises E_FAIL without a connection, so
		// tests that never call connect() end up in this catch.
		try {
			h.Disconnect();
		} catch (const automation::Error &) {
			// not connected: nothing to undo
		}
	}

	void connect() { h.Connect(kUser, kPassword, 0, QString::fromStdString(crate->address())); }

	std::unique_ptr<cratesim::Emulator> crate;
	PowerSupply h;
};

TEST_F(PowerSupplyTest, FailedCallsRaiseAutomationErrors)
{
	EXPECT_THROW(h.Connect(kUser, "wrong", 0, QString::fromStdString(crate->address())), automation::Error);
	CrateMap map;
	// -1 is a sentinel: if GetCrateMap wrote into map before throwing, the check at the end would
	// see a changed slot count.
	map.NrOfSlots = -1;
	try {
		map = h.GetCrateMap({.NrOfSlots = true});
		FAIL() << "a control that is not connected read a crate map";
	} catch (const automation::Error &error) {
		EXPECT_EQ(error.hr(), automation::E_FAIL);
	}
	EXPECT_EQ(map.NrOfSlots, -1); // untouched
}

// What a failed call throws names the call and its arguments in words, with
// what the status means; never a dispatch id, never the password.
std::string failureOf(const std::function<void()> &call)
{
	// The text of the first automation::Error is returned and any other exception leaves the test;
	// a call that succeeds yields "no failure", which no expected message matches.
	try {
		call();
	} catch (const automation::Error &failure) {
		return failure.what();
	}
	return "no failure";
}

TEST_F(PowerSupplyTest, FailuresNameTheCallAndItsArguments)
{
	// Every message is the call in words, then a colon, the meaning of the status, and the status
	// name in brackets.
	const std::string failed = ": the control reported a failure (E_FAIL)";
	// Before connect() every call fails with E_FAIL. The rows fix the wording: a channel is named
	// only when one is passed, setters add "set to" and the value, and text values are quoted. For
	// example, setParameterValue(0, "V0Set", 3, 1500.25) must give "ParameterValue of V0Set, slot
	// 0, channel 3, set to 1500.25" followed by the suffix.
	const std::pair<std::function<void()>, std::string> unconnected[] = {
	    {[&] { h.ParameterValue<float>(2, "VMon", 0); }, "ParameterValue of VMon, slot 2, channel 0"},
	    {[&] { h.ParameterValue<float>(2, "Temp"); }, "ParameterValue of Temp, slot 2"},
	    {[&] { h.setParameterValue(0, "V0Set", 3, 1500.25); },
	     "ParameterValue of V0Set, slot 0, channel 3, set to 1500.25"},
	    {[&] { h.setParameterValue(0, "Pw", 3, std::int16_t{1}); },
	     "ParameterValue of Pw, slot 0, channel 3, set to 1"},
	    {[&] { h.ParameterProperty<QString>(0, "V0Set", "Unit", 3); },
	     "ParameterProperty Unit of V0Set, slot 0, channel 3"},
	    {[&] { h.ChannelName(1, 13); }, "ChannelName of slot 1, channel 13"},
	    {[&] { h.setChannelName(0, 3, "beam pipe"); }, "ChannelName of slot 0, channel 3, set to \"beam pipe\""},
	    {[&] { h.ParametersNames(4); }, "ParametersNames of slot 4"},
	    {[&] { h.SystemPropertyValue<QString>("ModelName"); }, "SystemPropertyValue of ModelName"},
	    {[&] { h.GetCrateMap({.NrOfSlots = true}); }, "GetCrateMap"},
	    {[&] { h.Disconnect(); }, "Disconnect"},
	};
	for (const auto &[call, words] : unconnected)
		EXPECT_EQ(failureOf(call), words + failed);
	// The message names the user and the address but not the password that was passed.
	EXPECT_EQ(failureOf([&] { h.Connect(kUser, "wrong", 0, QString::fromStdString(crate->address())); }),
	          "Connect as operator to " + crate->address() + failed);

	connect();
	// The conversion of an answer and a refused argument, each in its words.
	try {
		h.SystemPropertyValue<std::int32_t>("ModelName");
		ADD_FAILURE() << "a text was read as a number";
	} catch (const automation::Error &failure) {
		EXPECT_EQ(failure.hr(), automation::DISP_E_TYPEMISMATCH);
		EXPECT_STREQ(failure.what(),
		             "SystemPropertyValue of ModelName: the answer is not of the kind asked for (DISP_E_TYPEMISMATCH)");
	}
	EXPECT_EQ(failureOf([&] { h.ParameterProperty<QString>(0, "V0Set", "NoSuchProperty", 3); }),
	          "ParameterProperty NoSuchProperty of V0Set, slot 0, channel 3: the control refused an argument "
	          "(E_INVALIDARG)");
}

TEST_F(PowerSupplyTest, CrateMapFillsOnlyTheListsAskedFor)
{
	connect();
	// The slot layout checked below comes from cratesim::builtin_crate(); an empty slot reports an
	// empty model name, as slot 3 does.
	const CrateMap map = h.GetCrateMap({.NrOfSlots = true, .NrOfChArray = true, .ModelArray = true});
	const std::int16_t slot_count = map.NrOfSlots;
	const std::vector<std::int16_t> &channels = map.NrOfChArray;
	const QStringList &models = map.ModelArray;
	const QStringList &descriptions = map.DescriptionArray;
	ASSERT_GE(slot_count, 8);
	ASSERT_EQ(models.size(), slot_count);
	// The cast is needed because size() is unsigned while the slot count is a 16-bit signed
	// number.
	ASSERT_EQ(static_cast<int>(channels.size()), slot_count);
	EXPECT_EQ(models[1], "R4311");
	EXPECT_EQ(channels[1], 14);
	EXPECT_EQ(models[3], "");
	EXPECT_EQ(models[7], "R2044");

	// This second call asks only for models, and NrOfChArray comes back empty, so an answer does
	// not carry lists over from an earlier call.
	const CrateMap again = h.GetCrateMap({.ModelArray = true});
	EXPECT_EQ(again.ModelArray, models);
	EXPECT_TRUE(descriptions.isEmpty()); // not asked for
	EXPECT_TRUE(again.NrOfChArray.empty());
}

TEST_F(PowerSupplyTest, ReadsAndWritesParametersNamesAndSystemProperties)
{
	connect();
	EXPECT_EQ(h.SystemPropertyValue<std::int32_t>("FrontPanIn"), 0x41);
	EXPECT_FALSE(h.SystemPropertyValue<QString>("ModelName").isEmpty());

	// With a channel, the names are that channel's parameters; without one, as on the next line,
	// they are the board's parameters.
	const QStringList names = h.ParametersNames(0, 3);
	EXPECT_TRUE(names.contains("V0Set"));
	EXPECT_TRUE(h.ParametersNames(0).contains("Temp")); // a board parameter without a channel
	EXPECT_EQ(h.ParameterProperty<std::int32_t>(0, "V0Set", "Type", 3), 0);
	EXPECT_GT(h.ParameterProperty<float>(0, "Temp", "Maxval"), h.ParameterProperty<float>(0, "Temp", "Minval"));

	h.setParameterValue(0, "V0Set", 3, 1234.0);
	// Any readback from 1233.0 to 1235.0 passes.
	EXPECT_NEAR(h.ParameterValue<double>(0, "V0Set", 3), 1234.0, 1.0);
	// Pw is written as a 16-bit integer and read back as a 32-bit one; the two widths must agree
	// on the value 1.
	h.setParameterValue(0, "Pw", 3, std::int16_t{1});
	EXPECT_EQ(h.ParameterValue<std::int32_t>(0, "Pw", 3), 1);

	h.setChannelName(0, 3, "beam pipe");
	EXPECT_EQ(h.ChannelName(0, 3), "beam pipe");
	EXPECT_THROW(h.ParameterValue<float>(0, "NoSuchParam", 3), automation::Error);
	// A text where a number is wanted is refused, not read as 0.
	EXPECT_THROW(h.SystemPropertyValue<std::int32_t>("ModelName"), automation::Error);
	EXPECT_EQ(h.ParameterProperty<QString>(0, "V0Set", "Unit", 3), "V");
}

} // namespace
