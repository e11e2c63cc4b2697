/*
 * Static text whose 8-bit caption passes through Latin-1, with a background colour that SetColor
 * both paints and keeps for Color().
 */
#include "toolkit/Label.h"

#include "toolkit/Fonts.h"
#include "toolkit/Latin1.h"

TLabel::TLabel(QWidget *parent, const std::string &caption) : QLabel(parent)
{
    // Plain format, so a caption holding '<' shows as typed instead of as markup.
    setTextFormat(Qt::PlainText);
    SetCaption(caption);
}

std::string TLabel::Caption() const
{
    return stdstr(text());
}

void TLabel::SetCaption(const std::string &caption)
{
    setText(qstr(caption));
}

void TLabel::SetCentred(bool centred)
{
    setAlignment(centred ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
}

void TLabel::SetBold(bool bold)
{
    QFont f = font();
    f.setBold(bold);
    setFont(f);
}

void TLabel::SetFontColour(const TColor &colour)
{
    set_font_colour(this, colour);
}

void TLabel::SetColor(const TColor &colour)
{
    colour_ = colour;
    QPalette p = palette();
    p.setColor(QPalette::Window, colour.qcolor());
    setPalette(p);
    // Without auto-fill the Window colour set above is never painted.
    setAutoFillBackground(true);
}
