#ifndef VOLTARYX_WIDGETS_LAMPSWITCH_H
#define VOLTARYX_WIDGETS_LAMPSWITCH_H

#include <QAbstractButton>
#include <QColor>
#include <QString>

namespace voltaryx::widgets {

/*
 * An on/off button of the instrument kind, in one of two styles.
 *
 * As a lamp it only shows its value: a round light that fills the smaller
 * side of the widget, so a larger widget gives a larger lamp. It takes no
 * focus and ignores the mouse.
 *
 * As a switch the operator flips it with a click or the space bar. A wide
 * switch slides a knob; a nearly square one is a push button with a light
 * in it. A sliding switch may carry two texts, the one of its present state shown in its track ("Ena"
 * when on, "Dis" when off, say). A widget taller than wide draws a
 * vertical switch, on at the top.
 *
 * ValueChange(Index, Value) is raised when the operator flips the switch,
 * never when code calls setValue().
 */
class LampSwitch : public QAbstractButton
{
	Q_OBJECT

public:
	enum class Kind { Lamp, Switch };

	explicit LampSwitch(Kind kind = Kind::Lamp, QWidget *parent = nullptr);

	bool value() const { return isChecked(); }
	void setValue(bool on);

	Kind kind() const { return kind_; }
	void setKind(Kind kind);

	/* Texts shown for the on and the off state; empty texts show none. */
	void setTexts(const QString &on_text, const QString &off_text);
	QString onText() const { return on_text_; }
	QString offText() const { return off_text_; }

	/* The colour of the lit lamp or of the track of a switch that is on. */
	QColor onColor() const { return on_color_; }
	void setOnColor(const QColor &color);

	/* The position of this control in its control array, sent with ValueChange. */
	int index() const { return index_; }
	void setIndex(int index) { index_ = index; }

	QSize sizeHint() const override;

Q_SIGNALS:
	void ValueChange(int Index, bool Value);

protected:
	void paintEvent(QPaintEvent *event) override;
	bool hitButton(const QPoint &pos) const override;
	void keyPressEvent(QKeyEvent *event) override;

private:
	void paintLamp(QPainter &painter) const;
	void paintSwitch(QPainter &painter) const;
	void paintPushSwitch(QPainter &painter) const;

	Kind kind_;
	QString on_text_;
	QString off_text_;
	QColor on_color_{0x20, 0xE0, 0x30};
	int index_ = 0;
};

} // namespace voltaryx::widgets

#endif
