// Automatic refreshing of the Setup page: its period, its end on a failed refresh, and
// a tick that arrives while an instrument answer is late.
#include "InstrumentGuard.h"
#include "e2e_support.h"

#include <random>

namespace e2e {
namespace {

using AutoRefreshTest = EndToEndTest;

// Records Timer1's ticks (time since attach, and whether an instrument action was
// waiting) before the page's own handler runs; puts the page's handler back at the end.
class TickRecorder
{
public:
    explicit TickRecorder(TForm1 &form) : timer_(form.Timer1), page_handler_(form.Timer1->OnTimer)
    {
        clock_.start();
        timer_->OnTimer = [this](TObject *sender) {
            ticks.push_back(clock_.elapsed());
            during_action.push_back(instrument_action_running());
            page_handler_(sender);
        };
    }
    ~TickRecorder() { timer_->OnTimer = page_handler_; }
    TickRecorder(const TickRecorder &) = delete;
    TickRecorder &operator=(const TickRecorder &) = delete;

    std::vector<qint64> ticks;
    std::vector<bool> during_action;

private:
    TTimer *timer_;
    TNotifyEvent page_handler_;
    QElapsedTimer clock_;
};

TEST_F(AutoRefreshTest, RefreshesEvery1500MsAndStopsWhenARefreshFails)
{
    instrument.setRegisters(sim::reg::kVersion, {0, 0, 0, 0, 0, 0, 0x15, 0x00});
    TickRecorder recorder(*form);

    form->AutoUpdateCheckBox->click();
    ASSERT_TRUE(form->Timer1->Enabled());
    QTest::qWait(3500);

    // Ticks at about 1500 and 3000 ms, each one refresh.
    ASSERT_EQ(recorder.ticks.size(), 2u);
    EXPECT_GE(recorder.ticks[0], 1400);
    EXPECT_LE(recorder.ticks[0], 1900);
    EXPECT_GE(recorder.ticks[1] - recorder.ticks[0], 1400);
    EXPECT_LE(recorder.ticks[1] - recorder.ticks[0], 1800);
    EXPECT_EQ(version_reads(), 2u);
    EXPECT_EQ(frames().size(), 2 * refresh_frames().size());
    EXPECT_EQ(form->StatusBar1->PanelText(1), "Firmware Version 0000000000001500");

    // The instrument drops the connection instead of answering the next version read.
    instrument.scriptReply({sim::ReplyKind::Close});
    ASSERT_TRUE(run_until([&] { return !form->AutoUpdateCheckBox->Checked(); }, 7000));
    ASSERT_TRUE(run_until([&] { return !instrument_action_running(); }, 1000));
    EXPECT_EQ(recorder.ticks.size(), 3u);
    EXPECT_FALSE(form->Timer1->Enabled());
    EXPECT_EQ(form->StatusBar1->PanelText(1), "Firmware Version ?");
    EXPECT_EQ(form->StatusLabel1->Caption(), "status = QOR_CONNECT_ERROR");
    EXPECT_EQ(form->StatusLabel2->Caption(), "status = QOR_CONNECT_ERROR");

    // No more ticks and no more instrument traffic.
    const std::size_t frames_after_failure = instrument.frameCount();
    QTest::qWait(1700);
    EXPECT_EQ(recorder.ticks.size(), 3u);
    EXPECT_EQ(instrument.frameCount(), frames_after_failure);
    EXPECT_EQ(form->ProgramLog->LineCount(), 0);
}

TEST_F(AutoRefreshTest, TickDuringALateAnswerStartsNoSecondRefresh)
{
    instrument.setRegisters(sim::reg::kVersion, {0xA5, 0, 0, 0, 0, 0, 0, 0x5A});
    instrument.setReg16(sim::reg::kMode, 0x0020);
    TickRecorder recorder(*form);
    form->AutoUpdateCheckBox->click();
    ASSERT_TRUE(form->Timer1->Enabled());

    // The version read is answered 1800 ms late: at least one tick of the 1500 ms timer
    // falls into the wait. Meanwhile the user also picks "Source".
    instrument.scriptReply({sim::ReplyKind::Normal, 1800});
    int mode_item_after_click = -1;
    QTimer::singleShot(300, [&] {
        form->ModeGroup->Button(3)->click();
        mode_item_after_click = form->ModeGroup->ItemIndex();
    });
    QElapsedTimer clock;
    clock.start();
    form->RefreshButton->click();
    const qint64 refresh_ms = clock.elapsed();

    EXPECT_GE(refresh_ms, 1700);
    ASSERT_GE(recorder.ticks.size(), 1u);
    for (std::size_t i = 0; i < recorder.ticks.size(); ++i)
        EXPECT_TRUE(recorder.during_action[i]) << "tick " << i;
    // The ticks were skipped: one refresh, five reads, and it succeeded, so automatic
    // refreshing goes on. The click during the wait kept its item and was carried out
    // once the refresh was over.
    std::vector<Bytes> expected = refresh_frames();
    expected.push_back(write_frame16(sim::reg::kMode, 0x0030));
    EXPECT_EQ(frames_once(expected.size()), expected);
    EXPECT_EQ(form->StatusBar1->PanelText(1), "Firmware Version A50000000000005A");
    EXPECT_EQ(form->StatusLabel1->Caption(), "status = QOR_SUCCESS");
    EXPECT_TRUE(form->AutoUpdateCheckBox->Checked());
    EXPECT_TRUE(form->Timer1->Enabled());
    EXPECT_EQ(mode_item_after_click, 3);
    EXPECT_EQ(instrument.reg16(sim::reg::kMode), 0x0030);
    EXPECT_EQ(form->ModeGroup->ItemIndex(), 3);
    EXPECT_EQ(log_lines(*form), std::vector<std::string>{"qor_set_mode(QOR_MODE_SOURCE_EMULATION_1) = 0x00000000"});

    // The next tick refreshes again, at once answered.
    const std::size_t ticks_before = recorder.ticks.size();
    ASSERT_TRUE(run_until([&] { return version_reads() == 2 && !instrument_action_running(); }, 2500));
    EXPECT_EQ(recorder.ticks.size(), ticks_before + 1);
    EXPECT_FALSE(recorder.during_action.back());
    EXPECT_EQ(frames().size(), 2 * refresh_frames().size() + 1);
    EXPECT_TRUE(form->Timer1->Enabled());
    form->AutoUpdateCheckBox->click();
}

// Ten clicks on the Mode group at random moments while "Auto Refresh" runs, every third
// one inside a refresh: each click reaches the instrument and the log, in order. A user
// clicks again only once the last click has shown, so no click replaces another.
TEST_F(AutoRefreshTest, EveryModeClickReachesTheInstrumentAndTheLog)
{
    static const char *const mode_names[] = {"QOR_MODE_OFFLINE", "QOR_MODE_SNOOP_1", "QOR_MODE_SINK_EMULATION_1",
                                             "QOR_MODE_SOURCE_EMULATION_1"};
    constexpr int click_count = 10;
    std::mt19937 random(1500);
    std::uniform_int_distribution<int> gap_ms(200, 600);
    std::uniform_int_distribution<int> offset_ms(0, 300);
    std::uniform_int_distribution<int> step(1, 3);

    std::vector<int> items;
    int inside_refresh = 0;
    int gap = gap_ms(random);
    int offset = offset_ms(random);
    QElapsedTimer since_logged;
    since_logged.start();
    QElapsedTimer refresh_seen;
    QTimer moments;
    QObject::connect(&moments, &QTimer::timeout, [&] {
        const int clicked = static_cast<int>(items.size());
        const bool refresh = running_instrument_action() == InstrumentAction::refresh;
        // The gap to the next click counts from the moment the last one was logged; every
        // third click also waits for a refresh and comes a random time into it.
        if (clicked == click_count || form->ProgramLog->LineCount() != clicked)
            since_logged.restart();
        if (!refresh)
            refresh_seen.invalidate();
        else if (!refresh_seen.isValid())
            refresh_seen.start();
        if (since_logged.elapsed() < gap || (clicked % 3 == 1 && (!refresh || refresh_seen.elapsed() < offset)))
            return;
        inside_refresh += refresh ? 1 : 0;
        const int item = (form->ModeGroup->ItemIndex() + step(random)) % 4;
        items.push_back(item);
        form->ModeGroup->Button(item)->click();
        EXPECT_EQ(form->ModeGroup->ItemIndex(), item);
        gap = gap_ms(random);
        offset = offset_ms(random);
    });
    form->AutoUpdateCheckBox->click();
    moments.start(5);
    ASSERT_TRUE(run_until([&] { return form->ProgramLog->LineCount() == click_count; }, 15000))
        << items.size() << " clicks, " << form->ProgramLog->LineCount() << " logged";
    ASSERT_TRUE(run_until([&] { return !instrument_action_running(); }, 1000));
    moments.stop();
    form->AutoUpdateCheckBox->click();

    std::vector<std::string> expected_lines;
    std::vector<Bytes> expected_writes;
    for (int item : items) {
        expected_lines.push_back(std::string("qor_set_mode(") + mode_names[item] + ") = 0x00000000");
        expected_writes.push_back(write_frame16(sim::reg::kMode, static_cast<uint16_t>(item << 4)));
    }
    std::vector<Bytes> writes;
    for (const Bytes &frame : frames())
        if (frame.front() == 0xF5)
            writes.push_back(frame);
    EXPECT_EQ(log_lines(*form), expected_lines);
    EXPECT_EQ(writes, expected_writes);
    EXPECT_EQ(instrument.reg16(sim::reg::kMode), items.back() << 4);
    EXPECT_EQ(form->ModeGroup->ItemIndex(), items.back());
    EXPECT_GE(inside_refresh, 3);
    EXPECT_GE(version_reads(), 3u);
}

} // namespace
} // namespace e2e
