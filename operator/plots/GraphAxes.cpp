/*
 * Applies the Y-axis rules by index arithmetic over the list of Y-axis formats, shifting each list
 * index by two to get an axis position.
 */
#include "plots/GraphAxes.h"

namespace voltaryx::plots {
namespace {

// Axis 1 is the X axis, so element i of the Y formats is axis i + 2.
constexpr int kFirstYAxis = 2;

} // namespace

YAxisChoice ChooseYAxis(const QStringList &y_formats, bool graph_has_plots, const QString &par_unit)
{
	if (!graph_has_plots)
		return {YAxisChoice::Kind::First, kFirstYAxis};
	const auto found = y_formats.indexOf(par_unit);
	if (found >= 0)
		return {YAxisChoice::Kind::Shared, static_cast<int>(found) + kFirstYAxis};
	// For example, two formats listed give position 4, the axis after axis 3.
	return {YAxisChoice::Kind::New, static_cast<int>(y_formats.size()) + kFirstYAxis};
}

std::optional<int> FreedYAxis(const QStringList &y_formats, const QStringList &remaining_formats)
{
	// With a single format left, nothing is returned even when that axis holds no plot.
	if (remaining_formats.isEmpty() || y_formats.size() < 2)
		return std::nullopt;
	for (qsizetype i = 0; i < y_formats.size(); ++i) {
		if (!remaining_formats.contains(y_formats[i]))
			return static_cast<int>(i) + kFirstYAxis;
	}
	return std::nullopt;
}

QString ParUnitOf(const QString &unit)
{
	return QStringLiteral("k\"") + unit + u'"';
}

} // namespace voltaryx::plots
