/*
 * Builds a row of sunken plain-text labels, laid out left to right at their stored widths after
 * every addition and every resize, with the last label stretched to the bar's right edge.
 */
#include "toolkit/StatusBar.h"

#include "toolkit/Latin1.h"

#include <QLabel>

TStatusBar::TStatusBar(QWidget *parent) : QWidget(parent)
{
}

void TStatusBar::AddPanel(const std::string &text, int width)
{
    auto *label = new QLabel(qstr(text), this);
    label->setTextFormat(Qt::PlainText);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setIndent(2);
    panels_.push_back({label, width});
    arrange();
}

std::string TStatusBar::PanelText(int index) const
{
    return stdstr(panels_.at(static_cast<size_t>(index)).label->text());
}

void TStatusBar::SetPanelText(int index, const std::string &text)
{
    panels_.at(static_cast<size_t>(index)).label->setText(qstr(text));
}

int TStatusBar::PanelWidth(int index) const
{
    return panels_.at(static_cast<size_t>(index)).width;
}

void TStatusBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void TStatusBar::arrange()
{
    int x = 0;
    for (size_t i = 0; i < panels_.size(); ++i) {
        const bool last = i + 1 == panels_.size();
        // The last panel takes what is left, never below zero: a 300 wide bar with panels of 100
        // and 80 before it gives 120.
        const int w = last ? std::max(0, width() - x) : panels_[i].width;
        // Each label is two pixels narrower than its slot and starts one pixel down, leaving a gap
        // between panels.
        panels_[i].label->setGeometry(x, 1, w - 2, height() - 1);
        x += w;
    }
}
