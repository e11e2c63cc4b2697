// The Setup page driven as a user would: each action writes one register of the
// simulated instrument and one log line; a refresh reads the registers back into the
// page and writes nothing.
#include "InstrumentGuard.h"
#include "e2e_support.h"

namespace e2e {
namespace {

using SetupPageTest = EndToEndTest;

constexpr uint16_t hpd_input = 0x0001;
constexpr uint16_t irq_pulse_received = 0x0002;
constexpr uint16_t hpd_pulse_received = 0x0004;
constexpr uint16_t hpd_output = 0x0100;

// The three lamps, shape and label alike: lit green or unlit in the button face colour.
void expect_lamps(const TForm1 &form, bool plugged, bool irq, bool changed)
{
    const TShape *shapes[] = {form.PlugShape, form.IRQShape, form.ChangeShape};
    const TLabel *labels[] = {form.PlugLabel, form.IRQLabel, form.ChangeLabel};
    const bool lit[] = {plugged, irq, changed};
    for (int i = 0; i < 3; ++i) {
        const TColor expected = lit[i] ? clGreen : clBtnFace;
        EXPECT_TRUE(shapes[i]->BrushColor() == expected) << "lamp " << i;
        EXPECT_TRUE(labels[i]->Color() == expected) << "lamp " << i;
    }
}

TEST_F(SetupPageTest, SinkPlugInAndHpdPulseReachTheInstrumentAndTheLog)
{
    instrument.setRegisters(sim::reg::kVersion, {0x20, 0x24, 0x05, 0x31, 0x00, 0x0A, 0xB0, 0x0C});
    form->SocketButton->click();
    ASSERT_EQ(form->StatusBar1->PanelText(2), "Connect successful");
    instrument.clearFrames();

    // Sink: the mode register, and the page laid out for Sink.
    form->ModeGroup->Button(2)->click();
    EXPECT_EQ(frames_once(1), std::vector<Bytes>{write_frame16(sim::reg::kMode, 0x0020)});
    EXPECT_EQ(instrument.reg16(sim::reg::kMode), 0x0020);
    EXPECT_EQ(form->StatusLabel1->Caption(), "status = QOR_SUCCESS");
    EXPECT_TRUE(form->StateGroup->isEnabled());
    EXPECT_TRUE(form->HotPlugGroup->isEnabled());
    EXPECT_FALSE(form->SendHPDButton->isEnabled());

    // Plugin: the HPD output, which the sink reports back as its HPD input.
    form->HotPlugGroup->Button(1)->click();
    EXPECT_EQ(frames_once(2).back(), write_frame16(sim::reg::kHotPlug, 0x0100));
    EXPECT_EQ(instrument.reg16(sim::reg::kHotPlug), hpd_output | hpd_input);
    EXPECT_TRUE(form->SendHPDButton->isEnabled());

    // "Send HPD" with the form's width "1.00ms IRQ", code 6: an IRQ pulse.
    ASSERT_EQ(form->PulseWidthComboBox->ItemIndex(), 6);
    form->SendHPDButton->click();
    EXPECT_EQ(frames_once(3).back(), write_frame16(sim::reg::kHotPlug, 0x6900));
    EXPECT_EQ(instrument.reg16(sim::reg::kHotPlug), 0x6000 | hpd_output | irq_pulse_received | hpd_input);

    // Auto Refresh: the first tick reads the instrument back into the page.
    form->AutoUpdateCheckBox->click();
    EXPECT_TRUE(form->Timer1->Enabled());
    ASSERT_TRUE(run_until([&] { return instrument.frameCount() >= 8 && !instrument_action_running(); }, 4000));
    const std::vector<Bytes> all = frames();
    EXPECT_EQ(std::vector<Bytes>(all.begin() + 3, all.begin() + 8), refresh_frames());

    EXPECT_EQ(form->StatusBar1->PanelText(1), "Firmware Version 20240531000AB00C");
    EXPECT_EQ(form->StatusLabel1->Caption(), "status = QOR_SUCCESS");
    EXPECT_EQ(form->StatusLabel2->Caption(), "status = QOR_SUCCESS");
    EXPECT_EQ(form->ModeGroup->ItemIndex(), 2);
    EXPECT_EQ(form->StateGroup->ItemIndex(), 0);
    EXPECT_EQ(form->HotPlugGroup->ItemIndex(), 1);
    EXPECT_TRUE(form->SendHPDButton->isEnabled());
    expect_lamps(*form, true, true, false);
    EXPECT_EQ(form->DPPowerPanel->Caption(), "Off");
    // The instrument reports the pulse once; nothing was written back.
    EXPECT_EQ(instrument.reg16(sim::reg::kHotPlug), 0x6000 | hpd_output | hpd_input);
    EXPECT_EQ(instrument.reg16(sim::reg::kMode), 0x0020);

    // One line per action, in the order of the actions; the test and the refresh log nothing.
    EXPECT_EQ(log_lines(*form), (std::vector<std::string>{
                                    "qor_set_mode(QOR_MODE_SINK_EMULATION_1) = 0x00000000",
                                    "qor_plug_in() = 0x00000000",
                                    "qor_interrupt_request(0x6) = 0x00000000",
                                }));

    form->AutoUpdateCheckBox->click();
    EXPECT_FALSE(form->Timer1->Enabled());
}

TEST_F(SetupPageTest, RefreshReadsModeStateHotPlugAndPowerIntoThePage)
{
    instrument.setRegisters(sim::reg::kVersion, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10});
    instrument.setReg16(sim::reg::kMode, 0x0021);
    instrument.setReg16(sim::reg::kState, 0x0001);
    instrument.setReg16(sim::reg::kHotPlug, hpd_output | hpd_pulse_received | hpd_input);
    instrument.setReg16(sim::reg::kPower, 0x8000);

    form->RefreshButton->click();

    EXPECT_EQ(frames(), refresh_frames());
    EXPECT_EQ(form->StatusBar1->PanelText(1), "Firmware Version FEDCBA9876543210");
    EXPECT_EQ(form->StatusLabel1->Caption(), "status = QOR_SUCCESS");
    EXPECT_EQ(form->StatusLabel2->Caption(), "status = QOR_SUCCESS");
    // 0x21: only bits 5-4 count, Sink. Sink with the HPD input set: "Plugin", "Send HPD" usable.
    EXPECT_EQ(form->ModeGroup->ItemIndex(), 2);
    EXPECT_EQ(form->StateGroup->ItemIndex(), 1);
    EXPECT_EQ(form->HotPlugGroup->ItemIndex(), 1);
    EXPECT_TRUE(form->HotPlugGroup->isEnabled());
    EXPECT_TRUE(form->SendHPDButton->isEnabled());
    expect_lamps(*form, true, false, true);
    // DP power on outside Source mode: caption and colour follow, the bevel stays none.
    EXPECT_FALSE(form->DPPowerGroup->isEnabled());
    EXPECT_EQ(form->DPPowerPanel->Caption(), "On");
    EXPECT_TRUE(form->DPPowerPanel->Color() == clGreen);
    EXPECT_EQ(form->DPPowerPanel->BevelOuter(), TBevelCut::bvNone);
    // Moving the groups wrote nothing back: the mode is still 0x21, not the item's 0x20.
    EXPECT_EQ(instrument.reg16(sim::reg::kMode), 0x0021);
    EXPECT_EQ(instrument.reg16(sim::reg::kState), 0x0001);
    EXPECT_EQ(form->ProgramLog->LineCount(), 0);

    // Source (0xF1, bits 5-4 again), halted, plugged with an IRQ pulse, power on.
    instrument.clearFrames();
    instrument.setReg16(sim::reg::kMode, 0x00F1);
    instrument.setReg16(sim::reg::kState, 0x0000);
    instrument.setReg16(sim::reg::kHotPlug, irq_pulse_received | hpd_input);
    instrument.setReg16(sim::reg::kPower, 0x8CE4);

    form->RefreshButton->click();

    EXPECT_EQ(frames(), refresh_frames());
    EXPECT_EQ(form->StatusLabel1->Caption(), "status = QOR_SUCCESS");
    EXPECT_EQ(form->ModeGroup->ItemIndex(), 3);
    EXPECT_EQ(form->StateGroup->ItemIndex(), 0);
    // Source shows "Unplug" but lights the lamps from the register.
    EXPECT_EQ(form->HotPlugGroup->ItemIndex(), 0);
    EXPECT_FALSE(form->HotPlugGroup->isEnabled());
    EXPECT_FALSE(form->SendHPDButton->isEnabled());
    expect_lamps(*form, true, true, false);
    EXPECT_TRUE(form->DPPowerGroup->isEnabled());
    EXPECT_TRUE(form->EDIDConfigGroup->isEnabled());
    EXPECT_EQ(form->DPPowerPanel->Caption(), "On");
    EXPECT_EQ(form->DPPowerPanel->BevelOuter(), TBevelCut::bvLowered);
    EXPECT_EQ(instrument.reg16(sim::reg::kMode), 0x00F1);
    EXPECT_EQ(instrument.reg16(sim::reg::kHotPlug), hpd_input);
    EXPECT_EQ(form->ProgramLog->LineCount(), 0);
}

} // namespace
} // namespace e2e
