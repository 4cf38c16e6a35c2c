#ifndef VOLTARYX_PANELS_FIELDREADS_H
#define VOLTARYX_PANELS_FIELDREADS_H

#include "panels/PanelSpec.h"
#include "plots/ControlReads.h"

#include <QString>

#include <optional>
#include <vector>

namespace voltaryx::panels {

/*
 * What the field behaviours and the refresh share: an element array of a
 * panel and the reads on the control that a field's refresh makes.
 */

using PlannedCall = plots::ControlCall;
using plots::FieldRead;
using plots::ReadAs;
using plots::Reading;
using plots::runRead;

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
	int rows_;
	std::vector<const ColumnSpec *> runs_;
};

} // namespace voltaryx::panels

#endif
