#pragma once
// The form's fonts: the desktop's sans-serif face at a given character height in pixels.
#include "toolkit/Colors.h"

#include <QFont>

QFont sans_font(int pixel_height, bool bold = false);

// Sets the font and its colour on a widget (the colour as the widget's text roles).
class QWidget;
void set_font(QWidget *widget, int pixel_height, bool bold, const TColor &colour);
void set_font_colour(QWidget *widget, const TColor &colour);
