#ifndef VOLTARYX_WIDGETS_STRIPCHART_H
#define VOLTARYX_WIDGETS_STRIPCHART_H

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <memory>
#include <span>
#include <vector>

class QCPAxis;
class QCPGraph;
class QCustomPlot;

namespace voltaryx::widgets {

/*
 * A strip chart of values against time.
 *
 * Axis 1 is the X axis, which shows the time of day and follows the latest
 * point, with as many whole labels as stand apart at its present length
 * (TimeAxis.h); axes 2 and up are Y axes, each labelled through its format text
 * (NumberFormat.h). Plots and axes are counted from 1 in the order they were
 * appended; removing one moves those behind it up by one. A new chart has
 * the X axis and one Y axis and no plot.
 *
 * Each plot keeps only the points of the last kHistory, so a chart left
 * running for days holds a bounded history.
 *
 * Positions outside the present range throw std::out_of_range. The X axis
 * and the last Y axis cannot be removed (std::logic_error).
 */
class StripChart : public QWidget
{
	Q_OBJECT

public:
	static constexpr std::chrono::seconds kHistory{300};

	class Axis
	{
	public:
		bool isXAxis() const;

		bool autoScale() const { return auto_scale_; }
		/* Whether the axis fits its range to its plots' points at each new point. */
		void setAutoScale(bool on);

		QString format() const { return format_; }
		void setFormat(const QString &format);

		/* An identifier of the axis; not shown. */
		QString name() const { return name_; }
		void setName(const QString &name) { name_ = name; }

		/* The label shown along the axis. */
		QString caption() const;
		void setCaption(const QString &caption);

		double minimum() const;
		double maximum() const;
		void setRange(double minimum, double maximum);

		/* A tick label as the last drawing placed it: its text and the pixels it takes along the axis. */
		struct Label {
			QString text;
			int from; // from the chart's left edge (X axis) or top edge (Y axes)
			int to;   // one past the last pixel
		};
		/* The labels the last drawing showed, by place: left to right, or top to bottom. */
		std::vector<Label> labels() const;

	private:
		friend class StripChart;
		Axis(StripChart &chart, QCPAxis *axis);
		StripChart &chart_;
		QCPAxis *axis_;
		bool auto_scale_ = true;
		QString format_;
		QString name_;
	};

	class Plot
	{
	public:
		QString name() const { return name_; }
		void setName(const QString &name) { name_ = name; }

		QColor lineColor() const;
		void setLineColor(const QColor &color);

		Axis *yAxis() const { return y_axis_; }
		/* Puts the plot on a Y axis of this chart; its points stay. */
		void setYAxis(Axis *axis);

		/* The values of the points held, oldest first. */
		std::vector<double> values() const;

	private:
		friend class StripChart;
		Plot(StripChart &chart, QCPGraph *graph, Axis *axis);
		StripChart &chart_;
		QCPGraph *graph_;
		Axis *y_axis_;
		QString name_;
	};

	explicit StripChart(QWidget *parent = nullptr);
	~StripChart() override;

	int plotCount() const { return static_cast<int>(plots_.size()); }
	/* Appends a plot on axis 2, drawn in green until told otherwise. */
	Plot *addPlot();
	Plot *plot(int position) const;
	/* The first plot of that name, or nullptr. */
	Plot *plotByName(const QString &name) const;
	/* Removes a plot of this chart; the pointer is invalid afterwards. */
	void removePlot(Plot *plot);

	int axisCount() const { return static_cast<int>(axes_.size()); }
	Axis *axis(int position) const;
	/* Appends a Y axis, placed alternately at the right and the left. */
	Axis *addAxis();
	/* Removes Y axis `position`; its plots move to axis 2 (or 3 if it was 2). */
	void removeAxis(int position);
	/* The first Y axis whose format text is `format` (exact comparison), or nullptr. */
	Axis *yAxisByFormat(const QString &format) const;
	/* The format texts of the Y axes, axis 2 first. */
	QStringList yAxisFormats() const;

	/* Drops every point of every plot. */
	void clearData();

	/*
	 * Adds one point per plot at the present time: values[i] goes to plot
	 * i + 1. Extra values are ignored; plots beyond the values get none.
	 */
	void chart(std::span<const double> values);
	/* The same at a given time, in seconds since the epoch. */
	void chart(std::span<const double> values, double seconds_since_epoch);

private:
	void applyAutoScale();
	void replot();
	std::size_t checkedIndex(int position, std::size_t count, const char *what) const;

	QCustomPlot *plot_;
	std::vector<std::unique_ptr<Axis>> axes_;
	std::vector<std::unique_ptr<Plot>> plots_;
};

} // namespace voltaryx::widgets

#endif
