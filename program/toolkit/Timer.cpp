/*
 * Wraps a QTimer that raises OnTimer through fire on each timeout, starting at a 1000 ms interval.
 */
#include "toolkit/Timer.h"

#include "toolkit/Handlers.h"

TTimer::TTimer(QObject *parent) : QObject(parent)
{
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, [this] { fire(OnTimer, this); });
}

void TTimer::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    if (enabled)
        timer_.start();
    else
        timer_.stop();
}

void TTimer::SetInterval(int milliseconds)
{
    timer_.setInterval(milliseconds);
    // Only an enabled timer is restarted, so SetInterval never starts a stopped one.
    if (enabled_)
        timer_.start();
}
