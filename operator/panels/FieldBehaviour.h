#ifndef VOLTARYX_PANELS_FIELDBEHAVIOUR_H
#define VOLTARYX_PANELS_FIELDBEHAVIOUR_H

#include "forms/Form.h"
#include "forms/PowerSupply.h"
#include "panels/FieldReads.h"
#include "panels/PanelSpec.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

namespace voltaryx::panels {

/*
 * Where the edits of a panel's fields go: the window that holds them. A
 * field class connects its controls here; the window runs the writes.
 */
class FieldEdits
{
public:
	using Write = std::function<void(const forms::PowerSupply &h, std::int16_t slot)>;

	/* The window: the receiver of the controls' signals, which cuts them when it goes. */
	virtual forms::Form &window() = 0;
	/* Runs `call` for the window's slot; a refusal is reported as `what`, and the window stays open. */
	virtual void write(const QString &what, const Write &call) = 0;

protected:
	~FieldEdits() = default;
};

/*
 * The behaviour of a field class, written once: what refreshing one field
 * costs (the calls, in their order, which the call plan lists and the
 * refresh makes), how the readings are shown, whether the focus guard
 * applies, the control that shows the field and how an edit is written
 * back. The tables only name the class of each column.
 */
class FieldBehaviour
{
public:
	/* Whether the refresh leaves the field alone while it is the active control. */
	virtual bool guarded() const = 0;
	/* The calls that refreshing the field of `channel` makes, in their order. */
	virtual std::vector<FieldRead> reads(const QString &parameter, std::int16_t channel) const = 0;
	/* A new control for element `element` of a run. */
	virtual QWidget *make(const ColumnSpec &run, int element, QWidget *parent) const = 0;
	/* Shows the readings, as reads() listed them, in `control`. */
	virtual void show(QWidget *control, const ElementArray &column, const std::vector<Reading> &readings) const = 0;
	/* Sends what the operator edits in element `element` of `column` to `edits`; nothing for a read-only field. */
	virtual void connectEdits(QWidget *control, int element, const ElementArray &column, FieldEdits &edits) const;

protected:
	~FieldBehaviour() = default;
};

/* The one definition of each field class. */
const FieldBehaviour &behaviourOf(FieldClass field);

/* Whether the refresh leaves a field of this class alone while it is the active control. */
bool isGuarded(FieldClass field);

/*
 * The behaviour of a kind of board field, written once as a field class's is:
 * the one call a refresh makes for it, its control, how it shows the
 * reading and what an activation of the window reads for it.
 */
class BoardFieldBehaviour
{
public:
	virtual FieldRead read(const QString &parameter) const = 0;
	virtual QWidget *make(const BoardFieldSpec &field, QWidget *parent) const = 0;
	virtual void show(QWidget *control, const Reading &reading) const = 0;
	/*
	 * What the window's activation sets in `control` from the properties of
	 * board parameter `parameter` of `slot`; nothing by default. A failed
	 * read leaves the control as it was: a lost link shows at the next refresh.
	 */
	virtual void activate(const forms::PowerSupply &h, std::int16_t slot, const QString &parameter,
	                      QWidget *control) const;

protected:
	~BoardFieldBehaviour() = default;
};

const BoardFieldBehaviour &behaviourOf(BoardFieldKind kind);

} // namespace voltaryx::panels

#endif
