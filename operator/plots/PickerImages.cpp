#include "plots/PickerImages.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace voltaryx::plots {
namespace {

QPixmap draw(const std::function<void(QPainter &)> &paint)
{
	QPixmap image(kPickerImageSide, kPickerImageSide);
	image.fill(Qt::transparent);
	QPainter painter(&image);
	painter.setRenderHint(QPainter::Antialiasing);
	paint(painter);
	return image;
}

// A framed chart with a rising trace.
void paintParameter(QPainter &p)
{
	p.setPen(QPen(QColor(40, 40, 40), 1));
	p.setBrush(QColor(250, 250, 250));
	p.drawRect(QRectF(1.5, 1.5, 13, 13));
	QPainterPath trace;
	trace.moveTo(3, 12);
	trace.lineTo(6, 8);
	trace.lineTo(8, 10);
	trace.lineTo(13, 4);
	p.setPen(QPen(QColor(0, 150, 0), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
	p.setBrush(Qt::NoBrush);
	p.drawPath(trace);
}

// A red ring crossed by a bar from top left to bottom right.
void paintNoDrop(QPainter &p)
{
	const QColor red(210, 0, 0);
	p.setPen(Qt::NoPen);
	p.setBrush(Qt::white);
	p.drawEllipse(QRectF(1, 1, 14, 14));
	p.setPen(QPen(red, 2.4));
	p.setBrush(Qt::NoBrush);
	p.drawEllipse(QRectF(2.2, 2.2, 11.6, 11.6));
	p.drawLine(QPointF(4.2, 4.2), QPointF(11.8, 11.8));
}

// A round connector with its centre pin and a lead.
void paintChannel(QPainter &p)
{
	p.setPen(QPen(QColor(60, 60, 60), 1));
	p.setBrush(QColor(200, 160, 40));
	p.drawEllipse(QRectF(1.5, 3.5, 9, 9));
	p.setBrush(QColor(60, 60, 60));
	p.drawEllipse(QRectF(4.5, 6.5, 3, 3));
	p.setPen(QPen(QColor(200, 0, 0), 2, Qt::SolidLine, Qt::RoundCap));
	p.drawLine(QPointF(10.5, 8), QPointF(15, 8));
}

// A green circuit board with edge contacts and a chip.
void paintBoard(QPainter &p)
{
	p.setPen(QPen(QColor(0, 70, 0), 1));
	p.setBrush(QColor(20, 140, 60));
	p.drawRect(QRectF(1.5, 2.5, 13, 10));
	p.setPen(Qt::NoPen);
	p.setBrush(QColor(230, 180, 40));
	for (int x = 3; x <= 12; x += 3)
		p.drawRect(QRectF(x, 12.5, 2, 2.5));
	p.setBrush(QColor(30, 30, 30));
	p.drawRect(QRectF(5, 5, 6, 4));
}

} // namespace

std::array<QPixmap, 4> drawPickerImages()
{
	return {draw(paintParameter), draw(paintNoDrop), draw(paintChannel), draw(paintBoard)};
}

} // namespace voltaryx::plots
