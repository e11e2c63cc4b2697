#pragma once
// The form's fonts: Tahoma, the face every page is laid out for, at a given character
// height in pixels; the desktop's sans-serif face where Tahoma is not to be had.
#include "toolkit/Colors.h"

#include <QFont>

// Makes Tahoma available to the application when the system does not have it: registers
// the metric-compatible copy that Debian's fonts-wine package keeps outside the system's
// font configuration. Called once the application object exists, before any window.
void load_design_font();

QFont sans_font(int pixel_height, bool bold = false);

// Sets the font and its colour on a widget (the colour as the widget's text roles).
class QWidget;
void set_font(QWidget *widget, int pixel_height, bool bold, const TColor &colour);
void set_font_colour(QWidget *widget, const TColor &colour);
