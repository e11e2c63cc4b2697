#pragma once
// A rounded rectangle with a dotted outline, filled with its brush colour; used as a lamp.
#include "toolkit/Colors.h"

#include <QWidget>

class TShape : public QWidget
{
    Q_OBJECT
public:
    explicit TShape(QWidget *parent = nullptr);

    TColor BrushColor() const { return brush_; }
    void SetBrushColor(const TColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TColor brush_ = clBtnFace;
};
