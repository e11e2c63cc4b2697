// Automatic refreshing of the Setup page: its period, its end on a failed refresh, and
// a tick that arrives while an instrument answer is late.
#include "InstrumentGuard.h"
#include "e2e_support.h"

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
    // refreshing goes on.
    EXPECT_EQ(frames(), refresh_frames());
    EXPECT_EQ(form->StatusBar1->PanelText(1), "Firmware Version A50000000000005A");
    EXPECT_EQ(form->StatusLabel1->Caption(), "status = QOR_SUCCESS");
    EXPECT_TRUE(form->AutoUpdateCheckBox->Checked());
    EXPECT_TRUE(form->Timer1->Enabled());
    // The click during the wait went back to the former item and wrote nothing; the
    // refresh then showed what the instrument holds.
    EXPECT_EQ(mode_item_after_click, 0);
    EXPECT_EQ(instrument.reg16(sim::reg::kMode), 0x0020);
    EXPECT_EQ(form->ModeGroup->ItemIndex(), 2);
    EXPECT_EQ(form->ProgramLog->LineCount(), 0);

    // The next tick refreshes again, at once answered.
    const std::size_t ticks_before = recorder.ticks.size();
    ASSERT_TRUE(run_until([&] { return version_reads() == 2 && !instrument_action_running(); }, 2500));
    EXPECT_EQ(recorder.ticks.size(), ticks_before + 1);
    EXPECT_FALSE(recorder.during_action.back());
    EXPECT_EQ(frames().size(), 2 * refresh_frames().size());
    EXPECT_TRUE(form->Timer1->Enabled());
    form->AutoUpdateCheckBox->click();
}

} // namespace
} // namespace e2e
