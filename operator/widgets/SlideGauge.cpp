/*
 * Paints a read-only gauge from its stored value, axis and caption. Each setter stores its value
 * and schedules a repaint only when the stored value changes. paintEvent then lays out from
 * scratch, shrinking area as it places the caption and reading, then the track, then the ticks
 * from scaleTicks, with all numbers in the empty format.
 */
#include "widgets/SlideGauge.h"

#include "widgets/NumberFormat.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace voltaryx::widgets {
namespace {

constexpr int kTrackThickness = 10;
constexpr int kTickLength = 4;
constexpr int kMargin = 3;
// Least track length per tick, which bounds the tick count in paintEvent.
constexpr int kPixelsPerTick = 28;
const QColor kFill(220, 90, 30);

// Stores `value` in `field`; true when that changed it (see identical()).
bool replace(double &field, double value)
{
	if (identical(field, value))
		return false;
	field = value;
	return true;
}

} // namespace

std::vector<double> scaleTicks(double minimum, double maximum, int max_ticks)
{
	std::vector<double> ticks;
	if (!(maximum > minimum) || !std::isfinite(maximum - minimum) || max_ticks < 1)
		return ticks;
	// Step for max_ticks - 1 intervals; std::max keeps a max_ticks of 1 from dividing by zero.
	const double rough = (maximum - minimum) / std::max(1, max_ticks - 1);
	const double power = std::pow(10.0, std::floor(std::log10(rough)));
	// Fallback when no factor reaches rough. For rough 7, the factors 1, 2 and 5 all fall short,
	// so the step is 10; rough 12.5 takes 20.
	double step = 10.0 * power;
	for (const double factor : {1.0, 2.0, 5.0}) {
		if (factor * power >= rough) {
			step = factor * power;
			break;
		}
	}
	const double first = std::ceil(minimum / step - 1e-9);
	// The 1e-9 slack keeps an end that is a multiple up to rounding: 0.3 / 0.1 is
	// 2.9999999999999996, which floor alone would cut to 2.
	const double last = std::floor(maximum / step + 1e-9);
	for (double i = first; i <= last && ticks.size() < static_cast<std::size_t>(max_ticks); ++i) {
		const double tick = i * step;
		ticks.push_back(std::fabs(tick) < step * 1e-9 ? 0.0 : tick);
	}
	return ticks;
}

SlideGauge::SlideGauge(Qt::Orientation orientation, QWidget *parent) : QWidget(parent), orientation_(orientation)
{
	setFocusPolicy(Qt::NoFocus);
}

void SlideGauge::setValue(double value)
{
	// A refresh that brings the same reading costs no repaint.
	if (replace(value_, value))
		update();
}

void SlideGauge::setMinimum(double minimum)
{
	if (replace(minimum_, minimum))
		update();
}

void SlideGauge::setMaximum(double maximum)
{
	if (replace(maximum_, maximum))
		update();
}

void SlideGauge::setCaption(const QString &caption)
{
	if (caption_ == caption)
		return;
	caption_ = caption;
	update();
}

void SlideGauge::setOrientation(Qt::Orientation orientation)
{
	orientation_ = orientation;
	// sizeHint depends on the orientation, so the layout must ask for it again.
	updateGeometry();
	update();
}

QSize SlideGauge::sizeHint() const
{
	return orientation_ == Qt::Vertical ? QSize(60, 240) : QSize(240, 70);
}

void SlideGauge::paintEvent(QPaintEvent *)
{
	QPainter painter(this);
	painter.setRenderHint(QPainter::Antialiasing);
	const QFontMetrics metrics(font());
	const bool vertical = orientation_ == Qt::Vertical;
	QRect area = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);

	painter.setPen(palette().color(QPalette::WindowText));
	const QString reading = formatNumber(value_, QString());
	const bool caption_fits = metrics.horizontalAdvance(caption_) <= area.width();
	if (!vertical) {
		// Caption at the left of the top line, the reading at its right.
		painter.drawText(area, Qt::AlignLeft | Qt::AlignTop, caption_);
		painter.drawText(area, Qt::AlignRight | Qt::AlignTop, reading);
		area.setTop(area.top() + metrics.height() + kMargin);
	} else {
		painter.drawText(area, Qt::AlignHCenter | Qt::AlignBottom, reading);
		area.setBottom(area.bottom() - metrics.height() - kMargin);
		if (!caption_.isEmpty() && caption_fits) {
			painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop, caption_);
			area.setTop(area.top() + metrics.height() + kMargin);
		} else if (!caption_.isEmpty()) {
			// A narrow gauge writes its caption upwards along its left edge.
			painter.save();
			// Origin at the bottom-left, turned so that x runs upwards. The text box is
			// area.height() long, and the caption is elided to that length.
			painter.translate(area.left(), area.bottom());
			painter.rotate(-90);
			painter.drawText(QRectF(0, 0, area.height(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop,
			                 metrics.elidedText(caption_, Qt::ElideRight, area.height()));
			painter.restore();
			area.setLeft(area.left() + metrics.height() + kMargin);
		}
	}
	// Too small for the track: the caption and reading stay, and the track and ticks are skipped.
	if (area.height() <= kTrackThickness || area.width() <= kTrackThickness)
		return;

	// The track, with room for the tick labels at its left (vertical) or below it.
	const int half_label = metrics.height() / 2;
	bool show_labels = true;
	QRectF track;
	if (vertical) {
		int label_width = std::max(metrics.horizontalAdvance(formatNumber(minimum_, QString())),
		                           metrics.horizontalAdvance(formatNumber(maximum_, QString())));
		// Label room is measured from the labels of minimum and maximum only; together with the
		// tick, a 2-pixel gap and the track, it must fit the width.
		show_labels = label_width + kTickLength + 2 + kTrackThickness <= area.width();
		if (!show_labels)
			label_width = 0; // too narrow: tick marks only
		const int total = label_width + kTickLength + 2 + kTrackThickness;
		// Centres labels, tick and track as one block; the track starts after the labels, the tick
		// and the gap.
		const int left = area.left() + std::max(0, (area.width() - total) / 2) + label_width + kTickLength + 2;
		track = QRectF(left, area.top() + half_label, kTrackThickness, area.height() - 2 * half_label);
	} else {
		// Half the maximum's label width plus one pixel at each side, so an end label centred on
		// its tick stays within area.
		const int edge = metrics.horizontalAdvance(formatNumber(maximum_, QString())) / 2 + 1;
		track = QRectF(area.left() + edge, area.top(), area.width() - 2 * edge, kTrackThickness);
	}
	const qreal length = vertical ? track.height() : track.width();
	const bool scaled = maximum_ > minimum_;
	auto position = [&](double v) {
		// Clamped to 0..1, so values outside the axis fill to the nearer end, and without a scale
		// everything maps to the bottom or left. Example: axis 0..100 and value 25 on a vertical
		// track 200 high, bottom at 210, give 160.
		const double fraction = scaled ? std::clamp((v - minimum_) / (maximum_ - minimum_), 0.0, 1.0) : 0.0;
		return vertical ? track.bottom() - fraction * length : track.left() + fraction * length;
	};

	painter.setPen(QPen(palette().color(QPalette::Dark), 1.0));
	painter.setBrush(palette().color(QPalette::Base));
	painter.drawRoundedRect(track, 3, 3);
	if (scaled && std::isfinite(value_)) {
		QRectF bar = track.adjusted(2, 2, -2, -2);
		// The bar keeps a 2-pixel inset. At or below the minimum, the clamp leaves it empty rather
		// than inverted.
		if (vertical)
			bar.setTop(std::min(position(value_), bar.bottom()));
		else
			bar.setRight(std::max(position(value_), bar.left()));
		painter.setPen(Qt::NoPen);
		painter.setBrush(kFill);
		painter.drawRect(bar);
	}

	painter.setPen(palette().color(QPalette::WindowText));
	// One tick per 28 pixels plus one, at least two, so a 200-pixel track allows 8.
	const int max_ticks = std::max(2, static_cast<int>(length) / kPixelsPerTick + 1);
	for (const double tick : scaleTicks(minimum_, maximum_, max_ticks)) {
		const qreal at = position(tick);
		const QString label = formatNumber(tick, QString());
		if (vertical) {
			painter.drawLine(QPointF(track.left() - kTickLength - 1, at), QPointF(track.left() - 1, at));
			if (!show_labels)
				continue;
			// Runs from the area's left edge to 2 pixels before the tick mark, with the text
			// right-aligned against it.
			const QRectF box(area.left(), at - half_label, track.left() - kTickLength - 3 - area.left(),
			                 metrics.height());
			painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, label);
		} else {
			painter.drawLine(QPointF(at, track.bottom() + 1), QPointF(at, track.bottom() + kTickLength + 1));
			const int w = metrics.horizontalAdvance(label);
			painter.drawText(QPointF(at - w / 2.0, track.bottom() + kTickLength + 2 + metrics.ascent()), label);
		}
	}
}

} // namespace voltaryx::widgets
