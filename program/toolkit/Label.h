#pragma once
// A static text: caption, alignment, bold font, font colour and an optional background.
#include "toolkit/Colors.h"

#include <QLabel>
#include <string>

class TLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TLabel(QWidget *parent = nullptr, const std::string &caption = {});

    std::string Caption() const;
    void SetCaption(const std::string &caption);
    void SetCentred(bool centred);
    void SetBold(bool bold);
    void SetFontColour(const TColor &colour);
    // Paints the label's background in colour (a label is transparent until then).
    void SetColor(const TColor &colour);
    TColor Color() const { return colour_; }

private:
    TColor colour_ = clBtnFace;
};
