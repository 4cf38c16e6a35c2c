#ifndef VOLTARYX_WIDGETS_NUMERICFIELD_H
#define VOLTARYX_WIDGETS_NUMERICFIELD_H

#include <QLineEdit>
#include <QString>

#include <optional>

namespace voltaryx::widgets {

/*
 * A numeric field: a number shown through a format text (see
 * NumberFormat.h), either editable or as a read-only indicator.
 *
 * Editable fields stand on the window background (QPalette::Base); the
 * operator types a number, optionally with the shown prefix and unit, and
 * commits it with Enter or by leaving the field. A commit that changes the
 * value raises ValueChange(Index, Value) and shows the new value; text that
 * does not read as a number gives the shown value back, and so does Esc.
 * Leaving the field without typing commits nothing.
 *
 * Indicator fields stand on the button face (QPalette::Button), take no
 * focus and cannot be edited.
 *
 * setValue() and setFormat() only store and show; they never raise
 * ValueChange.
 */
class NumericField : public QLineEdit
{
	Q_OBJECT

public:
	enum class Mode { Editable, Indicator };

	explicit NumericField(Mode mode = Mode::Editable, QWidget *parent = nullptr);

	double value() const { return value_; }
	void setValue(double value);

	QString format() const { return format_; }
	void setFormat(const QString &format);

	Mode mode() const { return mode_; }
	void setMode(Mode mode);

	/* The position of this control in its control array, sent with ValueChange. */
	int index() const { return index_; }
	void setIndex(int index) { index_ = index; }

Q_SIGNALS:
	void ValueChange(int Index, double Value);

protected:
	void keyPressEvent(QKeyEvent *event) override;

private:
	void commit();
	void showValue();
	const QString &formattedValue();

	// What formatNumber() gave for the value and format last shown, so that a
	// refresh that brings the same value again formats nothing.
	struct Formatted {
		double value;
		QString format;
		QString text;
	};

	Mode mode_;
	double value_ = 0.0;
	QString format_;
	int index_ = 0;
	std::optional<Formatted> formatted_;
};

} // namespace voltaryx::widgets

#endif
