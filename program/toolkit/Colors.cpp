/*
 * Fixed colours convert directly; system colours read the current application palette on each
 * call.
 */
#include "toolkit/Colors.h"

#include <QApplication>

QColor TColor::qcolor() const
{
    if (role_ == QPalette::NoRole)
        return QColor::fromRgb(rgb_);
    return QApplication::palette().color(group_, role_);
}
