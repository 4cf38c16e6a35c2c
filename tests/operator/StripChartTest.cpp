#include "widgets/StripChart.h"
#include "widgets/TimeAxis.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

using voltaryx::widgets::StripChart;
using voltaryx::widgets::timeLabelStep;

namespace {

constexpr int kHistorySeconds = static_cast<int>(StripChart::kHistory.count());

class StripChartTest : public testing::Test
{
protected:
	void chartAt(double t, std::vector<double> values) { chart.chart(values, t); }

	// The picture of a 500 x 300 chart with one plot in red and a full history,
	// a reading a second: reading(t) for t = 0 up to the history's length.
	template <typename Reading>
	QImage redLinePicture(Reading reading)
	{
		chart.resize(500, 300);
		chart.addPlot()->setLineColor(QColor(255, 0, 0));
		for (int t = 0; t < kHistorySeconds; ++t)
			chartAt(1e9 + t, {reading(t)});
		chart.show();
		QTest::qWait(50); // the queued replot
		return chart.grab().toImage();
	}

	StripChart chart;
};

// Whether a pixel of a picture of redLinePicture belongs to the line.
bool isLine(const QImage &picture, int x, int y)
{
	const QColor pixel = picture.pixelColor(x, y);
	return pixel.red() > 150 && pixel.green() < 100 && pixel.blue() < 100;
}

TEST_F(StripChartTest, NewChartHasTheXAxisAndOneYAxis)
{
	EXPECT_EQ(chart.plotCount(), 0);
	ASSERT_EQ(chart.axisCount(), 2);
	EXPECT_TRUE(chart.axis(1)->isXAxis());
	EXPECT_FALSE(chart.axis(2)->isXAxis());
	EXPECT_THROW(chart.axis(0), std::out_of_range);
	EXPECT_THROW(chart.axis(3), std::out_of_range);
	EXPECT_THROW(chart.plot(1), std::out_of_range);
}

TEST_F(StripChartTest, PlotsCountFromOneAndCloseRanksOnRemoval)
{
	StripChart::Plot *a = chart.addPlot();
	StripChart::Plot *b = chart.addPlot();
	StripChart::Plot *c = chart.addPlot();
	a->setName("0");
	b->setName("1");
	c->setName("2");
	b->setLineColor(QColor(255, 0, 0));
	EXPECT_EQ(chart.plot(3), c);
	EXPECT_EQ(a->yAxis(), chart.axis(2));
	EXPECT_EQ(b->lineColor(), QColor(255, 0, 0));

	chart.removePlot(chart.plotByName("1"));
	EXPECT_EQ(chart.plotCount(), 2);
	EXPECT_EQ(chart.plot(1), a);
	EXPECT_EQ(chart.plot(2), c);
	EXPECT_EQ(chart.plotByName("1"), nullptr);
	EXPECT_THROW(chart.removePlot(nullptr), std::invalid_argument);
}

TEST_F(StripChartTest, YAxesAreAppendedKeyedAndRemoved)
{
	StripChart::Axis *volts = chart.axis(2);
	volts->setFormat("k\"V\"");
	volts->setName("AsseY-1");
	StripChart::Axis *amps = chart.addAxis();
	amps->setFormat("k\"A\"");
	amps->setCaption("IMon");
	ASSERT_EQ(chart.axisCount(), 3);
	EXPECT_EQ(chart.axis(3), amps);
	EXPECT_EQ(chart.axis(3)->format(), "k\"A\"");
	EXPECT_EQ(chart.axis(3)->caption(), "IMon");
	EXPECT_EQ(chart.axis(2)->name(), "AsseY-1");

	StripChart::Plot *current = chart.addPlot();
	current->setYAxis(amps);
	EXPECT_EQ(current->yAxis(), amps);
	EXPECT_THROW(current->setYAxis(chart.axis(1)), std::invalid_argument);

	// the axis goes; its plot moves to the first Y axis and keeps its points
	chartAt(100.0, {1e-6});
	chart.removeAxis(3);
	EXPECT_EQ(chart.axisCount(), 2);
	EXPECT_EQ(current->yAxis(), volts);
	EXPECT_EQ(current->values(), std::vector<double>{1e-6});

	EXPECT_THROW(chart.removeAxis(1), std::logic_error);
	EXPECT_THROW(chart.removeAxis(2), std::logic_error);
	EXPECT_THROW(chart.removeAxis(3), std::out_of_range);
}

TEST_F(StripChartTest, RemovingAxisTwoMakesTheNextOneAxisTwo)
{
	StripChart::Axis *second = chart.addAxis();
	StripChart::Plot *p = chart.addPlot();
	chart.removeAxis(2);
	EXPECT_EQ(chart.axis(2), second);
	EXPECT_EQ(p->yAxis(), second);
}

TEST_F(StripChartTest, FindsAYAxisByItsFormatText)
{
	chart.axis(2)->setFormat("k\"V\"");
	StripChart::Axis *amps = chart.addAxis();
	amps->setFormat("k\"A\"");
	EXPECT_EQ(chart.yAxisByFormat("k\"A\""), amps);
	EXPECT_EQ(chart.yAxisByFormat("k\"V\""), chart.axis(2));
	EXPECT_EQ(chart.yAxisByFormat("k\"a\""), nullptr);
	// The X axis has an empty format but is never a Y axis.
	EXPECT_EQ(chart.yAxisByFormat(""), nullptr);
	EXPECT_EQ(chart.yAxisFormats(), QStringList({"k\"V\"", "k\"A\""}));
}

TEST_F(StripChartTest, ChartGivesElementIToPlotIPlusOne)
{
	StripChart::Plot *a = chart.addPlot();
	StripChart::Plot *b = chart.addPlot();
	chartAt(10.0, {1.0, 2.0, 99.0}); // the extra value is dropped
	chartAt(11.0, {3.0});            // b gets no point this time
	EXPECT_EQ(a->values(), (std::vector<double>{1.0, 3.0}));
	EXPECT_EQ(b->values(), (std::vector<double>{2.0}));

	chart.clearData();
	EXPECT_TRUE(a->values().empty());
	EXPECT_TRUE(b->values().empty());
	EXPECT_EQ(chart.plotCount(), 2);
}

TEST_F(StripChartTest, HistoryIsBoundedByItsSpan)
{
	StripChart::Plot *p = chart.addPlot();
	const int span = kHistorySeconds;
	for (int t = 0; t < 3 * span; ++t)
		chartAt(1e9 + t, {static_cast<double>(t)});
	const std::vector<double> kept = p->values();
	ASSERT_EQ(kept.size(), static_cast<std::size_t>(span + 1));
	EXPECT_EQ(kept.front(), 2.0 * span - 1);
	EXPECT_EQ(kept.back(), 3.0 * span - 1);
}

TEST_F(StripChartTest, AutoScaleFitsEachYAxisToItsOwnPlots)
{
	StripChart::Axis *volts = chart.axis(2);
	StripChart::Axis *amps = chart.addAxis();
	chart.addPlot();
	chart.addPlot()->setYAxis(amps);
	chartAt(1.0, {100.0, 0.001});
	chartAt(2.0, {200.0, 0.002});
	EXPECT_LT(volts->minimum(), 100.0);
	EXPECT_GT(volts->maximum(), 200.0);
	EXPECT_GT(volts->minimum(), 90.0);
	EXPECT_LT(amps->maximum(), 0.01);

	amps->setAutoScale(false);
	amps->setRange(0.0, 1.0);
	chartAt(3.0, {300.0, 5.0});
	EXPECT_DOUBLE_EQ(amps->maximum(), 1.0);
	EXPECT_GT(volts->maximum(), 300.0);
}

// A full history of readings that jump between two values, auto-scaled to
// the axis, zigzags across the plot's height: it must still come out as one
// unbroken line in the plot's colour from the oldest point to the newest.
TEST_F(StripChartTest, AZigzaggingFullHistoryDrawsAnUnbrokenLine)
{
	const QImage picture = redLinePicture([](int t) { return t % 2 == 0 ? 1.0 : 2.0; });

	int left = picture.width();
	int right = -1;
	int top = picture.height();
	int bottom = -1;
	std::vector<bool> column(static_cast<std::size_t>(picture.width()), false);
	for (int x = 0; x < picture.width(); ++x) {
		for (int y = 0; y < picture.height(); ++y) {
			if (!isLine(picture, x, y))
				continue;
			column[static_cast<std::size_t>(x)] = true;
			left = std::min(left, x);
			right = std::max(right, x);
			top = std::min(top, y);
			bottom = std::max(bottom, y);
		}
	}
	ASSERT_GE(right, 0) << "no pixel of the line's colour";
	EXPECT_GT(right - left, picture.width() * 3 / 5) << "the line spans the time axis";
	EXPECT_GT(bottom - top, picture.height() / 2) << "the line spans the auto-scaled range";
	const auto gap = std::find(column.begin() + left, column.begin() + right, false);
	EXPECT_EQ(gap, column.begin() + right) << "a gap in the line at x = " << (gap - column.begin());
}

// Readings that are not a number leave a gap in the line, and the line goes
// on at both sides of it.
TEST_F(StripChartTest, ReadingsThatAreNotANumberLeaveAGap)
{
	const int gap_from = kHistorySeconds / 2;
	const int gap_to = gap_from + 20; // 20 readings missing
	const QImage picture = redLinePicture([&](int t) { return t >= gap_from && t < gap_to ? std::nan("") : 1.0; });

	std::vector<bool> line;
	for (int x = 0; x < picture.width(); ++x) {
		bool found = false;
		for (int y = 0; y < picture.height() && !found; ++y)
			found = isLine(picture, x, y);
		line.push_back(found);
	}
	const auto left = std::find(line.begin(), line.end(), true);
	const auto right = std::find(line.rbegin(), line.rend(), true).base();
	ASSERT_LT(left, right) << "no pixel of the line's colour";
	// Between the first and the last column of the line: one gap, as wide as
	// the missing readings and where they are.
	std::vector<std::pair<long, long>> gaps; // [from, to) in columns from the line's left end
	for (auto x = left; x != right;) {
		const auto from = std::find(x, right, false);
		const auto to = std::find(from, right, true);
		if (from != to)
			gaps.emplace_back(from - left, to - left);
		x = to;
	}
	const double pitch = static_cast<double>(right - left) / (kHistorySeconds - 1); // columns a reading
	ASSERT_EQ(gaps.size(), 1U) << "one gap in the line";
	const double width = static_cast<double>(gaps[0].second - gaps[0].first);
	EXPECT_GT(width, 0.7 * (gap_to - gap_from) * pitch) << "the gap spans the missing readings";
	EXPECT_LT(width, 1.3 * (gap_to - gap_from + 1) * pitch) << "and no more";
	EXPECT_NEAR(static_cast<double>(gaps[0].first), (gap_from - 1) * pitch, 3 * pitch) << "where they are";
}

// Five minutes of history, labels 48 pixels wide and 12 apart: the finest
// round step whose neighbours stand 60 pixels apart.
TEST(TimeLabelStep, FinestRoundStepWhoseLabelsStandApart)
{
	struct Case {
		double span;
		int axis;
		double step;
	};
	const Case cases[] = {
	    {300.0, 353, 60.0},      // one Y axis at the design size: 70 pixels a minute
	    {300.0, 299, 120.0},     // 59.8 pixels a minute: just too close
	    {300.0, 300, 60.0},      // exactly 60
	    {300.0, 230, 120.0},     // two Y axes at the design size
	    {300.0, 1000, 20.0},     // 66.7 pixels in 20 s; 15 s would be 50
	    {300.0, 80, 300.0},      // narrow: one label in the span
	    {300.0, 59, 600.0},      // 300 s would give 59 pixels
	    {300.0, 0, 86400.0},     // no axis
	    {0.0, 353, 86400.0},     // no span
	    {86400.0, 300, 21600.0}, // a day on 300 pixels: 6 h are 75 pixels
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.span << " s on " << c.axis << " px");
		EXPECT_EQ(timeLabelStep(c.span, c.axis, 48, 12), c.step);
	}
}

} // namespace
