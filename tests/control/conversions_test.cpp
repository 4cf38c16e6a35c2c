// Value rules of the control that need no crate: names, texts and the
// number conversions whose ends must not be undefined behaviour.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "conversions.h"
#include "identity.h"
#include "registry_script.h"

namespace {

using namespace tenvolt;

// The number is right-aligned in a five-character field after "system ", so 0 and 32767 both give
// twelve characters. system_name_at maps a second to such a name, and its length stays twelve for
// 1234567 too.
TEST(SystemName, IsTwelveCharactersAtBothEndsOfTheRange)
{
	EXPECT_EQ(system_name_for(0), "system     0");
	EXPECT_EQ(system_name_for(32767), "system 32767");
	EXPECT_EQ(system_name_at(1234567).size(), 12u);
}

// Two calls with the same second must agree, so the name may draw on nothing but its argument,
// such as a clock or a counter.
TEST(SystemName, DependsOnlyOnTheSecond)
{
	EXPECT_EQ(system_name_at(1700000000), system_name_at(1700000000));
}

TEST(UnitName, DegreeSignIsTheLatin1Byte)
{
	// The degree sign is the single byte 0xB0 after "C". The string compare checks the whole text,
	// so two bytes and no more.
	EXPECT_EQ(unit_name(4), "C\xB0");
	EXPECT_EQ(unit_name(8), "s");
	// Codes outside the table, both ends of the 16-bit range among them, give an empty text rather
	// than a failure.
	for (std::int16_t code : {0, 9, -1, 32767, -32768}) {
		SCOPED_TRACE(code);
		EXPECT_EQ(unit_name(code), "");
	}
}

TEST(FirmwareRelease, MinorHasTwoDigitsAndBytesAreUnsigned)
{
	// The minor part is zero-padded to two digits, so 5 reads "05". 200 prints whole and 255 stays
	// 255, so neither byte is read as signed.
	EXPECT_EQ(firmware_release_text(1, 5), "1.05");
	EXPECT_EQ(firmware_release_text(0, 0), "0.00");
	EXPECT_EQ(firmware_release_text(255, 200), "255.200");
}

TEST(ParameterPropertyName, MatchesExactlyTheEightNames)
{
	// Only the exact spelling matches. A lower-case first letter, a trailing space, an empty text
	// or another word is refused.
	for (const char *name : {"Minval", "Maxval", "Unit", "Exp", "Onstate", "Offstate", "Type", "Mode"})
		EXPECT_TRUE(parse_parameter_property(name).has_value()) << name;
	for (const char *name : {"Sign", "unit", "", "Mode ", "NULL"})
		EXPECT_FALSE(parse_parameter_property(name).has_value()) << '"' << name << '"';
}

TEST(ParameterPropertyName, AnAutomationTextMatchesAsItsEightBitFormAndGivesTheLibrarysName)
{
	// The eight names as UTF-16 must parse. The library's text for each parsed name must equal the
	// input narrowed back character by character.
	for (std::u16string_view name :
	     {u"Minval", u"Maxval", u"Unit", u"Exp", u"Onstate", u"Offstate", u"Type", u"Mode"}) {
		const std::optional<ParameterPropertyName> property = parse_parameter_property(name);
		ASSERT_TRUE(property.has_value());
		EXPECT_EQ(std::string_view(parameter_property_text(*property)), std::string(name.begin(), name.end()));
	}
	// A character beyond 8 bits is no letter of a name, nor is an embedded NUL its end.
	const std::u16string_view refused[] = {u"Sign",      u"unit",       u"",           u"Mode ",
	                                       u"Mod\u0165", u"\u0155Unit", {u"Exp\0x", 5}};
	for (std::u16string_view name : refused)
		EXPECT_FALSE(parse_parameter_property(name).has_value());
}

TEST(NumberConversion, DoubleToSingleRoundsToNearestAndOverflowsToInfinity)
{
	// The result must be the nearest float, the same as the literal 1500.7f. Values beyond float
	// range give infinities of the same sign, and NaN stays NaN.
	EXPECT_EQ(round_to_single(1500.7), 1500.7f);
	EXPECT_EQ(round_to_single(1e300), std::numeric_limits<float>::infinity());
	EXPECT_EQ(round_to_single(-1e300), -std::numeric_limits<float>::infinity());
	EXPECT_TRUE(std::isnan(round_to_single(std::nan(""))));
}

TEST(NumberConversion, TruncationTowardsZeroSaturatesAtTheInt32Ends)
{
	struct Case {
		double value;
		std::int32_t expected;
	};
	// 2147483647.9 truncates to the maximum itself. 3e9 and both infinities clamp to the ends
	// instead of converting out of range.
	const Case cases[] = {
	    {1.9, 1},
	    {-1.9, -1},
	    {2147483647.9, 2147483647},
	    {3e9, 2147483647},
	    {-3e9, -2147483647 - 1},
	    {std::numeric_limits<double>::infinity(), 2147483647},
	    {-std::numeric_limits<double>::infinity(), -2147483647 - 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.value);
		EXPECT_EQ(truncate_to_int32(c.value), c.expected);
	}
	// NaN has no integer form, so the result is empty rather than a clamped end.
	EXPECT_FALSE(truncate_to_int32(std::nan("")).has_value());
}

TEST(NumberConversion, FloatingChannelKeepsTheLow16BitsOfTheTruncatedValue)
{
	struct Case {
		double value;
		std::uint16_t expected;
	};
	// -1.0 truncates to -1, whose low 16 bits are 65535, and -0.5 truncates to 0. 65537.2 gives
	// 65537, which keeps 1. 1e20 is a multiple of 65536, so it keeps 0. 4294967298 keeps 2, so
	// values beyond 32 bits are not saturated first.
	const Case cases[] = {
	    {3.0, 3}, {3.99, 3}, {-1.0, 65535}, {-0.5, 0}, {65537.2, 1}, {1e20, 0x0000}, {4294967298.0, 2},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.value);
		EXPECT_EQ(channel_from_floating(c.value), c.expected);
	}
	// Neither NaN nor negative infinity has a truncated value, so neither gives a channel.
	EXPECT_FALSE(channel_from_floating(std::nan("")).has_value());
	EXPECT_FALSE(channel_from_floating(-std::numeric_limits<double>::infinity()).has_value());
}

TEST(SystemPropertyKind, CodeFourIsAnIntegerNotABoolean)
{
	ASSERT_TRUE(system_property_kind(4).has_value());
	// Code 4 maps to the integer property type with a 16-bit value. Code 6 is the boolean one, and
	// 7 and -1 have no kind.
	EXPECT_EQ(system_property_kind(4)->property_type, hvInteger);
	EXPECT_EQ(system_property_kind(4)->kind, SystemValueKind::Int16);
	EXPECT_EQ(system_property_kind(6)->property_type, hvBoolean);
	EXPECT_FALSE(system_property_kind(7).has_value());
	EXPECT_FALSE(system_property_kind(-1).has_value());
}

TEST(NameLists, SplitInTheLibraryOrder)
{
	// The count says how many NUL-ended names to take. The last name's NUL is the one the string
	// literal adds.
	const char block[] = "Kill\0ClearAlarm\0EnMsg";
	EXPECT_EQ(split_name_block(block, 3), (std::vector<std::string>{"Kill", "ClearAlarm", "EnMsg"}));
	// A null block with a count of zero gives no names and is not read.
	EXPECT_TRUE(split_name_block(nullptr, 0).empty());

	// Cells are 10 bytes; a 9-character name fills its cell up to the NUL.
	const char cells[] = "V0Set\0\0\0\0\0Temperatu\0\0\0\0\0\0\0\0\0\0";
	// "V0Set" and five NULs fill the first cell, and "Temperatu" and its NUL fill the second. The
	// third cell starts with NUL, which ends the list.
	EXPECT_EQ(split_param_name_list(cells), (std::vector<std::string>{"V0Set", "Temperatu"}));
	// A first cell that begins with NUL gives an empty list.
	EXPECT_TRUE(split_param_name_list("\0\0\0\0\0\0\0\0\0").empty());
}

TEST(RegistryScript, ReadsKeysValuesAndFlags)
{
	std::string error;
	auto keys = parse_registry_script(
	    "HKCR { NoRemove CLSID { ForceRemove {AB} = s 'It''s' { val Model = s 'Apartment' 'Empty' } } }", error);
	ASSERT_TRUE(keys.has_value()) << error;
	ASSERT_EQ(keys->size(), 1u);
	const ScriptKey &clsid = keys->front();
	EXPECT_TRUE(clsid.no_remove);
	ASSERT_EQ(clsid.subkeys.size(), 1u);
	const ScriptKey &cls = clsid.subkeys.front();
	EXPECT_EQ(cls.name, "{AB}");
	EXPECT_TRUE(cls.force_remove);
	EXPECT_EQ(cls.default_value, "It's");
	ASSERT_EQ(cls.values.size(), 1u);
	EXPECT_EQ(cls.values.front().name, "Model");
	EXPECT_EQ(cls.values.front().text, "Apartment");
	ASSERT_EQ(cls.subkeys.size(), 1u);
	EXPECT_EQ(cls.subkeys.front().name, "Empty");
	EXPECT_FALSE(cls.subkeys.front().default_value.has_value());
}

TEST(RegistryScript, RefusesMalformedText)
{
	// Each text must be refused with a message. The cases are empty input, the HKLM root, an
	// unclosed quote, an unclosed brace, the unknown value kind d, text after the last brace, and
	// a val with no name.
	for (const char *text : {"", "HKLM { }", "HKCR { Key = s 'open }", "HKCR { Key { }", "HKCR { Key = d '1' }",
	                         "HKCR { } trailing", "HKCR { val = s 'x' }"}) {
		SCOPED_TRACE(text);
		std::string error;
		EXPECT_FALSE(parse_registry_script(text, error).has_value());
		EXPECT_FALSE(error.empty());
	}
}

TEST(RegistryScript, ModuleScriptParses)
{
	std::string error;
	// The module's own registration script must pass the same parser.
	EXPECT_TRUE(parse_registry_script(hvpowersupply_registry_script(), error).has_value()) << error;
}

} // namespace
