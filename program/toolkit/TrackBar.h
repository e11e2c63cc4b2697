#pragma once
// A vertical track bar with its minimum at the top. Every change of the position raises
// the change event, also a change made from code; setting the same position raises none.
#include "toolkit/Events.h"

#include <QSlider>

class TTrackBar : public QSlider
{
    Q_OBJECT
public:
    explicit TTrackBar(QWidget *parent = nullptr, int min = 0, int max = 10);

    int Position() const { return value(); }
    void SetPosition(int position) { setValue(position); }
    void SetPageSize(int size) { setPageStep(size); }

    TNotifyEvent OnChange;
};
