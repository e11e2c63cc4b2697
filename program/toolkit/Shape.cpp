/*
 * Paints the widget as a rounded rectangle filled with the brush colour and edged by a dotted line
 * in the palette's text colour; a new colour repaints it at once.
 */
#include "toolkit/Shape.h"

#include <QPainter>

TShape::TShape(QWidget *parent) : QWidget(parent)
{
}

void TShape::SetBrushColor(const TColor &colour)
{
    brush_ = colour;
    update();
}

void TShape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(brush_.qcolor());
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
    // Inset by half a pixel so the one-pixel pen lies inside the widget; the radius is a quarter
    // of the shorter side.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = std::min(box.width(), box.height()) / 4;
    painter.drawRoundedRect(box, radius, radius);
}
