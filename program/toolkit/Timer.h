#pragma once
// A periodic timer: enabled, interval in milliseconds and the timer event.
#include "toolkit/Events.h"

#include <QTimer>

class TTimer : public QObject
{
    Q_OBJECT
public:
    explicit TTimer(QObject *parent = nullptr);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    int Interval() const { return timer_.interval(); }
    void SetInterval(int milliseconds);

    TNotifyEvent OnTimer;

private:
    QTimer timer_;
    bool enabled_ = false;
};
