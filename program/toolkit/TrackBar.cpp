/*
 * Configures a vertical QSlider over min..max, minimum on top, stepping by one, and forwards each
 * valueChanged to OnChange through fire.
 */
#include "toolkit/TrackBar.h"

#include "toolkit/Handlers.h"

TTrackBar::TTrackBar(QWidget *parent, int min, int max) : QSlider(Qt::Vertical, parent)
{
    setRange(min, max);
    setInvertedAppearance(true);
    setInvertedControls(true);
    setTickPosition(QSlider::TicksBothSides);
    setTickInterval(1);
    setSingleStep(1);
    setPageStep(1);
    connect(this, &QSlider::valueChanged, this, [this] { fire(OnChange, this); });
}
