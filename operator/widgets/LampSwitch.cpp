/*
 * Paints a checkable QAbstractButton either as a round lamp or as a switch, its on/off value being
 * the button's checked state. setKind sets focus, mouse transparency and cursor so that a lamp
 * cannot be operated, and hitButton and keyPressEvent refuse lamps again. paintEvent picks
 * paintLamp, the sliding paintSwitch, or paintPushSwitch for a near-square switch. ValueChange
 * follows only the operator's clicked().
 */
#include "widgets/LampSwitch.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace voltaryx::widgets {
namespace {

constexpr int kLampSide = 18;
constexpr int kSwitchHeight = 20;
constexpr int kSwitchWidth = 40;
constexpr int kTextPadding = 6;

QColor dimmed(const QColor &color)
{
	// Keeps the hue, caps saturation at 160 and fixes the value at 70, so every colour dims to the
	// same darkness.
	return QColor::fromHsv(color.hsvHue(), std::min(color.hsvSaturation(), 160), 70);
}

} // namespace

LampSwitch::LampSwitch(Kind kind, QWidget *parent) : QAbstractButton(parent), kind_(kind)
{
	setCheckable(true);
	// Applies the focus, mouse and cursor settings that storing kind_ alone would not.
	setKind(kind);
	// clicked() comes only from the operator (mouse or space bar); setValue
	// goes through setChecked(), which does not raise it.
	connect(this, &QAbstractButton::clicked, this, [this](bool on) { Q_EMIT ValueChange(index_, on); });
}

void LampSwitch::setValue(bool on)
{
	setChecked(on);
}

void LampSwitch::setKind(Kind kind)
{
	kind_ = kind;
	const bool lamp = kind == Kind::Lamp;
	setFocusPolicy(lamp ? Qt::NoFocus : Qt::StrongFocus);
	// A lamp lets mouse events pass to the widget beneath.
	setAttribute(Qt::WA_TransparentForMouseEvents, lamp);
	setCursor(lamp ? Qt::ArrowCursor : Qt::PointingHandCursor);
	update();
}

void LampSwitch::setTexts(const QString &on_text, const QString &off_text)
{
	on_text_ = on_text;
	off_text_ = off_text;
	// The texts change sizeHint, so layouts are told to ask again.
	updateGeometry();
	update();
}

void LampSwitch::setOnColor(const QColor &color)
{
	on_color_ = color;
	update();
}

QSize LampSwitch::sizeHint() const
{
	if (kind_ == Kind::Lamp)
		return {kLampSide, kLampSide};
	const QFontMetrics metrics(font());
	const int text = std::max(metrics.horizontalAdvance(on_text_), metrics.horizontalAdvance(off_text_));
	// Widest text, room for the knob (the switch height) and padding at both ends: a 30-pixel text
	// gives 30 + 20 + 12 = 62; no text gives 40.
	const int width = text > 0 ? text + kSwitchHeight + 2 * kTextPadding : kSwitchWidth;
	return {std::max(width, kSwitchWidth), kSwitchHeight};
}

bool LampSwitch::hitButton(const QPoint &pos) const
{
	// Refuses lamps even if their mouse transparency is turned off.
	return kind_ == Kind::Switch && QAbstractButton::hitButton(pos);
}

void LampSwitch::keyPressEvent(QKeyEvent *event)
{
	if (kind_ == Kind::Lamp) {
		// Ignored keys go on to the parent widget.
		event->ignore();
		return;
	}
	QAbstractButton::keyPressEvent(event);
}

void LampSwitch::paintEvent(QPaintEvent *)
{
	QPainter painter(this);
	painter.setRenderHint(QPainter::Antialiasing);
	if (kind_ == Kind::Lamp)
		paintLamp(painter);
	else
		paintSwitch(painter);
}

void LampSwitch::paintLamp(QPainter &painter) const
{
	// The lamp fills the smaller side less 2 pixels and is centred in the other.
	const qreal side = std::min(width(), height()) - 2.0;
	const QRectF bezel((width() - side) / 2.0, (height() - side) / 2.0, side, side);
	// At least 1.5 pixels: an 18-pixel widget gives side 16 and a ring of about 1.78.
	const qreal ring = std::max(1.5, side / 9.0);
	const QRectF light = bezel.adjusted(ring, ring, -ring, -ring);

	painter.setPen(QPen(QColor(40, 40, 40), 1.0));
	painter.setBrush(QColor(120, 120, 120));
	painter.drawEllipse(bezel);

	const QColor base = value() ? on_color_ : dimmed(on_color_);
	// The bright spot sits a fifth of the light up and left of its centre, with a radius of 0.7 of
	// its width.
	QRadialGradient glow(light.center() - QPointF(light.width() / 5, light.height() / 5), light.width() * 0.7);
	glow.setColorAt(0.0, value() ? base.lighter(170) : base.lighter(130));
	glow.setColorAt(1.0, value() ? base : base.darker(140));
	painter.setPen(Qt::NoPen);
	painter.setBrush(glow);
	painter.drawEllipse(light);
}

void LampSwitch::paintSwitch(QPainter &painter) const
{
	// Too short for a sliding knob: a push button with a light in it.
	if (width() < 2 * height() && height() < 2 * width()) {
		paintPushSwitch(painter);
		return;
	}
	const bool vertical = height() > width();
	const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
	const qreal thickness = vertical ? track.width() : track.height();
	const qreal radius = thickness / 2.0;
	const bool on = value();

	QColor fill = on ? on_color_.darker(115) : palette().color(QPalette::Mid);
	// A disabled switch shows the same fill whatever its state.
	if (!isEnabled())
		fill = palette().color(QPalette::Disabled, QPalette::Button);
	painter.setPen(
	    QPen(hasFocus() ? palette().color(QPalette::Highlight) : QColor(70, 70, 70), hasFocus() ? 2.0 : 1.0));
	painter.setBrush(fill);
	painter.drawRoundedRect(track, radius, radius);

	// The knob sits at the on end (right, or top when vertical).
	const qreal knob_side = thickness - 4.0;
	QPointF knob_origin;
	if (vertical)
		knob_origin = {track.left() + 2.0, on ? track.top() + 2.0 : track.bottom() - 2.0 - knob_side};
	else
		knob_origin = {on ? track.right() - 2.0 - knob_side : track.left() + 2.0, track.top() + 2.0};
	const QRectF knob(knob_origin, QSizeF(knob_side, knob_side));
	QLinearGradient shade(knob.topLeft(), knob.bottomLeft());
	shade.setColorAt(0.0, QColor(250, 250, 250));
	shade.setColorAt(1.0, QColor(190, 190, 190));
	painter.setPen(QPen(QColor(90, 90, 90), 1.0));
	painter.setBrush(shade);
	painter.drawEllipse(knob);

	const QString &text = on ? on_text_ : off_text_;
	// Vertical switches show no text.
	if (text.isEmpty() || vertical)
		return;
	QRectF text_area = track;
	// The text fills the part of the track away from the knob.
	if (on)
		text_area.setRight(knob.left());
	else
		text_area.setLeft(knob.right());
	QFont bold = font();
	bold.setBold(true);
	painter.setFont(bold);
	painter.setPen(on ? QColor(10, 30, 10) : palette().color(QPalette::ButtonText));
	painter.drawText(text_area, Qt::AlignCenter, text);
}

} // namespace voltaryx::widgets

namespace voltaryx::widgets {

void LampSwitch::paintPushSwitch(QPainter &painter) const
{
	const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
	const bool on = value();
	QLinearGradient bevel(face.topLeft(), face.bottomLeft());
	const QColor button = palette().color(QPalette::Button);
	bevel.setColorAt(0.0, on ? button.darker(115) : button.lighter(110));
	bevel.setColorAt(1.0, on ? button : button.darker(115));
	painter.setPen(
	    QPen(hasFocus() ? palette().color(QPalette::Highlight) : QColor(70, 70, 70), hasFocus() ? 2.0 : 1.0));
	painter.setBrush(bevel);
	painter.drawRoundedRect(face, 3, 3);

	const qreal side = std::min(face.width(), face.height()) * 0.5;
	const QRectF light(face.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
	QColor colour = on ? on_color_ : dimmed(on_color_);
	if (!isEnabled())
		colour = palette().color(QPalette::Disabled, QPalette::Button).darker(120);
	painter.setPen(QPen(QColor(40, 40, 40), 1.0));
	painter.setBrush(colour);
	painter.drawEllipse(light);
}

} // namespace voltaryx::widgets
