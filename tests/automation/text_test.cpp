/*
 * Tests the text, GUID and status helpers. Bstr and the Sys* functions convert between 8-bit
 * Latin-1 strings and 16-bit BSTRs, GUIDs format and parse only in the braced form, and HRESULTs
 * format as names or as hex.
 */
#include <gtest/gtest.h>

#include <string>

#include "automation/automation.h"

using namespace automation;

TEST(AutomationText, EveryLatin1ByteSurvivesTheRoundTrip)
{
	std::string all;
	// All 256 byte values, NUL included, go in, so the round trip covers every Latin-1 character.
	for (int c = 0; c < 256; ++c)
		all.push_back(static_cast<char>(c));
	const Bstr b(all);
	ASSERT_EQ(b.length(), 256u);
	EXPECT_EQ(b.get()[0xB0], u'\u00B0'); // the degree sign
	// A terminating zero follows the 256 counted characters.
	EXPECT_EQ(b.get()[256], u'\0');
	EXPECT_EQ(b.latin1(), all);
	// SysStringByteLen counts bytes, two per UTF-16 unit: 256 × 2 = 512.
	EXPECT_EQ(SysStringByteLen(b.get()), 512u);
}

TEST(AutomationText, CharactersWithoutAn8BitFormBecomeQuestionMarks)
{
	const struct {
		std::u16string in;
		std::string out;
	} cases[] = {
	    {u"C\u00B0", "C\xB0"},
	    {u"\u2126 5", "? 5"},
	    {u"a\U0001F600b", "a?b"}, // a surrogate pair is one character
	    {u"\xD800x", "?x"},       // a lone surrogate too
	    {u"", ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.out);
		EXPECT_EQ(Bstr(std::u16string_view(c.in)).latin1(), c.out);
	}
}

TEST(AutomationText, NullIsTheEmptyTextAndEmbeddedNulsCount)
{
	EXPECT_EQ(SysStringLen(nullptr), 0u);
	EXPECT_EQ(latin1_from_bstr(nullptr), "");
	EXPECT_EQ(SysAllocString(nullptr), nullptr);
	// The length is given explicitly, so the embedded NUL is kept and counted.
	BSTR b = SysAllocStringLen(u"a\0b", 3);
	EXPECT_EQ(SysStringLen(b), 3u);
	EXPECT_EQ(latin1_from_bstr(b), std::string("a\0b", 3));
	EXPECT_TRUE(SysReAllocString(&b, u"xyz1"));
	EXPECT_EQ(latin1_from_bstr(b), "xyz1");
	SysFreeString(b);
	SysFreeString(nullptr);
}

TEST(AutomationGuid, FormatsUpperCaseAndParsesBack)
{
	constexpr GUID g = make_guid("{4d77e5d3-5896-11d4-be09-0050da3660d5}");
	EXPECT_EQ(to_string(g), "{4D77E5D3-5896-11D4-BE09-0050DA3660D5}");
	EXPECT_EQ(g.Data1, 0x4D77E5D3u);
	EXPECT_EQ(g.Data4[7], 0xD5);
	OLECHAR text[39];
	// A braced GUID is 38 characters, so a buffer of 39 units with the terminator fits exactly and
	// a buffer of 38 does not.
	ASSERT_EQ(StringFromGUID2(g, text, 39), 39);
	EXPECT_EQ(StringFromGUID2(g, text, 38), 0);
	CLSID back;
	ASSERT_EQ(CLSIDFromString(text, &back), S_OK);
	EXPECT_EQ(back, g);
}

TEST(AutomationGuid, RejectsEveryOtherShape)
{
	// Each string breaks the shape once: no braces, a short last group, a trailing blank, a wrong
	// separator, a non-hex digit, a misplaced dash, or empty.
	for (const char *bad : {"4D77E5D3-5896-11D4-BE09-0050DA3660D5", "{4D77E5D3-5896-11D4-BE09-0050DA3660D}",
	                        "{4D77E5D3-5896-11D4-BE09-0050DA3660D5 }", "{4D77E5D3-5896-11D4-BE09+0050DA3660D5}",
	                        "{4D77E5D3-5896-11D4-BE09-0050DA3660G5}", "{4D77E5D35896-11D4-BE09-0050DA3660D5-}", ""}) {
		SCOPED_TRACE(bad);
		EXPECT_FALSE(parse_guid(bad));
		CLSID c;
		EXPECT_EQ(CLSIDFromString(utf16_from_latin1(bad).c_str(), &c), CO_E_CLASSSTRING);
	}
}

TEST(AutomationStatus, TextNamesKnownCodesAndShowsOthersInHex)
{
	EXPECT_EQ(hresult_text(DISP_E_PARAMNOTFOUND), "DISP_E_PARAMNOTFOUND (parameter not found)");
	EXPECT_EQ(hresult_text(make_hresult(0x80001234)), "0x80001234");
	EXPECT_TRUE(FAILED(E_FAIL));
	EXPECT_TRUE(SUCCEEDED(S_FALSE));
}
