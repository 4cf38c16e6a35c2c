/*
 * A line edit that shows value_ through formatNumber and reads edits back with parseNumber when
 * editing finishes. showValue is the only writer of the text and clears the modified flag, so
 * isModified tells commit and Esc whether the operator has typed since.
 */
#include "widgets/NumericField.h"

#include "widgets/NumberFormat.h"

#include <QKeyEvent>

namespace voltaryx::widgets {

NumericField::NumericField(Mode mode, QWidget *parent) : QLineEdit(parent), mode_(mode)
{
	setAlignment(Qt::AlignRight | Qt::AlignVCenter);
	// The initializer only stores mode_; setMode applies the read-only state, focus policy and
	// palette.
	setMode(mode);
	connect(this, &QLineEdit::editingFinished, this, &NumericField::commit);
	showValue();
}

void NumericField::setValue(double value)
{
	value_ = value;
	showValue();
}

void NumericField::setFormat(const QString &format)
{
	format_ = format;
	showValue();
}

void NumericField::setMode(Mode mode)
{
	mode_ = mode;
	const bool indicator = mode == Mode::Indicator;
	setReadOnly(indicator);
	setFocusPolicy(indicator ? Qt::NoFocus : Qt::StrongFocus);
	QPalette colours = palette();
	const QPalette defaults;
	colours.setColor(QPalette::Base, indicator ? defaults.color(QPalette::Button) : defaults.color(QPalette::Base));
	setPalette(colours);
}

void NumericField::keyPressEvent(QKeyEvent *event)
{
	if (event->key() == Qt::Key_Escape && isModified()) {
		showValue();
		event->accept();
		return;
	}
	QLineEdit::keyPressEvent(event);
}

void NumericField::commit()
{
	if (!isModified())
		return;
	const std::optional<double> typed = parseNumber(text(), format_);
	// Text that does not read as a number, or the same value, restores the shown text without a
	// signal.
	if (typed && *typed != value_) {
		value_ = *typed;
		showValue();
		Q_EMIT ValueChange(index_, value_);
		return;
	}
	showValue();
}

const QString &NumericField::formattedValue()
{
	// Compared bit for bit, so a stored NaN still finds its cached text.
	if (!formatted_ || !identical(formatted_->value, value_) || formatted_->format != format_)
		formatted_ = Formatted{value_, format_, formatNumber(value_, format_)};
	return formatted_->text;
}

void NumericField::showValue()
{
	// A refresh that brings the same text again costs no layout and no repaint.
	const QString shown = formattedValue();
	// Skips only when setText, setModified and setCursorPosition would change nothing.
	if (shown == text() && !isModified() && cursorPosition() == 0)
		return;
	setText(shown);
	setModified(false);
	setCursorPosition(0);
}

} // namespace voltaryx::widgets
