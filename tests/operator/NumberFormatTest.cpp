#include "widgets/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>

using voltaryx::widgets::formatNumber;
using voltaryx::widgets::parseNumber;

namespace {

struct RenderCase {
	double value;
	const char *format;
	const char *text;
};

void PrintTo(const RenderCase &c, std::ostream *out)
{
	*out << c.value << " as '" << c.format << "'";
}

class FormatRendering : public testing::TestWithParam<RenderCase>
{};

TEST_P(FormatRendering, RendersAsTheFieldShowsIt)
{
	const RenderCase &c = GetParam();
	EXPECT_EQ(formatNumber(c.value, QString::fromUtf8(c.format)).toStdString(), c.text);
}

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
                             RenderCase{1.0, " \"V", "1 V"}));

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
	const std::optional<double> read = parseNumber(QString::fromUtf8(c.text), QString::fromUtf8(c.format));
	ASSERT_EQ(read.has_value(), c.value.has_value());
	if (read) {
		EXPECT_DOUBLE_EQ(*read, *c.value);
	}
}

INSTANTIATE_TEST_SUITE_P(
    TypedInput, FormatParsing,
    testing::Values(ParseCase{"1.5 kV", " k\"V\"", 1500.0}, ParseCase{"1.5k", " k\"V\"", 1500.0},
                    ParseCase{"1500 V", " k\"V\"", 1500.0}, ParseCase{"2 m", " k\"V\"", 0.002},
                    ParseCase{"3 µA", " k\"A\"", 3e-6}, ParseCase{"1.5 kA", " k\"V\"", std::nullopt},
                    ParseCase{"1.5 kV", " \"kV\"", 1.5}, ParseCase{"1.5", " \"kV\"", 1.5},
                    ParseCase{"1.5 V", " \"kV\"", std::nullopt}, ParseCase{"1.5k", "", std::nullopt},
                    ParseCase{"50 V/s", ". \"V/s\"", 50.0}, ParseCase{" -2e3 ", "", -2000.0}, ParseCase{".5", "", 0.5},
                    ParseCase{"", " k\"V\"", std::nullopt}, ParseCase{"V", " k\"V\"", std::nullopt},
                    ParseCase{"abc", "", std::nullopt}, ParseCase{"1,5", "", std::nullopt}));

TEST(NumberFormat, RenderedTextReadsBack)
{
	const char *formats[] = {" k\"V\"", " k\"A\"", ". \"V/s\"", " \"s\"", "\"V\"", "", " \"kV\"", " \"uA\""};
	const double values[] = {0.0, 1.0, -3.5, 0.0125, 2000.0, 1.5e-7, 123.456};
	for (const char *format : formats) {
		for (const double value : values) {
			SCOPED_TRACE(std::string(format) + " " + std::to_string(value));
			const QString text = formatNumber(value, format);
			const std::optional<double> back = parseNumber(text, format);
			ASSERT_TRUE(back.has_value()) << text.toStdString();
			const double fixed_point_step = QString(format).contains('.') ? 5e-4 : 0.0;
			EXPECT_NEAR(*back, value, std::fabs(value) * 1e-5 + fixed_point_step);
		}
	}
}

} // namespace
