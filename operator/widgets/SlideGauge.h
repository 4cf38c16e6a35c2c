#ifndef VOLTARYX_WIDGETS_SLIDEGAUGE_H
#define VOLTARYX_WIDGETS_SLIDEGAUGE_H

#include <QString>
#include <QWidget>

#include <vector>

namespace voltaryx::widgets {

/*
 * A display-only slide gauge, as for a board temperature: a caption, a
 * scale from the axis minimum to the axis maximum with labelled ticks, a
 * bar filled up to the value and the value in figures. A value outside the
 * axis fills the bar to the nearer end; an axis whose maximum is not above
 * its minimum shows the scale without a bar. A vertical gauge too narrow
 * for its caption writes it upwards along its left edge; a horizontal one
 * shows caption and value on its top line.
 */
class SlideGauge : public QWidget
{
	Q_OBJECT

public:
	explicit SlideGauge(Qt::Orientation orientation = Qt::Vertical, QWidget *parent = nullptr);

	double value() const { return value_; }
	void setValue(double value);

	double minimum() const { return minimum_; }
	void setMinimum(double minimum);
	double maximum() const { return maximum_; }
	void setMaximum(double maximum);

	QString caption() const { return caption_; }
	void setCaption(const QString &caption);

	Qt::Orientation orientation() const { return orientation_; }
	void setOrientation(Qt::Orientation orientation);

	QSize sizeHint() const override;

protected:
	void paintEvent(QPaintEvent *event) override;

private:
	Qt::Orientation orientation_;
	double value_ = 0.0;
	double minimum_ = 0.0;
	double maximum_ = 100.0;
	QString caption_;
};

/*
 * Tick values for a scale from minimum to maximum: multiples of a step of
 * 1, 2 or 5 times a power of ten, chosen so that there are at most
 * max_ticks of them, in ascending order, both ends included when they fall
 * on a step. Empty when the range is empty or not finite.
 */
std::vector<double> scaleTicks(double minimum, double maximum, int max_ticks);

} // namespace voltaryx::widgets

#endif
