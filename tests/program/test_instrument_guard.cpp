#include "InstrumentGuard.h"
#include "program_fixture.h"
#include "toolkit/Timer.h"

#include "Displayport_api_1.h"

#include <QThread>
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

// A handler that waits in the library lets a timer tick run; the tick's handler finds the
// guard taken and does nothing.
TEST(InstrumentGuard, TimerTickDuringAWaitIsSkipped)
{
    fake_library::reset();
    TTimer timer;
    int ticks = 0;
    int refreshed = 0;
    timer.OnTimer = [&](TObject *) {
        ++ticks;
        InstrumentActionGuard guard;
        if (!guard.acquired())
            return;
        ++refreshed;
    };
    timer.SetInterval(1);
    fake_library::Reply slow;
    slow.during = [&] {
        for (int i = 0; i < 200 && ticks == 0; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
    };
    fake_library::script("qor_set_mode", slow);
    timer.SetEnabled(true);
    {
        InstrumentActionGuard guard;
        ASSERT_TRUE(guard.acquired());
        uint32_t mode = 0x20;
        EXPECT_EQ(qor_set_mode(mode), 0u);
    }
    timer.SetEnabled(false);
    EXPECT_GE(ticks, 1);
    EXPECT_EQ(refreshed, 0);
    EXPECT_EQ(fake_library::count_of("qor_set_mode"), 1);
}

TEST(FakeLibrary, ScriptedRepliesThenDefaultsAndRecordedArguments)
{
    fake_library::reset();
    fake_library::Reply failed;
    failed.status = 0x80000001u;
    fake_library::script("qor_get_mode", failed);
    fake_library::Reply sink;
    sink.value = 0x21;
    fake_library::set_default("qor_get_mode", sink);
    uint32_t mode = 7;
    EXPECT_EQ(qor_get_mode(&mode), 0x80000001u);
    EXPECT_EQ(mode, 7u);
    EXPECT_EQ(qor_get_mode(&mode), 0u);
    EXPECT_EQ(mode, 0x21u);

    fake_library::Reply result;
    result.result_status = 0x40000000u;
    result.bytes = {1, 2, 3};
    result.start_timestamp = 5;
    fake_library::script("qor_results_read", result);
    uint32_t sequence, status, length;
    uint64_t start, end;
    uint8_t data[16];
    EXPECT_EQ(qor_results_read(&sequence, &status, &start, &end, &length, data), 0u);
    EXPECT_EQ(status, 0x40000000u);
    EXPECT_EQ(start, 5u);
    EXPECT_EQ(data[2], 3);
    EXPECT_EQ(data[3], 0);

    const uint8_t bytes[3] = {9, 8, 7};
    qor_edid_write(0x80000008u, 3, bytes);
    SetDeviceIP("127.0.0.1");
    const auto writes = fake_library::calls_of("qor_edid_write");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].args, (std::vector<uint64_t>{0x80000008u, 3}));
    EXPECT_EQ(writes[0].data, (std::vector<uint8_t>{9, 8, 7}));
    EXPECT_EQ(fake_library::calls().back().text, "127.0.0.1");
    fake_library::reset();
    EXPECT_TRUE(fake_library::calls().empty());
    EXPECT_EQ(qor_get_mode(&mode), 0u);
    EXPECT_EQ(mode, 0u);
}

} // namespace
