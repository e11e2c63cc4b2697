/*
 * Checks that InstrumentActionGuard admits one action at a time: a second guard made inside the
 * first is not acquired and does not clear the running flag, and a new guard acquires once the
 * outer one ends.
 */
#include "InstrumentGuard.h"

#include <gtest/gtest.h>

namespace {

TEST(InstrumentGuard, SecondActionInsideTheFirstIsRefused)
{
    EXPECT_FALSE(instrument_action_running());
    {
        InstrumentActionGuard outer;
        EXPECT_TRUE(outer.acquired());
        EXPECT_TRUE(instrument_action_running());
        {
            InstrumentActionGuard inner;
            EXPECT_FALSE(inner.acquired());
        }
        // The refused guard does not release the running action.
        EXPECT_TRUE(instrument_action_running());
    }
    EXPECT_FALSE(instrument_action_running());
    InstrumentActionGuard next;
    EXPECT_TRUE(next.acquired());
}

} // namespace
