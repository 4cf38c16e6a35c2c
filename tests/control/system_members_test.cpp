// System property and command members against an emulated crate.
#include "module_fixture.h"

namespace tenvolt_test {
namespace {

using namespace automation;

// Every test in this group starts with the control already connected to the emulated crate.
class SystemMembers : public CrateTest
{
protected:
	void SetUp() override
	{
		// The base class is set up before `connect`, which runs against the crate and client the
		// base provides.
		CrateTest::SetUp();
		connect();
	}
};

TEST_F(SystemMembers, TypesAndModesFromTheLibraryTable)
{
	struct Case {
		const char *name;
		LONG type;
		LONG mode;
	};
	// The mode codes match writability in the write test below: GenSignCfg and SymbolicName have
	// mode 2 and take writes, while ModelName has mode 0 and refuses them.
	const Case cases[] = {
	    {"ClkFreq", 2, 0}, // type code 4 is an integer, not a boolean
	    {"ModelName", 0, 0}, {"FrontPanIn", 2, 0}, {"GenSignCfg", 2, 2}, {"SymbolicName", 0, 2},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(to_long(h_.get(id::SystemPropertyType, {c.name})), c.type);
		EXPECT_EQ(to_long(h_.get(id::SystemPropertyMode, {c.name})), c.mode);
	}
	// Property names are matched case-sensitively ("modelname" fails), and a command name such as
	// "Kill" is not a property, so both lookups give E_FAIL.
	for (const char *name : {"NoSuchProperty", "Kill", "modelname"}) {
		SCOPED_TRACE(name);
		// hr_of turns the error raised by the call into the HRESULT compared here.
		EXPECT_EQ(hr_of([&] { h_.get(id::SystemPropertyMode, {name}); }), E_FAIL);
		EXPECT_EQ(hr_of([&] { h_.get(id::SystemPropertyType, {name}); }), E_FAIL);
	}
}

// Integer properties come back as VT_I2 and text properties as VT_BSTR. For example, FrontPanIn
// reads 0x41, the 65 the crate holds.
TEST_F(SystemMembers, ValuesComeInTheKindOfTheirType)
{
	const Variant front_panel = h_.get(id::SystemPropertyValue, {"FrontPanIn"});
	ASSERT_EQ(front_panel.vt(), VT_I2);
	EXPECT_EQ(to_short(front_panel), 0x41);
	const Variant release = h_.get(id::SystemPropertyValue, {"SwRelease"});
	ASSERT_EQ(release.vt(), VT_BSTR);
	EXPECT_EQ(to_string(release), "2.05");
	const Variant clock = h_.get(id::SystemPropertyValue, {"ClkFreq"});
	ASSERT_EQ(clock.vt(), VT_I2);
	EXPECT_EQ(to_short(clock), 40);
	EXPECT_EQ(hr_of([&] { h_.get(id::SystemPropertyValue, {"Kill"}); }), E_FAIL);
}

// A read-only or unknown property is refused with E_FAIL, whatever the kind of the value. A
// writable one given any kind but its own is refused with E_INVALIDARG: integers accept only
// VT_I2, not VT_I4 or VT_R8. No refusal sends a request to the crate.
TEST_F(SystemMembers, WritesNeedWritablePropertiesAndExactKinds)
{
	struct Case {
		const char *what;
		const char *name;
		Variant value;
		HRESULT expected;
	};
	const Case cases[] = {
	    {"read-only text", "ModelName", Variant("Other"), E_FAIL},
	    {"read-only, value not a text", "ModelName", Variant(LONG{1}), E_FAIL},
	    {"text property given VT_I4", "SymbolicName", Variant(LONG{1}), E_INVALIDARG},
	    {"integer property given VT_I4", "GenSignCfg", Variant(LONG{3}), E_INVALIDARG},
	    {"integer property given VT_R8", "GenSignCfg", Variant(3.0), E_INVALIDARG},
	    {"unknown name", "NoSuchProperty", Variant(SHORT{1}), E_FAIL},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// Requests are cleared for each case, so the empty check that follows covers only that
		// case's put.
		crate_->clear_requests();
		EXPECT_EQ(hr_of([&] { h_.put(id::SystemPropertyValue, {c.name}, c.value); }), c.expected);
		EXPECT_TRUE(crate_->requests().empty());
	}

	// The text contains byte 0xB0. It reaches the crate and reads back unchanged as 8-bit text.
	h_.put(id::SystemPropertyValue, {"SymbolicName"}, "Crate \xB0 B");
	EXPECT_EQ(crate_->crate().mainframe.symbolic_name, "Crate \xB0 B");
	EXPECT_EQ(to_string(h_.get(id::SystemPropertyValue, {"SymbolicName"})), "Crate \xB0 B");
	// A SHORT makes a VT_I2 variant, the only kind accepted for an integer property.
	h_.put(id::SystemPropertyValue, {"GenSignCfg"}, SHORT{3});
	EXPECT_EQ(crate_->crate().mainframe.general_signal_config, 3);
	EXPECT_EQ(to_short(h_.get(id::SystemPropertyValue, {"GenSignCfg"})), 3);
}

TEST_F(SystemMembers, NameListsSeparatePropertiesFromCommands)
{
	// The six commands are returned in this order.
	const std::vector<std::string> commands = to_strings(h_.get(id::Commands));
	EXPECT_EQ(commands, (std::vector<std::string>{"Kill", "ClearAlarm", "EnMsg", "DisMsg", "Format", "RS232CmdOff"}));
	const std::vector<std::string> properties = to_strings(h_.get(id::SystemProperties));
	// The 18 properties run from Sessions to SymbolicName and exclude every command name.
	ASSERT_EQ(properties.size(), 18u);
	EXPECT_EQ(properties.front(), "Sessions");
	EXPECT_EQ(properties.back(), "SymbolicName");
	EXPECT_EQ(std::count(properties.begin(), properties.end(), "Kill"), 0);
	EXPECT_EQ(std::count(properties.begin(), properties.end(), "ClearAlarm"), 0);
	// Called again, both give the same names.
	EXPECT_EQ(to_strings(h_.get(id::Commands)), commands);
	EXPECT_EQ(to_strings(h_.get(id::SystemProperties)), properties);
}

TEST_F(SystemMembers, ExecuteRunsCommandsOnly)
{
	// The single Kill command shows up at the crate as one KILL_1 and one KILL_2 request.
	h_.call(id::Execute, {"Kill"});
	EXPECT_EQ(requests_of("KILL_1").size(), 1u);
	EXPECT_EQ(requests_of("KILL_2").size(), 1u);
	EXPECT_EQ(hr_of([&] { h_.call(id::Execute, {"ModelName"}); }), E_FAIL);
	// Format is among the names Commands lists, yet Execute refuses it with E_FAIL.
	EXPECT_EQ(hr_of([&] { h_.call(id::Execute, {"Format"}); }), E_FAIL);
}

} // namespace
} // namespace tenvolt_test
