#include "widgets/StripChart.h"

#include "widgets/NumberFormat.h"
#include "widgets/TimeAxis.h"

#include <QDateTime>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace voltaryx::widgets {
namespace {

const QColor kBackground(16, 16, 16);
const QColor kAxisColor(150, 150, 150);
const QColor kTextColor(215, 215, 215);
const QColor kGridColor(70, 70, 70);
const QColor kDefaultLine(0, 255, 0);
constexpr double kLineWidth = 1.5;
constexpr double kScaleMargin = 0.05; // of the data range, above and below

// Tick labels in the chart's format language.
class FormatTicker : public QCPAxisTicker
{
public:
	explicit FormatTicker(QString format) : format_(std::move(format)) {}

	void generate(const QCPRange &range, const QLocale &locale, QChar format_char, int precision,
	              QVector<double> &ticks, QVector<double> *sub_ticks, QVector<QString> *labels) override
	{
		range_size_ = range.size();
		QCPAxisTicker::generate(range, locale, format_char, precision, ticks, sub_ticks, labels);
	}

protected:
	QString getTickLabel(double tick, const QLocale &, QChar, int) override
	{
		// Steps are sums of binary fractions; 0 may come out as 1e-17.
		if (std::fabs(tick) < range_size_ * 1e-9)
			tick = 0.0;
		return formatNumber(tick, format_);
	}

private:
	QString format_;
	double range_size_ = 0.0;
};

// The time of day along the X axis, at a round step chosen so that the
// labels stand apart at the axis's present length (timeLabelStep). A label
// that would run past either side of the chart is left blank, so that every
// label shown is whole.
class TimeTicker : public QCPAxisTickerDateTime
{
public:
	static inline const QString kFormat = QStringLiteral("hh:mm:ss");

	// Where the labels go, in the chart's pixels.
	struct Room {
		QRect axis;     // the axis rect
		int chartWidth; // the whole chart
		bool operator==(const Room &) const = default;
	};

	// For labels in `font`, which the axis keeps.
	explicit TimeTicker(const QFont &font)
	{
		setDateTimeFormat(kFormat);
		setDateTimeSpec(Qt::LocalTime);
		const QFontMetrics metrics(font);
		// Digits of the widest glyph: the widest label of the format.
		QChar widest = u'0';
		for (QChar digit = u'1'; digit <= u'9'; digit = QChar(digit.unicode() + 1)) {
			if (metrics.horizontalAdvance(digit) > metrics.horizontalAdvance(widest))
				widest = digit;
		}
		QString sample = kFormat;
		for (QChar &c : sample) {
			if (c.isLetter())
				c = widest;
		}
		label_width_ = metrics.horizontalAdvance(sample);
		gap_ = 2 * metrics.horizontalAdvance(widest);
	}

	// Returns whether the room changed.
	bool setRoom(const Room &room)
	{
		if (room == room_)
			return false;
		room_ = room;
		return true;
	}

	void generate(const QCPRange &range, const QLocale &locale, QChar format_char, int precision,
	              QVector<double> &ticks, QVector<double> *sub_ticks, QVector<QString> *labels) override
	{
		QCPAxisTickerDateTime::generate(range, locale, format_char, precision, ticks, sub_ticks, labels);
		if (labels == nullptr || range.size() <= 0.0)
			return;
		for (qsizetype i = 0; i < ticks.size() && i < labels->size(); ++i) {
			const double centre = room_.axis.left() + (ticks[i] - range.lower) / range.size() * room_.axis.width();
			if (centre - label_width_ / 2.0 < 0.0 || centre + label_width_ / 2.0 > room_.chartWidth)
				(*labels)[i].clear();
		}
	}

protected:
	// Ticks at the multiples of the step; the base class's date strategy stays the plain one.
	double getTickStep(const QCPRange &range) override
	{
		return timeLabelStep(range.size(), room_.axis.width(), label_width_, gap_);
	}

private:
	int label_width_ = 0; // the widest label
	int gap_ = 0;         // between neighbours
	Room room_{};
};

// Gives the time axis the room its labels have after the layout of a
// replot, and its ticks again for that same replot when the room changed.
void fitTimeLabels(QCustomPlot &plot)
{
	auto *ticker = static_cast<TimeTicker *>(plot.xAxis->ticker().data());
	if (ticker->setRoom({plot.axisRect()->rect(), plot.viewport().width()})) {
		// The ticks and labels at the new step, then the margins that these labels need.
		QCPAxisRect *rect = plot.axisRect();
		rect->update(QCPLayoutElement::upPreparation);
		rect->update(QCPLayoutElement::upMargins);
		rect->update(QCPLayoutElement::upLayout);
	}
}

// A plot's line, drawn as the segments between neighbouring points, all in
// one call of the painter. The raster engine draws a segment of a wide
// antialiased pen directly, while a polyline of that pen goes through the
// generic stroker and a fill of its outline, whose cost grows with the area
// the outline covers: a history of noisy readings, auto-scaled to the axis,
// zigzags across the whole height, and drawing it that way took most of the
// program's time. One call for the whole line spares the painter's set-up
// of each segment; the pixels are those of one call a segment. At this pen
// width the segments' missing joins do not show. A point that is not a
// number leaves a gap, as in the polyline.
class SegmentGraph : public QCPGraph
{
public:
	using QCPGraph::QCPGraph;

protected:
	void drawLinePlot(QCPPainter *painter, const QVector<QPointF> &points) const override
	{
		// Other pens and painters (a 1-pixel pen, which the base class makes
		// cosmetic; a pattern; an export) as the base class draws them.
		if (painter->pen().style() != Qt::SolidLine || qFuzzyCompare(painter->pen().widthF(), 1.0) ||
		    painter->modes().testFlag(QCPPainter::pmVectorized) || painter->modes().testFlag(QCPPainter::pmNoCaching)) {
			QCPGraph::drawLinePlot(painter, points);
			return;
		}
		if (painter->pen().color().alpha() == 0)
			return;
		applyDefaultAntialiasingHint(painter);
		segments_.clear();
		for (qsizetype i = 1; i < points.size(); ++i) {
			const QPointF &from = points[i - 1];
			const QPointF &to = points[i];
			if (!std::isnan(from.x()) && !std::isnan(from.y()) && !std::isnan(to.x()) && !std::isnan(to.y()))
				segments_.append(QLineF(from, to));
		}
		painter->drawLines(segments_);
	}

private:
	mutable QVector<QLineF> segments_; // kept between replots
};

void styleAxis(QCPAxis *axis)
{
	const QPen pen(kAxisColor, 1);
	axis->setBasePen(pen);
	axis->setTickPen(pen);
	axis->setSubTickPen(pen);
	axis->setTickLabelColor(kTextColor);
	axis->setLabelColor(kTextColor);
	axis->grid()->setPen(QPen(kGridColor, 1, Qt::DotLine));
	axis->grid()->setZeroLinePen(QPen(kGridColor, 1, Qt::SolidLine));
}

double nowSeconds()
{
	return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

} // namespace

// Axis -----------------------------------------------------------------------

StripChart::Axis::Axis(StripChart &chart, QCPAxis *axis) : chart_(chart), axis_(axis)
{
	styleAxis(axis_);
	if (!isXAxis())
		axis_->setTicker(QSharedPointer<FormatTicker>::create(format_));
}

bool StripChart::Axis::isXAxis() const
{
	return axis_->orientation() == Qt::Horizontal;
}

void StripChart::Axis::setAutoScale(bool on)
{
	auto_scale_ = on;
	if (on) {
		chart_.applyAutoScale();
		chart_.replot();
	}
}

void StripChart::Axis::setFormat(const QString &format)
{
	format_ = format;
	if (!isXAxis()) {
		axis_->setTicker(QSharedPointer<FormatTicker>::create(format_));
		chart_.replot();
	}
}

QString StripChart::Axis::caption() const
{
	return axis_->label();
}

void StripChart::Axis::setCaption(const QString &caption)
{
	axis_->setLabel(caption);
	chart_.replot();
}

double StripChart::Axis::minimum() const
{
	return axis_->range().lower;
}

double StripChart::Axis::maximum() const
{
	return axis_->range().upper;
}

void StripChart::Axis::setRange(double minimum, double maximum)
{
	axis_->setRange(minimum, maximum);
	chart_.replot();
}

std::vector<StripChart::Axis::Label> StripChart::Axis::labels() const
{
	const QFontMetrics metrics(axis_->tickLabelFont());
	const QVector<double> ticks = axis_->tickVector();
	const QVector<QString> texts = axis_->tickVectorLabels();
	std::vector<Label> shown;
	for (qsizetype i = 0; i < ticks.size() && i < texts.size(); ++i) {
		if (texts[i].isEmpty())
			continue;
		const int extent = isXAxis() ? metrics.horizontalAdvance(texts[i]) : metrics.height();
		const int from = static_cast<int>(std::lround(axis_->coordToPixel(ticks[i]) - extent / 2.0));
		shown.push_back({texts[i], from, from + extent});
	}
	if (!isXAxis())
		std::reverse(shown.begin(), shown.end()); // top first
	return shown;
}

// Plot -----------------------------------------------------------------------

StripChart::Plot::Plot(StripChart &chart, QCPGraph *graph, Axis *axis) : chart_(chart), graph_(graph), y_axis_(axis)
{
	setLineColor(kDefaultLine);
}

QColor StripChart::Plot::lineColor() const
{
	return graph_->pen().color();
}

void StripChart::Plot::setLineColor(const QColor &color)
{
	graph_->setPen(QPen(color, kLineWidth));
	chart_.replot();
}

void StripChart::Plot::setYAxis(Axis *axis)
{
	const auto owned =
	    std::find_if(chart_.axes_.begin(), chart_.axes_.end(), [axis](const auto &a) { return a.get() == axis; });
	if (axis == nullptr || owned == chart_.axes_.end() || axis->isXAxis())
		throw std::invalid_argument("not a Y axis of this chart");
	y_axis_ = axis;
	graph_->setValueAxis(axis->axis_);
	chart_.applyAutoScale();
	chart_.replot();
}

std::vector<double> StripChart::Plot::values() const
{
	std::vector<double> out;
	out.reserve(static_cast<std::size_t>(graph_->data()->size()));
	for (const QCPGraphData &point : *graph_->data())
		out.push_back(point.value);
	return out;
}

// StripChart -----------------------------------------------------------------

StripChart::StripChart(QWidget *parent) : QWidget(parent), plot_(new QCustomPlot(this))
{
	auto *layout = new QVBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->addWidget(plot_);

	// The plots are named in the windows' own legends; the chart's legend is
	// never shown, and its items would be measured at every replot.
	plot_->setAutoAddPlottableToLegend(false);
	// Every layer is drawn into one picture: the overlay, which would have a
	// picture of its own to clear and copy at every replot, holds nothing here.
	plot_->layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);

	QCPAxisRect *rect = plot_->axisRect();
	rect->removeAxis(plot_->xAxis2);
	rect->removeAxis(plot_->yAxis2);
	plot_->setBackground(kBackground);
	rect->setBackground(kBackground);

	plot_->xAxis->setTicker(QSharedPointer<TimeTicker>::create(plot_->xAxis->tickLabelFont()));
	// A Y axis's lowest label may stand half its height below the axis rect:
	// the time labels start below that, so that the two never meet in a corner.
	plot_->xAxis->setTickLabelPadding(QFontMetrics(plot_->xAxis->tickLabelFont()).height() / 2 + 2);
	connect(plot_, &QCustomPlot::afterLayout, this, [this] { fitTimeLabels(*plot_); });
	const double now = nowSeconds();
	plot_->xAxis->setRange(now - static_cast<double>(kHistory.count()), now);
	plot_->yAxis->setRange(0.0, 1.0);

	axes_.push_back(std::unique_ptr<Axis>(new Axis(*this, plot_->xAxis)));
	axes_.push_back(std::unique_ptr<Axis>(new Axis(*this, plot_->yAxis)));
}

StripChart::~StripChart() = default;

std::size_t StripChart::checkedIndex(int position, std::size_t count, const char *what) const
{
	if (position < 1 || static_cast<std::size_t>(position) > count)
		throw std::out_of_range(std::string("no ") + what + " at position " + std::to_string(position));
	return static_cast<std::size_t>(position - 1);
}

StripChart::Plot *StripChart::addPlot()
{
	Axis *y_axis = axes_.at(1).get();
	QCPGraph *graph = new SegmentGraph(plot_->xAxis, y_axis->axis_); // owned by the chart
	plots_.push_back(std::unique_ptr<Plot>(new Plot(*this, graph, y_axis)));
	return plots_.back().get();
}

StripChart::Plot *StripChart::plot(int position) const
{
	return plots_[checkedIndex(position, plots_.size(), "plot")].get();
}

StripChart::Plot *StripChart::plotByName(const QString &name) const
{
	const auto found = std::find_if(plots_.begin(), plots_.end(), [&](const auto &p) { return p->name() == name; });
	return found == plots_.end() ? nullptr : found->get();
}

void StripChart::removePlot(Plot *plot)
{
	const auto found = std::find_if(plots_.begin(), plots_.end(), [plot](const auto &p) { return p.get() == plot; });
	if (found == plots_.end())
		throw std::invalid_argument("not a plot of this chart");
	plot_->removeGraph((*found)->graph_);
	plots_.erase(found);
	replot();
}

StripChart::Axis *StripChart::axis(int position) const
{
	return axes_[checkedIndex(position, axes_.size(), "axis")].get();
}

StripChart::Axis *StripChart::addAxis()
{
	// Axis 2 stands at the left; further axes alternate right, left, ...
	const bool right = axes_.size() % 2 == 0;
	QCPAxis *axis = plot_->axisRect()->addAxis(right ? QCPAxis::atRight : QCPAxis::atLeft);
	axis->grid()->setVisible(false);
	axis->setRange(0.0, 1.0);
	axes_.push_back(std::unique_ptr<Axis>(new Axis(*this, axis)));
	replot();
	return axes_.back().get();
}

void StripChart::removeAxis(int position)
{
	const std::size_t index = checkedIndex(position, axes_.size(), "axis");
	if (index == 0)
		throw std::logic_error("the X axis cannot be removed");
	if (axes_.size() == 2)
		throw std::logic_error("the last Y axis cannot be removed");

	Axis *gone = axes_[index].get();
	Axis *heir = axes_[index == 1 ? 2 : 1].get();
	for (const auto &p : plots_) {
		if (p->y_axis_ == gone) {
			p->y_axis_ = heir;
			p->graph_->setValueAxis(heir->axis_);
		}
	}
	QCPAxis *removed = gone->axis_;
	axes_.erase(axes_.begin() + static_cast<std::ptrdiff_t>(index));
	plot_->axisRect()->removeAxis(removed);
	// Only the first Y axis draws a grid.
	axes_[1]->axis_->grid()->setVisible(true);
	applyAutoScale();
	replot();
}

StripChart::Axis *StripChart::yAxisByFormat(const QString &format) const
{
	const auto found =
	    std::find_if(axes_.begin() + 1, axes_.end(), [&](const auto &a) { return a->format() == format; });
	return found == axes_.end() ? nullptr : found->get();
}

QStringList StripChart::yAxisFormats() const
{
	QStringList formats;
	for (std::size_t a = 1; a < axes_.size(); ++a)
		formats.append(axes_[a]->format());
	return formats;
}

void StripChart::clearData()
{
	for (const auto &p : plots_)
		p->graph_->data()->clear();
	replot();
}

void StripChart::chart(std::span<const double> values)
{
	chart(values, nowSeconds());
}

void StripChart::chart(std::span<const double> values, double seconds_since_epoch)
{
	const double oldest = seconds_since_epoch - static_cast<double>(kHistory.count());
	const std::size_t count = std::min(values.size(), plots_.size());
	for (std::size_t i = 0; i < count; ++i) {
		const auto data = plots_[i]->graph_->data();
		plots_[i]->graph_->addData(seconds_since_epoch, values[i]);
		data->removeBefore(oldest);
	}
	plot_->xAxis->setRange(oldest, seconds_since_epoch);
	applyAutoScale();
	replot();
}

void StripChart::applyAutoScale()
{
	for (std::size_t a = 1; a < axes_.size(); ++a) {
		Axis &axis = *axes_[a];
		if (!axis.auto_scale_)
			continue;
		double low = std::numeric_limits<double>::infinity();
		double high = -std::numeric_limits<double>::infinity();
		for (const auto &p : plots_) {
			if (p->y_axis_ != &axis)
				continue;
			for (const QCPGraphData &point : *p->graph_->data()) {
				if (!std::isfinite(point.value))
					continue;
				low = std::min(low, point.value);
				high = std::max(high, point.value);
			}
		}
		if (low > high)
			continue; // no points: keep the range
		double margin = (high - low) * kScaleMargin;
		if (margin == 0.0)
			margin = std::max(std::fabs(high) * kScaleMargin, 1e-12);
		axis.axis_->setRange(low - margin, high + margin);
	}
}

void StripChart::replot()
{
	plot_->replot(QCustomPlot::rpQueuedReplot);
}

} // namespace voltaryx::widgets
