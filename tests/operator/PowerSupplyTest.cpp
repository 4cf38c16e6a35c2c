// The windows' façade over the real control: the module registered in a
// registry of this test process, the control made by class id, an emulated
// crate on the operator's loopback range 127.0.6.0/24.
#include "main/PowerSupply.h"

#include <automation/automation.h>
#include <cratesim/emulator.hpp>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>

using voltaryx::PowerSupply;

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
		char pattern[] = "/tmp/voltaryx-registry-XXXXXX";
		const char *dir = mkdtemp(pattern);
		ASSERT_NE(dir, nullptr);
		directory_ = dir;
		ASSERT_EQ(setenv("XDG_CONFIG_HOME", dir, 1), 0);
		void *module = dlopen(TENVOLT_MODULE_PATH, RTLD_NOW);
		ASSERT_NE(module, nullptr) << dlerror();
		auto registration = reinterpret_cast<automation::DllRegisterServerFn>(dlsym(module, "DllRegisterServer"));
		ASSERT_NE(registration, nullptr);
		ASSERT_EQ(registration(), automation::S_OK) << automation::last_error_text();
	}

	void TearDown() override
	{
		std::error_code ignored;
		std::filesystem::remove_all(directory_, ignored);
	}

private:
	std::string directory_;
};

const auto *const environment = testing::AddGlobalTestEnvironment(new ModuleEnvironment);

class PowerSupplyTest : public testing::Test
{
protected:
	void SetUp() override
	{
		crate =
		    std::make_unique<cratesim::Emulator>(cratesim::builtin_crate(), cratesim::Credentials{kUser, kPassword});
		crate->start_in_range(kLoopbackRange);
		h = PowerSupply::create();
		ASSERT_TRUE(h);
	}

	void TearDown() override
	{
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
	std::int16_t slot_count = -1;
	try {
		h.GetCrateMap(&slot_count);
		FAIL() << "a control that is not connected read a crate map";
	} catch (const automation::Error &error) {
		EXPECT_EQ(error.hr(), automation::E_FAIL);
	}
	EXPECT_EQ(slot_count, -1); // untouched
}

TEST_F(PowerSupplyTest, CrateMapFillsOnlyTheListsAskedFor)
{
	connect();
	std::int16_t slot_count = 0;
	std::vector<std::int16_t> channels;
	QStringList models;
	QStringList descriptions{"kept"};
	h.GetCrateMap(&slot_count, &channels, &models);
	ASSERT_GE(slot_count, 8);
	ASSERT_EQ(models.size(), slot_count);
	ASSERT_EQ(static_cast<int>(channels.size()), slot_count);
	EXPECT_EQ(models[1], "R4311");
	EXPECT_EQ(channels[1], 14);
	EXPECT_EQ(models[3], "");
	EXPECT_EQ(models[7], "R2044");

	QStringList again;
	h.GetCrateMap(nullptr, nullptr, &again, nullptr, nullptr, nullptr);
	EXPECT_EQ(again, models);
	EXPECT_EQ(descriptions, QStringList{"kept"});
}

TEST_F(PowerSupplyTest, ReadsAndWritesParametersNamesAndSystemProperties)
{
	connect();
	EXPECT_EQ(h.SystemPropertyValue("FrontPanIn").toInt(), 0x41);
	EXPECT_FALSE(h.SystemPropertyValue("ModelName").toString().isEmpty());

	const QStringList names = h.ParametersNames(0, 3);
	EXPECT_TRUE(names.contains("V0Set"));
	EXPECT_TRUE(h.ParametersNames(0).contains("Temp")); // a board parameter without a channel
	EXPECT_EQ(h.ParameterProperty(0, "V0Set", "Type", 3).toInt(), 0);
	EXPECT_TRUE(h.ParameterProperty(0, "Temp", "Maxval").canConvert<double>());

	h.setParameterValue(0, "V0Set", 3, 1234.0);
	EXPECT_NEAR(h.ParameterValue(0, "V0Set", 3).toDouble(), 1234.0, 1.0);
	h.setParameterValue(0, "Pw", 3, std::int16_t{1});
	EXPECT_EQ(h.ParameterValue(0, "Pw", 3).toInt(), 1);

	h.setChannelName(0, 3, "beam pipe");
	EXPECT_EQ(h.ChannelName(0, 3), "beam pipe");
	EXPECT_THROW(h.ParameterValue(0, "NoSuchParam", 3), automation::Error);
}

} // namespace
