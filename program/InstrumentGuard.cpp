#include "InstrumentGuard.h"

#include "toolkit/Handlers.h"

#include <utility>

namespace {
InstrumentAction holder = InstrumentAction::none;
std::function<void()> click_after_refresh;
}

InstrumentActionGuard::InstrumentActionGuard(InstrumentAction action) : acquired_(holder == InstrumentAction::none)
{
    if (acquired_)
        holder = action;
}

InstrumentActionGuard::~InstrumentActionGuard()
{
    if (!acquired_)
        return;
    const bool refresh_ends = holder == InstrumentAction::refresh;
    holder = InstrumentAction::none;
    if (!refresh_ends || !click_after_refresh)
        return;
    // The kept click runs as a handler of its own: it takes the guard afresh, and an
    // exception it raises is shown like any handler's, never leaving this destructor.
    const std::function<void()> click = std::exchange(click_after_refresh, nullptr);
    run_handler(click);
}

bool instrument_action_running()
{
    return holder != InstrumentAction::none;
}

InstrumentAction running_instrument_action()
{
    return holder;
}

void run_after_refresh(std::function<void()> click)
{
    click_after_refresh = std::move(click);
}
