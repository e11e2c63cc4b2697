/*
 * Owner-drawn panel: setters store the caption, colours and bevel and ask for a repaint, and
 * paintEvent draws from those fields, fill first, then bevel rings, then caption; a left press and
 * release inside fires OnClick.
 */
#include "toolkit/Panel.h"

#include "toolkit/Handlers.h"
#include "toolkit/Latin1.h"

#include <QMouseEvent>
#include <QPainter>

TPanel::TPanel(QWidget *parent, const std::string &caption) : QWidget(parent), caption_(caption)
{
    // The caption is painted, not held by a child label, so it is given as the accessible name
    // too.
    setAccessibleName(qstr(caption));
}

void TPanel::SetCaption(const std::string &caption)
{
    caption_ = caption;
    setAccessibleName(qstr(caption));
    update();
}

void TPanel::SetCaptionAlignment(Qt::Alignment alignment)
{
    caption_alignment_ = alignment;
    update();
}

void TPanel::SetColor(const TColor &colour)
{
    colour_ = colour;
    update();
}

void TPanel::SetBevelOuter(TBevelCut bevel)
{
    bevel_outer_ = bevel;
    update();
}

void TPanel::SetBevelWidth(int width)
{
    bevel_width_ = width;
    update();
}

void TPanel::SetFontColour(const TColor &colour)
{
    font_colour_ = colour;
    update();
}

void TPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colour_.qcolor());
    if (bevel_outer_ != TBevelCut::bvNone) {
        const QColor light = palette().color(QPalette::Light);
        const QColor dark = palette().color(QPalette::Dark);
        // Raised puts the light colour top-left and the dark bottom-right; lowered swaps them.
        const QColor top_left = bevel_outer_ == TBevelCut::bvRaised ? light : dark;
        const QColor bottom_right = bevel_outer_ == TBevelCut::bvRaised ? dark : light;
        for (int i = 0; i < bevel_width_; ++i) {
            // Ring i runs from (i, i) to (width-2-i, height-2-i): with width 2 on a 100x20 panel,
            // ring 0 is (0,0)-(98,18) and ring 1 is (1,1)-(97,17).
            const QRect r = rect().adjusted(i, i, -i - 1, -i - 1);
            painter.setPen(top_left);
            painter.drawLine(r.topLeft(), r.topRight());
            painter.drawLine(r.topLeft(), r.bottomLeft());
            painter.setPen(bottom_right);
            painter.drawLine(r.bottomLeft(), r.bottomRight());
            painter.drawLine(r.topRight(), r.bottomRight());
        }
    }
    if (!caption_.empty()) {
        painter.setPen(font_colour_.qcolor());
        painter.setFont(font());
        // With a bevel of width 1 the text keeps 5 pixels from each edge; without a bevel, 2.
        const int margin = bevel_outer_ == TBevelCut::bvNone ? 2 : bevel_width_ + 4;
        painter.drawText(rect().adjusted(margin, margin, -margin, -margin), static_cast<int>(caption_alignment_),
                         qstr(caption_));
    }
}

void TPanel::mousePressEvent(QMouseEvent *event)
{
    pressed_ = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void TPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the panel, or after a press that was not the left button, is no click.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    QWidget::mouseReleaseEvent(event);
    if (click)
        fire(OnClick, this);
}
