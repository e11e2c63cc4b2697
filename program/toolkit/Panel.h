#pragma once
// A panel: a coloured area with a caption and an outer bevel (none, raised or lowered)
// of a given width; it can hold other controls and raises a click event.
#include "toolkit/Colors.h"
#include "toolkit/Events.h"

#include <QWidget>
#include <string>

enum class TBevelCut { bvNone, bvRaised, bvLowered };

class TPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TPanel(QWidget *parent = nullptr, const std::string &caption = {});

    std::string Caption() const { return caption_; }
    void SetCaption(const std::string &caption);
    // Where the caption sits; centred unless told otherwise.
    void SetCaptionAlignment(Qt::Alignment alignment);
    TColor Color() const { return colour_; }
    void SetColor(const TColor &colour);
    TBevelCut BevelOuter() const { return bevel_outer_; }
    void SetBevelOuter(TBevelCut bevel);
    int BevelWidth() const { return bevel_width_; }
    void SetBevelWidth(int width);
    void SetFontColour(const TColor &colour);

    TNotifyEvent OnClick;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::string caption_;
    Qt::Alignment caption_alignment_ = Qt::AlignCenter;
    TColor colour_ = clBtnFace;
    TColor font_colour_ = clWindowText;
    TBevelCut bevel_outer_ = TBevelCut::bvRaised;
    int bevel_width_ = 1;
    bool pressed_ = false;
};
