#ifndef VOLTARYX_PANELS_REFRESHPLAN_H
#define VOLTARYX_PANELS_REFRESHPLAN_H

#include "panels/FieldBehaviour.h"
#include "panels/FieldReads.h"
#include "panels/PanelSpec.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace voltaryx::panels {

/* The element arrays of a panel, in its per-channel refresh order. */
std::vector<ElementArray> refreshOrder(const PanelSpec &spec);

/* Thrown by the refresh for a channel at or above the panel's rows. */
class MissingRow : public std::out_of_range
{
public:
	explicit MissingRow(int channel);
	int channel() const { return channel_; }

private:
	int channel_;
};

/*
 * One refresh of a panel as a walk over its reads, in their order: the
 * crate map, then each board field of the table, then for each channel
 * from 0 each element array (of `arrays`, ElementArrays in refresh order)
 * that has an element for it. The timer runs the walk against the control
 * (BoardPanel::ChMon_Timer) and the call plan records it (planRefresh), so
 * that the plan is the refresh.
 *
 * `walk` provides:
 *   std::optional<int> crateMap(): the channel count of the slot, or none
 *       to end the refresh there;
 *   void boardField(std::size_t index, const FieldRead &read): the read of
 *       board field `index` of the table;
 *   void channelField(int channel, const Array &array, int element,
 *       const std::vector<FieldRead> &reads): the reads of the field that
 *       element `element` of `array` shows for `channel`.
 * Reaching a channel at or above the panel's rows throws MissingRow, before
 * any read for it.
 */
template <typename Arrays, typename Walk>
void walkRefresh(const PanelSpec &spec, const Arrays &arrays, Walk &walk)
{
	const std::optional<int> channels = walk.crateMap();
	if (!channels)
		return;
	for (std::size_t i = 0; i < spec.boardFields.size(); ++i) {
		const BoardFieldSpec &field = spec.boardFields[i];
		walk.boardField(i, behaviourOf(field.kind).read(QString::fromUtf8(field.parameter)));
	}
	for (int ch = 0; ch < *channels; ++ch) {
		if (ch >= spec.rows)
			throw MissingRow(ch);
		for (const auto &array : arrays) {
			if (const std::optional<int> element = array.elementOf(ch))
				walk.channelField(ch, array, *element,
				                  behaviourOf(array.field()).reads(array.parameter(), static_cast<std::int16_t>(ch)));
		}
	}
}

/*
 * The calls of one refresh of a panel in which no field is skipped, for a
 * board of `channels` channels, in their order. A board with more channels
 * than rows plans the rows the panel has; missingRow then tells that the
 * refresh fails there.
 */
struct RefreshPlan {
	std::vector<PlannedCall> calls;
	bool missingRow = false;
};
RefreshPlan planRefresh(const PanelSpec &spec, int channels);

/* "ParameterValue(VMon, 3)": a call as a line of text, for test output. */
QString describe(const PlannedCall &call);

/*
 * What is wrong with a table: an element array missing from the order or
 * named twice, an order entry without a column, runs of one array that
 * overlap or disagree on parameter or class, a run outside the rows, a
 * frame that is not declared, board fields that do not end with "Temp".
 * Empty for a sound table.
 */
QStringList checkSpec(const PanelSpec &spec);

} // namespace voltaryx::panels

#endif
