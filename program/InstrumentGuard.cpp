#include "InstrumentGuard.h"

namespace {
bool action_running = false;
}

InstrumentActionGuard::InstrumentActionGuard() : acquired_(!action_running)
{
    if (acquired_)
        action_running = true;
}

InstrumentActionGuard::~InstrumentActionGuard()
{
    if (acquired_)
        action_running = false;
}

bool instrument_action_running()
{
    return action_running;
}
