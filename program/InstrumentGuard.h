#pragma once
// The program's one guard against starting an instrument action inside another.
// The library dispatches window events while it waits for the instrument, so a click or
// a timer tick can run a second handler during a library call; the library is not
// re-entrant. Every handler that calls the library takes this guard first and does
// nothing when it is not acquired.
//
// The guard knows whether the action holding it is a Setup page refresh. A click that
// arrives during a refresh may be kept (run_after_refresh) and is carried out as soon
// as the refresh releases the guard, so that automatic refreshing does not swallow it.
#include <functional>

enum class InstrumentAction { none, user_action, refresh };

class InstrumentActionGuard
{
public:
    explicit InstrumentActionGuard(InstrumentAction action = InstrumentAction::user_action);
    // Releases the guard; a refresh then carries out the click kept during it.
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
// The kind of action holding the guard; none when it is free.
InstrumentAction running_instrument_action();
// Keeps click for the moment the refresh that holds the guard releases it; a click kept
// before is replaced (the latest wins). Only for use while a refresh holds the guard.
void run_after_refresh(std::function<void()> click);
