#ifndef VOLTARYX_PANELS_REFRESHPLAN_H
#define VOLTARYX_PANELS_REFRESHPLAN_H

#include "forms/PowerSupply.h"
#include "panels/PanelSpec.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

namespace voltaryx::panels {

class FieldBehaviour;

/*
 * One element array of a panel as the refresh sees it: every run of the
 * table with its control name, and the map between channels and elements.
 */
class ElementArray
{
public:
	ElementArray(const ColumnSpec &first, int rows);
	void addRun(const ColumnSpec &run);

	QString control() const { return control_; }
	QString parameter() const { return parameter_; }
	QString unit() const { return unit_; }
	FieldClass field() const { return field_; }
	/* The behaviour of its field class. */
	const FieldBehaviour &behaviour() const { return *behaviour_; }
	const std::vector<const ColumnSpec *> &runs() const { return runs_; }

	/* The element that shows `channel`, or none. */
	std::optional<int> elementOf(int channel) const;
	/* The run that places `element`, or null. */
	const ColumnSpec *runOf(int element) const;
	/* The channel that `element` shows (for the writes); -1 for none. */
	int channelOf(int element) const;
	/* Elements 0 to count() - 1 exist (some may belong to no run). */
	int count() const;
	/* The last channel of a run, kLastRow resolved. */
	int lastChannel(const ColumnSpec &run) const;

private:
	QString control_, parameter_, unit_;
	FieldClass field_;
	const FieldBehaviour *behaviour_;
	int rows_;
	std::vector<const ColumnSpec *> runs_;
};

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

/* A call on the control that a refresh makes. */
struct PlannedCall {
	enum class Member { GetCrateMap, ParameterValue, ParameterProperty, ChannelName };
	Member member;
	QString parameter;                   // ParameterValue, ParameterProperty
	QString property;                    // ParameterProperty: "Exp"
	std::optional<std::int16_t> channel; // none: a board parameter
	bool operator==(const PlannedCall &) const = default;
};

/* What the result of a call is read as: text, a 16-bit or 32-bit integer, a single-precision number. */
enum class ReadAs { Text, Short, Long, Single };

/* A call of a field's refresh and what its result is read as. */
struct FieldRead {
	PlannedCall call;
	ReadAs as;
};

/* The result of a FieldRead, of the type it asked for. */
using Reading = std::variant<QString, std::int16_t, std::int32_t, float>;

/*
 * Makes the call of `read` on the control for `slot` and converts its
 * result; a failure of either throws as the control's members do.
 * GetCrateMap is not a read: it throws std::invalid_argument.
 */
Reading runRead(const forms::PowerSupply &h, std::int16_t slot, const FieldRead &read);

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
