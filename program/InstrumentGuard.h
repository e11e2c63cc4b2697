#pragma once
// The program's one guard against starting an instrument action inside another.
// The library dispatches window events while it waits for the instrument, so a click or
// a timer tick can run a second handler during a library call; the library is not
// re-entrant. Every handler that calls the library takes this guard first and does
// nothing when it is not acquired.
class InstrumentActionGuard
{
public:
    InstrumentActionGuard();
    ~InstrumentActionGuard();
    InstrumentActionGuard(const InstrumentActionGuard &) = delete;
    InstrumentActionGuard &operator=(const InstrumentActionGuard &) = delete;

    // False when another instrument action is running.
    bool acquired() const { return acquired_; }

private:
    bool acquired_;
};

// True while a handler holds the guard.
bool instrument_action_running();
