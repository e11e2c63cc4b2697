#include "toolkit/Fonts.h"

#include <QFontDatabase>
#include <QWidget>

QFont sans_font(int pixel_height, bool bold)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixel_height);
    font.setBold(bold);
    return font;
}

void set_font(QWidget *widget, int pixel_height, bool bold, const TColor &colour)
{
    widget->setFont(sans_font(pixel_height, bold));
    set_font_colour(widget, colour);
}

void set_font_colour(QWidget *widget, const TColor &colour)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Active, role, colour.qcolor());
        palette.setColor(QPalette::Inactive, role, colour.qcolor());
    }
    widget->setPalette(palette);
}
