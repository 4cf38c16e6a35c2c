/*
 * Tests the variant, safe array, result reader and memory stream helpers. Table-driven
 * VariantChangeType cases check the result's kind and value, or that a failure leaves the output
 * empty. Further tests cover reading through references, deep copies, unknown kinds, array bounds
 * and ownership, the to_* readers that throw Error carrying the failing code, and MemoryStream's
 * read and write position.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "automation/automation.h"

using namespace automation;

namespace {

// One VariantChangeType case. number is compared for numeric and boolean targets, and text, when
// non-null, for VT_BSTR.
struct Conversion {
	const char *name;
	Variant from;
	VARTYPE to;
	HRESULT hr;
	double number;    // expected numeric value (for numeric targets)
	const char *text; // expected text (for VT_BSTR)
};

// Reads the payload of the kinds the table targets. Booleans give their stored value, so true is
// -1, and other kinds give NaN, which no expected number matches.
double number_of(const VARIANT &v)
{
	switch (v.vt) {
	case VT_I2: return v.iVal;
	case VT_I4: return v.lVal;
	case VT_R4: return v.fltVal;
	case VT_R8: return v.dblVal;
	case VT_BOOL: return v.boolVal;
	default: return std::nan("");
	}
}

} // namespace

TEST(AutomationVariant, ChangeTypeFollowsTheAutomationRules)
{
	// Integer targets round halves to even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Range is
	// checked after rounding, so 32767.5 becomes 32768 and overflows I2. Text that underflows a
	// double becomes 0, while text that overflows is refused. TRUE converts to a boolean but not
	// to an integer.
	const Conversion cases[] = {
	    {"I4 fits I2", LONG{-32768}, VT_I2, S_OK, -32768, nullptr},
	    {"I4 overflows I2", LONG{40000}, VT_I2, DISP_E_OVERFLOW, 0, nullptr},
	    {"R8 half rounds to even", 2.5, VT_I2, S_OK, 2, nullptr},
	    {"R8 half rounds up to even", 3.5, VT_I2, S_OK, 4, nullptr},
	    {"negative half", -2.5, VT_I4, S_OK, -2, nullptr},
	    {"R8 past I2 after rounding", 32767.5, VT_I2, DISP_E_OVERFLOW, 0, nullptr},
	    {"NaN to integer", std::nan(""), VT_I4, DISP_E_OVERFLOW, 0, nullptr},
	    {"R8 overflows R4", 1e40, VT_R4, DISP_E_OVERFLOW, 0, nullptr},
	    {"text with blanks", " 12 ", VT_I2, S_OK, 12, nullptr},
	    {"text with fraction", "1500.75", VT_R4, S_OK, 1500.75, nullptr},
	    {"text with exponent", "-1e3", VT_I4, S_OK, -1000, nullptr},
	    {"text too big for I2", "99999", VT_I2, DISP_E_OVERFLOW, 0, nullptr},
	    {"text not a number", "12V", VT_I2, DISP_E_TYPEMISMATCH, 0, nullptr},
	    {"empty text", "", VT_R8, DISP_E_TYPEMISMATCH, 0, nullptr},
	    {"text too small for R8", "-1e-400", VT_R8, S_OK, 0, nullptr},
	    {"text too big for R8", "-1e400", VT_R8, DISP_E_OVERFLOW, 0, nullptr},
	    {"text true", "TRUE", VT_BOOL, S_OK, -1, nullptr},
	    {"text true is no integer", "True", VT_I2, DISP_E_TYPEMISMATCH, 0, nullptr},
	    {"bool to I2", true, VT_I2, S_OK, -1, nullptr},
	    {"number to bool", 0.25, VT_BOOL, S_OK, -1, nullptr},
	    {"empty to I4", Variant(), VT_I4, S_OK, 0, nullptr},
	    {"error to I4", Variant::missing(), VT_I4, DISP_E_TYPEMISMATCH, 0, nullptr},
	    {"I2 to text", SHORT{-12}, VT_BSTR, S_OK, 0, "-12"},
	    {"R4 to text", 1500.7f, VT_BSTR, S_OK, 0, "1500.7"},
	    {"R8 to text", 0.1, VT_BSTR, S_OK, 0, "0.1"},
	    {"bool to text", true, VT_BSTR, S_OK, 0, "-1"},
	    {"text to text", "C\xB0", VT_BSTR, S_OK, 0, "C\xB0"},
	};
	for (const Conversion &c : cases) {
		SCOPED_TRACE(c.name);
		Variant out;
		// ASSERT ends the loop at the first wrong code, since the checks after it would read a
		// meaningless result.
		ASSERT_EQ(VariantChangeType(out.get(), &c.from.ref(), 0, c.to), c.hr);
		if (FAILED(c.hr)) {
			// A failed conversion must leave the destination VT_EMPTY.
			EXPECT_EQ(out.vt(), VT_EMPTY);
			continue;
		}
		EXPECT_EQ(out.vt(), c.to);
		if (c.text)
			EXPECT_EQ(latin1_from_bstr(out.ref().bstrVal), c.text);
		else
			EXPECT_DOUBLE_EQ(number_of(out.ref()), c.number);
	}
}

TEST(AutomationVariant, ChangeTypeReadsThroughReferencesAndMayWorkInPlace)
{
	SHORT cell = 41;
	VARIANT ref;
	VariantInit(&ref);
	ref.vt = VT_BYREF | VT_I2;
	ref.piVal = &cell;
	Variant out;
	// The source is a by-reference I2, and the conversion reads the SHORT it points to.
	ASSERT_EQ(VariantChangeType(out.get(), &ref, 0, VT_I4), S_OK);
	EXPECT_EQ(out.ref().lVal, 41);

	Variant text("12");
	// change_type converts in place, turning the text 12 into the short 12.
	ASSERT_EQ(text.change_type(VT_I2), S_OK);
	EXPECT_EQ(text.vt(), VT_I2);
	EXPECT_EQ(text.ref().iVal, 12);
	Variant bad("x");
	EXPECT_EQ(bad.change_type(VT_I2), DISP_E_TYPEMISMATCH);
	EXPECT_EQ(bad.vt(), VT_BSTR); // unchanged on failure
}

TEST(AutomationVariant, CopiesAreIndependentAndClearReleasesEverything)
{
	SafeArray names(VT_BSTR, 0, 2);
	LONG i = 1;
	ASSERT_EQ(SafeArrayPutElement(names.get(), &i, Bstr("Temp").get()), S_OK);
	VARIANT array;
	VariantInit(&array);
	array.vt = VT_ARRAY | VT_BSTR;
	array.parray = names.detach();
	// attach takes over the array and empties the raw VARIANT, so the array has a single owner.
	Variant original = Variant::attach(array);
	EXPECT_EQ(array.vt, VT_EMPTY);

	Variant copy = original;
	// Copying a variant duplicates the safe array, so the copy has its own pointer.
	ASSERT_NE(copy.ref().parray, original.ref().parray);
	// Replacing the original drops its array, yet the copy's element must still read Temp.
	original = Variant("other");
	BSTR element = nullptr;
	ASSERT_EQ(SafeArrayGetElement(copy.ref().parray, &i, &element), S_OK);
	EXPECT_EQ(latin1_from_bstr(element), "Temp");
	// SafeArrayGetElement hands back its own copy of the text, which the caller frees.
	SysFreeString(element);

	VARIANT raw;
	VariantInit(&raw);
	ASSERT_EQ(VariantCopy(&raw, &copy.ref()), S_OK);
	ASSERT_EQ(VariantCopy(&raw, &original.ref()), S_OK); // the array copy is released first
	EXPECT_EQ(VariantClear(&raw), S_OK);
	EXPECT_EQ(raw.vt, VT_EMPTY);
}

TEST(AutomationVariant, UnknownKindsAreRefused)
{
	VARIANT v;
	VariantInit(&v);
	// A vt that the library does not know must be refused alike by clear, copy and change-type.
	v.vt = 0x0FFF;
	EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
	Variant out;
	EXPECT_EQ(VariantCopy(out.get(), &v), DISP_E_BADVARTYPE);
	const Variant two(SHORT{2});
	// A by-reference kind is not accepted as a conversion target.
	EXPECT_EQ(VariantChangeType(out.get(), &two.ref(), 0, VT_BYREF | VT_I2), DISP_E_BADVARTYPE);
}

TEST(AutomationSafeArray, BoundsAndElementsOfATextArray)
{
	// The constructor takes a lower bound and an element count, so (1, 3) gives indexes 1, 2 and
	// 3.
	SafeArray a(VT_BSTR, 1, 3);
	ASSERT_TRUE(a);
	LONG lower = 0, upper = 0;
	ASSERT_EQ(SafeArrayGetLBound(a.get(), 1, &lower), S_OK);
	ASSERT_EQ(SafeArrayGetUBound(a.get(), 1, &upper), S_OK);
	EXPECT_EQ(lower, 1);
	EXPECT_EQ(upper, 3);
	EXPECT_EQ(SafeArrayGetDim(a.get()), 1u);
	// The array has only one dimension, so asking for dimension 2 gives DISP_E_BADINDEX.
	EXPECT_EQ(SafeArrayGetLBound(a.get(), 2, &lower), DISP_E_BADINDEX);

	for (LONG i : {1, 3})
		ASSERT_EQ(SafeArrayPutElement(a.get(), &i, Bstr("x" + std::to_string(i)).get()), S_OK);
	LONG i = 3;
	ASSERT_EQ(SafeArrayPutElement(a.get(), &i, Bstr("again").get()), S_OK); // replaces, frees the old text
	BSTR out = nullptr;
	ASSERT_EQ(SafeArrayGetElement(a.get(), &i, &out), S_OK);
	EXPECT_EQ(latin1_from_bstr(out), "again");
	SysFreeString(out);
	i = 2;
	ASSERT_EQ(SafeArrayGetElement(a.get(), &i, &out), S_OK);
	EXPECT_EQ(out, nullptr); // elements start as null texts
	// Indexes 0 and 4 lie one step outside each end of the bounds.
	for (LONG outside : {0, 4}) {
		SCOPED_TRACE(outside);
		EXPECT_EQ(SafeArrayGetElement(a.get(), &outside, &out), DISP_E_BADINDEX);
		EXPECT_EQ(SafeArrayPutElement(a.get(), &outside, Bstr("y").get()), DISP_E_BADINDEX);
	}
}

TEST(AutomationSafeArray, IntegerArraysEmptyArraysAndLimits)
{
	SafeArray shorts(VT_I2, 0, 2);
	LONG i = 1;
	SHORT value = -5;
	ASSERT_EQ(SafeArrayPutElement(shorts.get(), &i, &value), S_OK);
	SHORT back = 0;
	ASSERT_EQ(SafeArrayGetElement(shorts.get(), &i, &back), S_OK);
	EXPECT_EQ(back, -5);

	SafeArray empty(VT_I2, 0, 0);
	LONG upper = 0;
	ASSERT_EQ(SafeArrayGetUBound(empty.get(), 1, &upper), S_OK);
	// With zero elements the upper bound is one below the lower bound: 0 - 1 = -1.
	EXPECT_EQ(upper, -1);

	// A lower bound of LONG max with two elements would put the upper bound past LONG max. A lower
	// bound of LONG min with zero elements would need an upper bound below LONG min.
	EXPECT_EQ(SafeArrayCreateVector(VT_I2, std::numeric_limits<LONG>::max(), 2), nullptr);
	EXPECT_EQ(SafeArrayCreateVector(VT_I2, std::numeric_limits<LONG>::min(), 0), nullptr);
	// One element at LONG max ends exactly at LONG max, which is allowed.
	SafeArray last(VT_I2, std::numeric_limits<LONG>::max(), 1);
	ASSERT_TRUE(last);
	ASSERT_EQ(SafeArrayGetUBound(last.get(), 1, &upper), S_OK);
	EXPECT_EQ(upper, std::numeric_limits<LONG>::max());
	// VT_EMPTY is refused as an element kind.
	EXPECT_EQ(SafeArrayCreateVector(VT_EMPTY, 0, 1), nullptr);
	const SAFEARRAYBOUND two[2] = {{1, 0}, {1, 0}};
	// Arrays with more than one dimension are refused as well.
	EXPECT_EQ(SafeArrayCreate(VT_I2, 2, two), nullptr);

	void *data = nullptr;
	ASSERT_EQ(SafeArrayAccessData(shorts.get(), &data), S_OK);
	// An array locked by data access cannot be destroyed. It is unlocked again so the wrapper can
	// destroy it at scope end.
	EXPECT_EQ(SafeArrayDestroy(shorts.get()), DISP_E_ARRAYISLOCKED);
	ASSERT_EQ(SafeArrayUnaccessData(shorts.get()), S_OK);
}

TEST(AutomationClient, ConvertsArrayResultsAndRefusesOtherKinds)
{
	// Lower bound 5 and two elements give indexes 5 and 6, holding -500 and -600; to_shorts
	// returns them from position 0.
	SafeArray shorts(VT_I2, 5, 2);
	for (LONG i : {5, 6}) {
		SHORT v = static_cast<SHORT>(i * -100);
		ASSERT_EQ(SafeArrayPutElement(shorts.get(), &i, &v), S_OK);
	}
	VARIANT raw;
	VariantInit(&raw);
	raw.vt = VT_ARRAY | VT_I2;
	raw.parray = shorts.detach();
	const Variant numbers = Variant::attach(raw);
	EXPECT_EQ(to_shorts(numbers), (std::vector<SHORT>{-500, -600}));

	SafeArray mixed(VT_VARIANT, 0, 2);
	LONG i = 0;
	Variant first("A");
	ASSERT_EQ(SafeArrayPutElement(mixed.get(), &i, first.get()), S_OK);
	i = 1;
	Variant second(LONG{12});
	ASSERT_EQ(SafeArrayPutElement(mixed.get(), &i, second.get()), S_OK);
	raw.vt = VT_ARRAY | VT_VARIANT;
	raw.parray = mixed.detach();
	const Variant variants = Variant::attach(raw);
	// to_strings converts each variant element to text, so the LONG 12 becomes 12.
	EXPECT_EQ(to_strings(variants), (std::vector<std::string>{"A", "12"}));

	// to_shorts throws DISP_E_TYPEMISMATCH for an array whose element A is no number, and for each
	// single, non-array value.
	for (const Variant *wrong : std::initializer_list<const Variant *>{&variants, &first, &second}) {
		try {
			to_shorts(*wrong); // "A" is no number; single values are no arrays
			FAIL() << "no error";
		} catch (const Error &e) {
			EXPECT_EQ(e.hr(), DISP_E_TYPEMISMATCH);
		}
	}
	try {
		// 70000 is past SHORT's maximum of 32767, so to_short throws DISP_E_OVERFLOW.
		to_short(Variant(LONG{70000}));
		FAIL() << "no error";
	} catch (const Error &e) {
		EXPECT_EQ(e.hr(), DISP_E_OVERFLOW);
	}
}

TEST(AutomationClient, ResultReadersTakeTheirOwnKindAsItIsAndConvertTheOthers)
{
	EXPECT_EQ(to_short(Variant(SHORT{-7})), -7);
	EXPECT_EQ(to_short(Variant(LONG{300})), 300);
	EXPECT_EQ(to_long(Variant(LONG{-70000})), -70000);
	EXPECT_EQ(to_long(Variant(DOUBLE{2.5})), 2); // halves to even
	EXPECT_EQ(to_float(Variant(FLOAT{1.5f})), 1.5f);
	EXPECT_TRUE(std::isnan(to_float(Variant(std::numeric_limits<float>::quiet_NaN()))));
	EXPECT_EQ(to_float(Variant(DOUBLE{2.25})), 2.25f);
	EXPECT_EQ(to_double(Variant(SHORT{3})), 3.0);
	EXPECT_TRUE(to_bool(Variant(true)));
	// The text True converts to a boolean, though the table above shows it does not convert to an
	// integer.
	EXPECT_TRUE(to_bool(Variant("True")));
	EXPECT_EQ(to_string(Variant("C\xB0")), "C\xB0");
	EXPECT_EQ(to_string(Variant(SHORT{12})), "12");
	// An empty variant reads as empty text.
	EXPECT_EQ(to_string(Variant()), "");
	// A reference is read through to what it refers to.
	SHORT target = 5;
	VARIANT reference;
	VariantInit(&reference);
	reference.vt = VT_BYREF | VT_I2;
	reference.piVal = &target;
	EXPECT_EQ(to_short(Variant(reference)), 5);
	EXPECT_EQ(to_string(Variant(reference)), "5");
	try {
		to_double(Variant("x"));
		FAIL() << "no error";
	} catch (const Error &e) {
		EXPECT_EQ(e.hr(), DISP_E_TYPEMISMATCH);
	}
}

TEST(AutomationStream, ReadsShortAtTheEndAndWritesExtend)
{
	// The stream starts holding bytes 1, 2 and 3, with its position at the start.
	ComPtr<MemoryStream> s = MemoryStream::create({1, 2, 3});
	BYTE buffer[4] = {};
	ULONG n = 0;
	EXPECT_EQ(s->Read(buffer, 2, &n), S_OK);
	EXPECT_EQ(n, 2u);
	// Asking for 4 bytes when 1 is left returns S_FALSE with n = 1, the short read that marks the
	// end.
	EXPECT_EQ(s->Read(buffer, 4, &n), S_FALSE);
	EXPECT_EQ(n, 1u);
	EXPECT_EQ(buffer[0], 3);
	const BYTE more[2] = {9, 8};
	// A write at position 3, the end, appends, giving five bytes.
	EXPECT_EQ(s->Write(more, 2, &n), S_OK);
	EXPECT_EQ(s->bytes(), (std::vector<BYTE>{1, 2, 3, 9, 8}));
	s->rewind();
	// After rewind, the write overwrites byte 0 in place without changing the length, and a null
	// count pointer is accepted.
	EXPECT_EQ(s->Write(more, 1, nullptr), S_OK);
	EXPECT_EQ(s->bytes(), (std::vector<BYTE>{9, 2, 3, 9, 8}));
}
