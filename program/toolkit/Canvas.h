#pragma once
// Drawing surface handed to owner-draw handlers: a brush colour for filling, a font
// colour for text, and the two operations the handlers use. Valid only while the
// handler runs.
#include "toolkit/Colors.h"

#include <string>

class QPainter;

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0; // exclusive
    int Bottom = 0; // exclusive
};

class TCanvas
{
public:
    TColor BrushColor = clWindow;
    TColor FontColor = clWindowText;

    void FillRect(const TRect &rect);
    // Writes text with its left and top edges at (x, y), clipped to rect.
    void TextRect(const TRect &rect, int x, int y, const std::string &text);

    QPainter *painter = nullptr;
};
