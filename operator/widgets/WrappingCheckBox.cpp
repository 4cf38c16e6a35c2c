#include "widgets/WrappingCheckBox.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace voltaryx::widgets {

WrappingCheckBox::WrappingCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent) {}

void WrappingCheckBox::paintEvent(QPaintEvent *)
{
	QStylePainter painter(this);
	QStyleOptionButton option;
	initStyleOption(&option);
	const QString caption = option.text;
	option.text.clear();
	painter.drawControl(QStyle::CE_CheckBox, option);
	QRect room = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
	room.setRight(rect().right());
	painter.drawItemText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, option.palette, isEnabled(),
	                     caption, QPalette::WindowText);
}

bool WrappingCheckBox::hitButton(const QPoint &pos) const
{
	return rect().contains(pos);
}

} // namespace voltaryx::widgets
