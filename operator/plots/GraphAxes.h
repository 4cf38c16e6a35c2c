#ifndef VOLTARYX_PLOTS_GRAPHAXES_H
#define VOLTARYX_PLOTS_GRAPHAXES_H

#include <QString>
#include <QStringList>

#include <optional>

namespace voltaryx::plots {

/*
 * The Y-axis rules of a parameter graph window, over the format texts of its
 * chart's Y axes. `y_formats` lists them in axis order: element 0 is axis 2,
 * the first Y axis (axis 1 is the X axis and is never a Y axis). Formats are
 * compared exactly, case included; a plot's format is its ParUnit, k"unit".
 */

/* What a new plot does to the Y axes. */
struct YAxisChoice {
	enum class Kind {
		First,  // the graph has no plot: axis 2 takes the plot's format and the name "AsseY-1"
		Shared, // an axis of the plot's format exists: the plot joins it
		New,    // no axis has the plot's format: an axis is appended for it
	};
	Kind kind;
	/* The axis the plot goes on, from 1 (2 is the first Y axis); for New, the
	   position the appended axis will have. */
	int position;

	bool operator==(const YAxisChoice &) const = default;
};

/*
 * The Y axis of a new plot of format `par_unit`: axis 2 when the graph holds
 * no plot yet, else the first Y axis of that format, else a new axis behind
 * the last.
 */
YAxisChoice ChooseYAxis(const QStringList &y_formats, bool graph_has_plots, const QString &par_unit);

/*
 * The Y axis that a removal frees, given the formats of the plots that
 * remain: the first axis, from axis 2 upward, whose format is the format of
 * no remaining plot. Nothing when no plot remains (the graph keeps its one Y
 * axis for the next plot), when every axis still holds a plot, or when only
 * one Y axis is left (the chart keeps at least one).
 */
std::optional<int> FreedYAxis(const QStringList &y_formats, const QStringList &remaining_formats);

/* The Y-axis format of a plot of a parameter with this unit text: k"unit". */
QString ParUnitOf(const QString &unit);

} // namespace voltaryx::plots

#endif
