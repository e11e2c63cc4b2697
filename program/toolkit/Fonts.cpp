#include "toolkit/Fonts.h"

#include <QFontDatabase>
#include <QWidget>

namespace {

const QString design_family = QStringLiteral("Tahoma");

} // namespace

void load_design_font()
{
    if (QFontDatabase::hasFamily(design_family))
        return;
    // Only the regular face: that package's bold face has the regular strokes on wider
    // spacing and does not read as bold, so bold text is drawn emboldened from the
    // regular face. A missing file leaves the system's sans-serif face in use.
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));
}

QFont sans_font(int pixel_height, bool bold)
{
    // The wider default face would cut the pages' tightest texts, such as the DPCD grid's
    // row headings; it stands in only when Tahoma is missing.
    QFont font = QFontDatabase::hasFamily(design_family) ? QFont(design_family)
                                                         : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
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
