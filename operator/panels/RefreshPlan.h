#ifndef VOLTARYX_PANELS_REFRESHPLAN_H
#define VOLTARYX_PANELS_REFRESHPLAN_H

#include "panels/FieldBehaviour.h"
#include "panels/FieldReads.h"
#include "panels/PanelSpec.h"

#include <QString>
#include <QStringList>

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
 * Calls field(channel, array, element) for each channel from 0 to
 * channels - 1 and each array of `arrays` (ElementArrays, in refresh order)
 * that has an element for the channel. Throws MissingRow on reaching a
 * channel at or above `rows`, before any call for it.
 */
template <typename Arrays, typename Field>
void forEachChannelField(const Arrays &arrays, int rows, int channels, Field &&field)
{
	for (int ch = 0; ch < channels; ++ch) {
		if (ch >= rows)
			throw MissingRow(ch);
		for (const auto &array : arrays) {
			if (const std::optional<int> element = array.elementOf(ch))
				field(ch, array, *element);
		}
	}
}

/* The calls of one field of a channel, by class, in their order, as its refresh makes them. */
std::vector<PlannedCall> fieldCalls(FieldClass field, const QString &parameter, std::int16_t channel);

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
 * frame that is not declared. Empty for a sound table.
 */
QStringList checkSpec(const PanelSpec &spec);

} // namespace voltaryx::panels

#endif
