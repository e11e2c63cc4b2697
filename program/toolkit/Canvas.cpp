/*
 * Draws for owner-draw handlers through the canvas's painter; without a painter, both operations
 * do nothing.
 */
#include "toolkit/Canvas.h"

#include "toolkit/Latin1.h"

#include <QPainter>

namespace {
QRect qrect(const TRect &rect)
{
    // TRect's right and bottom edges are exclusive and QRect's corners inclusive, so Left 0, Right
    // 10 covers x 0 to 9.
    return QRect(QPoint(rect.Left, rect.Top), QPoint(rect.Right - 1, rect.Bottom - 1));
}
} // namespace

void TCanvas::FillRect(const TRect &rect)
{
    if (painter)
        painter->fillRect(qrect(rect), BrushColor.qcolor());
}

void TCanvas::TextRect(const TRect &rect, int x, int y, const std::string &text)
{
    if (!painter)
        return;
    painter->save();
    painter->setClipRect(qrect(rect));
    painter->setPen(FontColor.qcolor());
    // drawText places the baseline at the point, so adding the ascent puts the text's top at y.
    const int ascent = painter->fontMetrics().ascent();
    painter->drawText(QPoint(x, y + ascent), qstr(text));
    painter->restore();
}
