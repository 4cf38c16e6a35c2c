/*
 * Checks formatNumber and parseNumber against tables of cases. Each render case gives a value, a
 * format and the exact text the field should show. Each parse case gives typed text, a format and
 * the value read, or none when the text must be refused. A round-trip test renders every value in
 * every format and parses the result back. nameOf and nameOfFormat turn each case's inputs into a
 * gtest case name, which must be unique, non-empty and made only of letters, digits and
 * underscores.
 */
#include "widgets/NumberFormat.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

using voltaryx::widgets::formatNumber;
using voltaryx::widgets::parseNumber;

namespace {

// Case names say the input in plain ASCII letters, digits and underscores,
// so that ctest -R takes them: a number in its shortest exact form ("1p234",
// "minus2500", "5eminus15"), a typed text character by character ("1p5_kV"),
// a format by its parts (" k\"V\"" is "blank_k_quoted_V").
std::string nameOf(std::string_view text)
{
	// The loop would leave an empty name, and a case name must not be empty, so empty text gets a
	// fixed word.
	if (text.empty())
		return "empty";
	std::string name;
	// An index loop rather than range-for, so the micro branch can step over the second byte of
	// its two-byte sequence: "3 µA" becomes "3_microA" and "1,5" becomes "1comma5".
	for (std::size_t i = 0; i < text.size(); ++i) {
		const char c = text[i];
		// The cast to unsigned char keeps bytes above 0x7F, such as the first byte of a UTF-8
		// sequence, from reaching isalnum as negative values, which the C library does not accept.
		if (std::isalnum(static_cast<unsigned char>(c)))
			name += c;
		else if (c == ' ')
			name += '_';
		else if (c == '.')
			name += 'p';
		else if (c == '-')
			name += "minus";
		else if (c == ',')
			name += "comma";
		else if (c == '/')
			name += "_per_";
		else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xB5') // the micro sign in UTF-8
			name += "micro", ++i;
		else
			name += 'x';
	}
	return name;
}

// The shortest text that reads back as `value` ("1.2340000867843628", not "1.234").
std::string exactly(double value)
{
	// std::to_chars with no format or precision writes the shortest text that reads back as the
	// same double. 32 bytes cover the longest such text, 24 characters as in
	// "-2.2250738585072014e-308".
	char digits[32];
	const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
	return std::string(digits, static_cast<std::size_t>(end - digits));
}

// NaN and the infinities get fixed words. Every finite value goes through its exact text, so
// 1500.0 gives "1500", -2500.0 gives "minus2500" and 5e-15 gives "5eminus15".
std::string nameOf(double value)
{
	if (std::isnan(value))
		return "NaN";
	if (std::isinf(value))
		return value < 0 ? "minusInf" : "Inf";
	return nameOf(exactly(value));
}

// Walks the format piece by piece after "in": a quoted run adds "_quoted_" and its text's name, a
// blank adds "_blank", a point adds "_point", and any other character adds "_" and its name. So ".
// \"V/s\"" gives "in_point_blank_quoted_V_per_s".
std::string nameOfFormat(std::string_view format)
{
	if (format.empty())
		return "in_the_default";
	std::string name = "in";
	while (!format.empty()) {
		const char c = format.front();
		if (c == '"') {
			// The search starts after the opening quote so that the quote does not close itself.
			const auto close = format.find('"', 1);
			const bool closed = close != std::string_view::npos;
			// An unclosed quote takes everything after it, so " \"V" is named
			// "in_blank_unclosed_V", apart from the closed " \"V\"".
			name += (closed ? "_quoted_" : "_unclosed_") + nameOf(format.substr(1, closed ? close - 1 : format.npos));
			// Drops the run together with its closing quote, or drops the rest of the format when
			// there is no closing quote, so the loop always ends.
			format.remove_prefix(closed ? close + 1 : format.size());
			continue;
		}
		name += c == ' ' ? "_blank" : c == '.' ? "_point" : "_" + nameOf(format.substr(0, 1));
		format.remove_prefix(1);
	}
	return name;
}

// Pointers to string literals let the cases be written as brace lists; text is the exact string
// the field should show.
struct RenderCase {
	double value;
	const char *format;
	const char *text;
};

// gtest finds this through argument-dependent lookup. The value prints in its exact form, so a
// float-derived case such as 1.2340000867843628 is not shown as 1.234.
void PrintTo(const RenderCase &c, std::ostream *out)
{
	*out << exactly(c.value) << " as '" << c.format << "'";
}

class FormatRendering : public testing::TestWithParam<RenderCase>
{};

TEST_P(FormatRendering, RendersAsTheFieldShowsIt)
{
	const RenderCase &c = GetParam();
	// The format goes in as UTF-8 and the result comes back as std::string, so the comparison is
	// byte for byte against the expected text.
	EXPECT_EQ(formatNumber(c.value, QString::fromUtf8(c.format)).toStdString(), c.text);
}

// The float-product case is the double nearest 1234 × 0.001 in single precision and must still
// read "1.234 V". 999.9996 rounds up into the next prefix as "1 kV", and 5e-15 falls to the
// smallest prefix as "0.005 pA".
INSTANTIATE_TEST_SUITE_P(WindowFormats, FormatRendering,
                         testing::Values(
                             // monitored values: base units, automatic prefix
                             RenderCase{1500.0, " k\"V\"", "1.5 kV"}, RenderCase{1.234, " k\"V\"", "1.234 V"},
                             RenderCase{static_cast<double>(1234.0f * 0.001f), " k\"V\"", "1.234 V"},
                             RenderCase{0.00012, " k\"A\"", "120 uA"}, RenderCase{-2500.0, " k\"V\"", "-2.5 kV"},
                             RenderCase{0.0, " k\"A\"", "0 A"}, RenderCase{999.9996, " k\"V\"", "1 kV"},
                             RenderCase{5e-15, " k\"A\"", "0.005 pA"},
                             // the Y-axis format text of a plot, without the blank
                             RenderCase{0.25, "k\"V\"", "250mV"},
                             // ramps and trips
                             RenderCase{50.0, ". \"V/s\"", "50 V/s"}, RenderCase{12.3456, ". \"V/s\"", "12.346 V/s"},
                             RenderCase{1234567.0, ". \"V/s\"", "1234567 V/s"}, RenderCase{10.0, " \"s\"", "10 s"},
                             RenderCase{2.0, "\"V\"", "2V"},
                             // set values after a refresh: the prefix is literal, the number unscaled
                             RenderCase{1.5, " \"kV\"", "1.5 kV"}, RenderCase{150.0, " \"uA\"", "150 uA"},
                             RenderCase{3000.0, " \"V\"", "3000 V"},
                             // the default number display
                             RenderCase{1.5, "", "1.5"}, RenderCase{-0.0, "", "0"},
                             RenderCase{1234567.0, "", "1.23457e+06"},
                             RenderCase{std::numeric_limits<double>::quiet_NaN(), " k\"V\"", "NaN V"},
                             RenderCase{std::numeric_limits<double>::infinity(), "", "Inf"},
                             // an unclosed quote runs to the end
                             RenderCase{1.0, " \"V", "1 V"}),
                         [](const testing::TestParamInfo<RenderCase> &info) {
	                         // Gives names such as "1500_in_blank_k_quoted_V". Value and format
	                         // together must differ between cases, since gtest refuses two cases
	                         // with one name.
	                         return nameOf(info.param.value) + '_' + nameOfFormat(info.param.format);
                         });

// An empty value means the text must be refused.
struct ParseCase {
	const char *text;
	const char *format;
	std::optional<double> value;
};

void PrintTo(const ParseCase &c, std::ostream *out)
{
	*out << "'" << c.text << "' in '" << c.format << "'";
}

class FormatParsing : public testing::TestWithParam<ParseCase>
{};

TEST_P(FormatParsing, ReadsWhatTheOperatorTyped)
{
	const ParseCase &c = GetParam();
	// Both the text and the format go in as UTF-8, which carries the micro sign of "3 µA".
	const std::optional<double> read = parseNumber(QString::fromUtf8(c.text), QString::fromUtf8(c.format));
	// The presence check comes first and stops the case, so *c.value is read only when both sides
	// hold a number.
	ASSERT_EQ(read.has_value(), c.value.has_value());
	if (read) {
		// EXPECT_DOUBLE_EQ allows a few units in the last place, so a scaled result such as 2 ×
		// 0.001 from "2 m" need not be bit-exact.
		EXPECT_DOUBLE_EQ(*read, *c.value);
	}
}

// "1.5 kV" reads as 1500 in the prefixed format but as 1.5 where "kV" is quoted, since there the
// prefix is literal text and the number is unscaled. A unit or prefix that the format does not
// allow is refused.
INSTANTIATE_TEST_SUITE_P(
    TypedInput, FormatParsing,
    testing::Values(ParseCase{"1.5 kV", " k\"V\"", 1500.0}, ParseCase{"1.5k", " k\"V\"", 1500.0},
                    ParseCase{"1500 V", " k\"V\"", 1500.0}, ParseCase{"2 m", " k\"V\"", 0.002},
                    ParseCase{"3 µA", " k\"A\"", 3e-6}, ParseCase{"1.5 kA", " k\"V\"", std::nullopt},
                    ParseCase{"1.5 kV", " \"kV\"", 1.5}, ParseCase{"1.5", " \"kV\"", 1.5},
                    ParseCase{"1.5 V", " \"kV\"", std::nullopt}, ParseCase{"1.5k", "", std::nullopt},
                    ParseCase{"50 V/s", ". \"V/s\"", 50.0}, ParseCase{" -2e3 ", "", -2000.0}, ParseCase{".5", "", 0.5},
                    ParseCase{"", " k\"V\"", std::nullopt}, ParseCase{"V", " k\"V\"", std::nullopt},
                    ParseCase{"abc", "", std::nullopt}, ParseCase{"1,5", "", std::nullopt}),
    [](const testing::TestParamInfo<ParseCase> &info) {
	    // Gives names such as "typed_1p5_kV_in_blank_k_quoted_V". The prefix keeps these names
	    // apart from the render suite's.
	    return "typed_" + nameOf(info.param.text) + '_' + nameOfFormat(info.param.format);
    });

TEST(NumberFormat, RenderedTextReadsBack)
{
	const char *formats[] = {" k\"V\"", " k\"A\"", ". \"V/s\"", " \"s\"", "\"V\"", "", " \"kV\"", " \"uA\""};
	const double values[] = {0.0, 1.0, -3.5, 0.0125, 2000.0, 1.5e-7, 123.456};
	// The loops make 56 pairs in one test, so the trace names the format and value of any pair
	// that fails.
	for (const char *format : formats) {
		for (const double value : values) {
			SCOPED_TRACE(std::string(format) + " " + std::to_string(value));
			const QString text = formatNumber(value, format);
			const std::optional<double> back = parseNumber(text, format);
			ASSERT_TRUE(back.has_value()) << text.toStdString();
			// A format with a point rounds to three decimals (12.3456 renders as "12.346"), so it
			// may lose up to half of 0.001. The relative part, 1e-5 of the value, covers the
			// prefixed formats.
			const double fixed_point_step = QString(format).contains('.') ? 5e-4 : 0.0;
			EXPECT_NEAR(*back, value, std::fabs(value) * 1e-5 + fixed_point_step);
		}
	}
}

} // namespace
