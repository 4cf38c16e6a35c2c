/*
 * Turns a panel table into its element arrays in refresh order, predicts the calls a refresh makes
 * by walking it with a recorder instead of a device, renders a call as text and lists what is
 * inconsistent in a table. planRefresh and checkSpec both build their arrays with refreshOrder, so
 * they see the same arrays.
 */
#include "panels/RefreshPlan.h"

#include "panels/FamilyColumns.h"

#include <algorithm>
#include <set>

namespace voltaryx::panels {
namespace {

QString text(const char *utf8)
{
	return utf8 ? QString::fromUtf8(utf8) : QString();
}

// The order of the panel's arrays by control name: its own, or the family's
// restricted to the arrays it has.
std::vector<QString> orderOf(const PanelSpec &spec)
{
	std::vector<QString> order;
	for (const char *name : spec.order.empty() ? familyOrder(spec.columns) : spec.order)
		order.push_back(text(name));
	return order;
}

} // namespace

std::vector<ElementArray> refreshOrder(const PanelSpec &spec)
{
	std::vector<ElementArray> arrays;
	// Each name takes one pass over the columns, so every run of a control joins one array, in
	// table order; columns whose control is absent from the order get no array.
	for (const QString &name : orderOf(spec)) {
		for (const ColumnSpec &column : spec.columns) {
			if (text(column.control) != name)
				continue;
			if (arrays.empty() || arrays.back().control() != name)
				arrays.emplace_back(column, spec.rows);
			else
				arrays.back().addRun(column);
		}
	}
	return arrays;
}

MissingRow::MissingRow(int channel)
    : std::out_of_range("the panel has no row for channel " + std::to_string(channel)), channel_(channel)
{}

RefreshPlan planRefresh(const PanelSpec &spec, int channels)
{
	// The walk of the refresh with every field read and nothing shown.
	struct Record {
		RefreshPlan &plan;
		int channels;
		// Reports `channels` as the crate map, so the walk plans for that many channels.
		std::optional<int> crateMap()
		{
			plan.calls.push_back({PlannedCall::Member::GetCrateMap, {}, {}, {}});
			return channels;
		}
		void boardField(std::size_t, const FieldRead &read) { plan.calls.push_back(read.call); }
		void channelField(int, const ElementArray &, int, const std::vector<FieldRead> &reads)
		{
			for (const FieldRead &read : reads)
				plan.calls.push_back(read.call);
		}
	};
	RefreshPlan plan;
	Record record{plan, channels};
	try {
		// A MissingRow ends the walk; calls recorded before it stay in the plan.
		walkRefresh(spec, refreshOrder(spec), record);
	} catch (const MissingRow &) {
		plan.missingRow = true;
	}
	return plan;
}

QString describe(const PlannedCall &call)
{
	// A present channel adds ", 5" after the other arguments, so parameter V0Set, property Exp and
	// channel 5 give "ParameterProperty(V0Set, Exp, 5)".
	const QString channel = call.channel ? QStringLiteral(", %1").arg(*call.channel) : QString();
	switch (call.member) {
	case PlannedCall::Member::GetCrateMap: return QStringLiteral("GetCrateMap");
	case PlannedCall::Member::ChannelName: return QStringLiteral("ChannelName(%1)").arg(call.channel.value_or(-1));
	case PlannedCall::Member::ParameterProperty:
		return QStringLiteral("ParameterProperty(%1, %2%3)").arg(call.parameter, call.property, channel);
	// ParameterValue, and any value outside the enumerators, reaches the return after the switch.
	case PlannedCall::Member::ParameterValue: break;
	}
	return QStringLiteral("ParameterValue(%1%2)").arg(call.parameter, channel);
}

QStringList checkSpec(const PanelSpec &spec)
{
	QStringList problems;
	// Seeded with the client area; nullptr and "" both give an empty name. A frame's parent must
	// come earlier in frames, since only frames already seen count.
	std::set<QString> frames{QString()};
	for (const FrameSpec &frame : spec.frames) {
		if (!frames.count(text(frame.parent)))
			problems << QStringLiteral("frame %1 stands in an undeclared frame").arg(text(frame.name));
		if (!frames.insert(text(frame.name)).second)
			problems << QStringLiteral("frame %1 is declared twice").arg(text(frame.name));
	}
	const std::vector<QString> order = orderOf(spec);
	std::set<QString> ordered;
	for (const QString &name : order) {
		if (!ordered.insert(name).second)
			problems << QStringLiteral("%1 is named twice in the order").arg(name);
	}
	for (const ColumnSpec &column : spec.columns) {
		const QString name = text(column.control);
		if (!ordered.count(name))
			problems << QStringLiteral("%1 is not in the refresh order").arg(name);
		if (!frames.count(text(column.frame)))
			problems << QStringLiteral("%1 stands in the undeclared frame %2").arg(name, text(column.frame));
		// With 21 rows a run ending at kLastRow ends at 20; a first channel below its offset would
		// give a negative element.
		const int last = column.lastChannel == kLastRow ? spec.rows - 1 : column.lastChannel;
		if (column.firstChannel < 0 || last >= spec.rows || last < column.firstChannel ||
		    column.firstChannel - column.elementOffset < 0)
			problems << QStringLiteral("a run of %1 lies outside the rows").arg(name);
	}
	for (const BoardFieldSpec &board : spec.boardFields) {
		if (!frames.count(text(board.frame)))
			problems << QStringLiteral("%1 stands in an undeclared frame").arg(text(board.control));
	}
	// An empty board field list fails this too.
	if (spec.boardFields.empty() || text(spec.boardFields.back().parameter) != QStringLiteral("Temp"))
		problems << QStringLiteral("the board fields do not end with Temp");
	for (const ElementArray &array : refreshOrder(spec)) {
		std::set<int> channels, elements;
		for (const ColumnSpec *run : array.runs()) {
			// Runs of an array share the control name by construction; their parameter and field
			// must match the first run's.
			if (text(run->parameter) != array.parameter() || run->field != array.field())
				problems << QStringLiteral("the runs of %1 disagree").arg(array.control());
			for (int ch = run->firstChannel; ch <= array.lastChannel(*run); ++ch) {
				// Each channel and each element may be claimed by one run only; the element check
				// runs only when the channel was new.
				if (!channels.insert(ch).second || !elements.insert(ch - run->elementOffset).second)
					problems << QStringLiteral("the runs of %1 overlap at channel %2").arg(array.control()).arg(ch);
			}
		}
	}
	for (const QString &name : order) {
		const bool present = std::any_of(spec.columns.begin(), spec.columns.end(),
		                                 [&](const ColumnSpec &c) { return text(c.control) == name; });
		if (!present)
			problems << QStringLiteral("the order names %1, which has no column").arg(name);
	}
	// Empty when the table passes every check.
	return problems;
}

} // namespace voltaryx::panels
