#pragma once
// Named colours of the window toolkit. Fixed colours carry their red, green and blue;
// system colours name a role of the application's palette and are looked up when
// painted, so they follow the desktop's theme.
#include <QColor>
#include <QPalette>

class TColor
{
public:
    constexpr TColor(int red, int green, int blue) : rgb_(qRgb(red, green, blue)), role_(QPalette::NoRole) {}
    static constexpr TColor system(QPalette::ColorGroup group, QPalette::ColorRole role)
    {
        return TColor(group, role);
    }

    QColor qcolor() const;
    constexpr bool operator==(const TColor &other) const
    {
        return role_ == other.role_ && group_ == other.group_ && (role_ != QPalette::NoRole || rgb_ == other.rgb_);
    }

private:
    constexpr TColor(QPalette::ColorGroup group, QPalette::ColorRole role) : rgb_(0), group_(group), role_(role) {}
    QRgb rgb_;
    QPalette::ColorGroup group_ = QPalette::Active;
    QPalette::ColorRole role_;
};

inline constexpr TColor clGreen{0, 128, 0};
inline constexpr TColor clNavy{0, 0, 128};
inline constexpr TColor clWhite{255, 255, 255};
inline constexpr TColor clBtnFace = TColor::system(QPalette::Active, QPalette::Button);
inline constexpr TColor clWindow = TColor::system(QPalette::Active, QPalette::Base);
inline constexpr TColor clWindowText = TColor::system(QPalette::Active, QPalette::WindowText);
inline constexpr TColor clBtnShadow = TColor::system(QPalette::Disabled, QPalette::WindowText);
inline constexpr TColor clHighlight = TColor::system(QPalette::Active, QPalette::Highlight);
inline constexpr TColor clHighlightText = TColor::system(QPalette::Active, QPalette::HighlightedText);
