// The Setup page's handlers against the scripted library: what each action writes, shows
// and logs, how a refresh reads the instrument back into the page, and how the page
// refuses work that arrives while another instrument action waits.
#include "InstrumentGuard.h"
#include "UtilitiesLog.h"
#include "program_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QThread>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using Lines = std::vector<std::string>;
using fake_library::Reply;

// The failing status used throughout; the outcomes table shows it as the digits 80000001 and as
// QOR_CONNECT_ERROR.
constexpr uint32_t connect_error = 0x80000001u;

// A reply that sets only a status.
Reply status_reply(uint32_t status)
{
    Reply reply;
    reply.status = status;
    return reply;
}

// A reply that sets only the value a read returns.
Reply value_reply(uint32_t value)
{
    Reply reply;
    reply.value = value;
    return reply;
}

// A reply for the version read; the default eight bytes show in the status bar as "Firmware
// Version 0123456789ABCDEF".
Reply version_reply(std::vector<uint8_t> bytes = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF})
{
    Reply reply;
    reply.bytes = std::move(bytes);
    return reply;
}

// The five reads of a complete refresh, in their order.
const Lines refresh_reads = {"qor_version_read", "qor_get_mode", "qor_get_state", "qor_get_hotplug", "qor_get_dppwr"};

// Names of the calls the fake library recorded, in the order they were made.
Lines call_names()
{
    Lines names;
    for (const fake_library::Call &call : fake_library::calls())
        names.push_back(call.name);
    return names;
}

// Default answers for every read of a refresh; a test scripts a failure on top of them.
void answer_refresh(uint32_t mode, uint32_t state, uint32_t hotplug, uint32_t dppwr)
{
    fake_library::set_default("qor_version_read", version_reply());
    fake_library::set_default("qor_get_mode", value_reply(mode));
    fake_library::set_default("qor_get_state", value_reply(state));
    fake_library::set_default("qor_get_hotplug", value_reply(hotplug));
    fake_library::set_default("qor_get_dppwr", value_reply(dppwr));
}

class SetupPageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The form is the shared main form, so each control is put back into a known state here.
        form_ = &main_form();
        TForm1 &f = *form_;
        // The fake never connects; the address is the local one all the same.
        f.SocketIPEdit->SetText("");
        f.SocketIPEdit->SetText("127.0.0.1");
        f.SocketPortEdit->SetText("");
        f.SocketPortEdit->SetText("40104");

        // Clears the global refreshing flag so each test starts outside a refresh.
        refreshing = false;
        // Auto-update and the timer are turned off so no tick starts a refresh during a test.
        f.AutoUpdateCheckBox->SetChecked(false);
        f.Timer1->SetEnabled(false);
        // RestoreItemIndex places a group without acting as a user click; tests use SetItemIndex
        // for the click itself.
        f.ModeGroup->RestoreItemIndex(0);
        f.StateGroup->RestoreItemIndex(0);
        f.HotPlugGroup->RestoreItemIndex(0);
        // Item 6 is the pulse width code Send HPD sends unless a test chooses another.
        f.PulseWidthComboBox->SetItemIndex(6);
        // "Off" on navy is the panel's off look; the power tests flip it to "On" on green.
        f.DPPowerPanel->SetCaption("Off");
        f.DPPowerPanel->SetColor(clNavy);
        // The offline layout and all lamps dark match the items the groups were just restored to.
        f.apply_mode_controls(0);
        f.show_hotplug_indicators(0);
        // A known text in panel 1 that a refresh replaces with the version it reads.
        f.StatusBar1->SetPanelText(1, "Firmware Version x");
        // Called last so nothing the setup did counts as a call, a log line or a status text of
        // the test.
        begin_step();
    }

    void TearDown() override
    {
        // Stopping the timer keeps a tick from reaching the next test.
        form_->AutoUpdateCheckBox->SetChecked(false);
        form_->Timer1->SetEnabled(false);
    }

    // Forgets the library's calls, the log and the status texts before the next action.
    void begin_step()
    {
        fake_library::reset();
        // Two different captions show whether an action wrote its status: afterwards both labels
        // must carry the same text.
        form_->StatusLabel1->SetCaption("one");
        form_->StatusLabel2->SetCaption("two");
        log_line[0] = '\0';
        // logged() returns only lines added after this count.
        log_start_ = form_->ProgramLog->LineCount();
    }

    Lines logged() const
    {
        Lines lines;
        for (int i = log_start_; i < form_->ProgramLog->LineCount(); ++i)
            lines.push_back(form_->ProgramLog->Line(i));
        return lines;
    }

    void expect_status_labels(const std::string &text) const
    {
        EXPECT_EQ(form_->StatusLabel1->Caption(), text);
        EXPECT_EQ(form_->StatusLabel2->Caption(), text);
    }

    // The enable table of the page for a mode index, with the radio groups' caption colours.
    void expect_layout(int mode) const
    {
        const TForm1 &f = *form_;
        // An enabled group shows its caption in clWindowText and a disabled one in clBtnShadow.
        const auto expect_group = [](const TRadioGroup *group, bool on) {
            SCOPED_TRACE(group->Caption());
            EXPECT_EQ(group->isEnabled(), on);
            EXPECT_TRUE(group->CaptionColour() == (on ? clWindowText : clBtnShadow));
        };
        // Offline (0) enables only the mode group; any other mode enables the state group, Sink
        // (2) the hot plug group, and Source (3) both the DP power and EDID groups.
        expect_group(f.ModeGroup, true);
        expect_group(f.StateGroup, mode != 0);
        expect_group(f.HotPlugGroup, mode == 2);
        expect_group(f.DPPowerGroup, mode == 3);
        expect_group(f.EDIDConfigGroup, mode == 3);
        // Laying out disables Send HPD in every mode and enables Refresh.
        EXPECT_FALSE(f.SendHPDButton->isEnabled());
        EXPECT_TRUE(f.RefreshButton->isEnabled());
        // The panel has a bevel only in Source: lowered when it reads "On", raised otherwise.
        const TBevelCut bevel = mode != 3                           ? TBevelCut::bvNone
                                : f.DPPowerPanel->Caption() == "On" ? TBevelCut::bvLowered
                                                                    : TBevelCut::bvRaised;
        EXPECT_EQ(f.DPPowerPanel->BevelOuter(), bevel);
    }

    void expect_lamps(unsigned lit) const
    {
        const TForm1 &f = *form_;
        // Bit 0 of lit is the plug lamp, bit 1 the IRQ lamp and bit 2 the change lamp; for example
        // 5 lights plug and change and leaves IRQ unlit.
        const TShape *shapes[] = {f.PlugShape, f.IRQShape, f.ChangeShape};
        const TLabel *labels[] = {f.PlugLabel, f.IRQLabel, f.ChangeLabel};
        for (unsigned bit = 0; bit < 3; ++bit) {
            SCOPED_TRACE(labels[bit]->Caption());
            // A lit lamp colours both its shape and its label green; an unlit one uses clBtnFace.
            const TColor colour = (lit >> bit) & 1 ? clGreen : clBtnFace;
            EXPECT_TRUE(shapes[bit]->BrushColor() == colour);
            EXPECT_TRUE(labels[bit]->Color() == colour);
        }
    }

    TForm1 *form_ = nullptr;
    int log_start_ = 0;
};

// How an action's status shows: the log's digits and both labels' text.
struct Outcome {
    uint32_t status;
    const char *digits;
    const char *label;
};
// A success and a connect failure; every action test runs against both.
const Outcome outcomes[] = {{0, "00000000", "status = QOR_SUCCESS"},
                            {connect_error, "80000001", "status = QOR_CONNECT_ERROR"}};

struct ModeCase {
    int item;
    uint32_t value;
    const char *name;
};
// The value written is the item times 0x10, shown in the log by its name.
const ModeCase mode_cases[] = {{0, 0x00, "QOR_MODE_OFFLINE"},
                               {1, 0x10, "QOR_MODE_SNOOP_1"},
                               {2, 0x20, "QOR_MODE_SINK_EMULATION_1"},
                               {3, 0x30, "QOR_MODE_SOURCE_EMULATION_1"}};

// Runs every mode item against every outcome, eight cases.
class ModeGroupClickTest : public SetupPageTest, public testing::WithParamInterface<std::tuple<ModeCase, Outcome>>
{
};

TEST_P(ModeGroupClickTest, WritesLogsAndLaysOut)
{
    const auto [mode, outcome] = GetParam();
    TForm1 &f = *form_;
    // Start from a contrasting mode, with "Send HPD" on and "Refresh" off, so that every
    // control of the table has to move.
    const int other = (mode.item + 2) % 4;
    f.ModeGroup->RestoreItemIndex(other);
    // Neither RestoreItemIndex nor apply_mode_controls calls the library, since only the set_mode
    // call is expected below.
    f.apply_mode_controls(other);
    f.SendHPDButton->setEnabled(true);
    f.RefreshButton->setEnabled(false);
    fake_library::script("qor_set_mode", status_reply(outcome.status));

    // Acts as the user's click: the mode is written and logged, and the page is laid out for the
    // new item even when the write fails.
    f.ModeGroup->SetItemIndex(mode.item);

    EXPECT_EQ(call_names(), Lines{"qor_set_mode"});
    EXPECT_EQ(fake_library::calls().front().args, std::vector<uint64_t>{mode.value});
    expect_status_labels(outcome.label);
    EXPECT_EQ(logged(), Lines{std::string("qor_set_mode(") + mode.name + ") = 0x" + outcome.digits});
    expect_layout(mode.item);
}

INSTANTIATE_TEST_SUITE_P(Items, ModeGroupClickTest,
                         testing::Combine(testing::ValuesIn(mode_cases), testing::ValuesIn(outcomes)),
                         [](const testing::TestParamInfo<ModeGroupClickTest::ParamType> &info) {
                             // Names the cases like "Item2Status80000001".
                             return std::string("Item") + std::to_string(std::get<0>(info.param).item) + "Status" +
                                    std::get<1>(info.param).digits;
                         });

TEST_F(SetupPageTest, SourceLayoutBevelFollowsThePanelCaption)
{
    TForm1 &f = *form_;
    f.DPPowerPanel->SetCaption("On");
    f.apply_mode_controls(3);
    EXPECT_EQ(f.DPPowerPanel->BevelOuter(), TBevelCut::bvLowered);
    f.SendHPDButton->setEnabled(true);
    // Indexes outside 0 to 3 leave every control as it was: Send HPD stays enabled and the source
    // layout with its lowered bevel remains.
    f.apply_mode_controls(-1);
    f.apply_mode_controls(4);
    EXPECT_TRUE(f.SendHPDButton->isEnabled());
    EXPECT_TRUE(f.DPPowerGroup->isEnabled());
    EXPECT_EQ(f.DPPowerPanel->BevelOuter(), TBevelCut::bvLowered);
    f.SendHPDButton->setEnabled(false);
    expect_layout(3);
}

TEST_F(SetupPageTest, StateGroupSetsHaltOrRun)
{
    TForm1 &f = *form_;
    f.apply_mode_controls(1);
    const struct {
        int item;
        uint32_t value;
        const char *name;
    } states[] = {{1, 1, "QOR_STATE_RUN"}, {0, 0, "QOR_STATE_HALT"}};
    for (const auto &state : states)
        for (const Outcome &outcome : outcomes) {
            SCOPED_TRACE(std::string(state.name) + " " + outcome.digits);
            // Starting from the other item makes each SetItemIndex a change of item.
            f.StateGroup->RestoreItemIndex(1 - state.item);
            begin_step();
            fake_library::script("qor_set_state", status_reply(outcome.status));
            // Item 1 writes 1 (QOR_STATE_RUN) and item 0 writes 0 (QOR_STATE_HALT); the log line
            // shows the status as eight hex digits whether or not it succeeded.
            f.StateGroup->SetItemIndex(state.item);
            EXPECT_EQ(call_names(), Lines{"qor_set_state"});
            EXPECT_EQ(fake_library::calls().front().args, std::vector<uint64_t>{state.value});
            expect_status_labels(outcome.label);
            EXPECT_EQ(logged(), Lines{std::string("qor_set_state(") + state.name + ") = 0x" + outcome.digits});
        }
}

TEST_F(SetupPageTest, HotPlugGroupDrivesTheOutputAndSendHPD)
{
    TForm1 &f = *form_;
    f.apply_mode_controls(2);
    const struct {
        int item;
        const char *operation;
    } plugs[] = {{1, "qor_plug_in"}, {0, "qor_plug_out"}};
    for (const auto &plug : plugs)
        for (const Outcome &outcome : outcomes) {
            SCOPED_TRACE(std::string(plug.operation) + " " + outcome.digits);
            f.HotPlugGroup->RestoreItemIndex(1 - plug.item);
            // Send HPD starts opposite to where it must end.
            f.SendHPDButton->setEnabled(plug.item == 0);
            begin_step();
            fake_library::script(plug.operation, status_reply(outcome.status));
            f.HotPlugGroup->SetItemIndex(plug.item);
            EXPECT_EQ(call_names(), Lines{plug.operation});
            expect_status_labels(outcome.label);
            // Send HPD follows the chosen item, enabled only after plugging in, whatever status
            // the library returned.
            EXPECT_EQ(f.SendHPDButton->isEnabled(), plug.item == 1);
            EXPECT_EQ(logged(), Lines{std::string(plug.operation) + "() = 0x" + outcome.digits});
        }
}

TEST_F(SetupPageTest, SendHPDSendsTheChosenPulseWidthCode)
{
    TForm1 &f = *form_;
    f.SendHPDButton->setEnabled(true);
    // The pulse width item index is the argument; the log prints it in hex without padding, 0x6,
    // and 15 as 0xF.
    f.SendHPDButton->click();
    ASSERT_EQ(fake_library::count_of("qor_interrupt_request"), 1);
    EXPECT_EQ(fake_library::calls_of("qor_interrupt_request")[0].args, std::vector<uint64_t>{6});
    expect_status_labels("status = QOR_SUCCESS");
    EXPECT_EQ(logged(), Lines{"qor_interrupt_request(0x6) = 0x00000000"});

    begin_step();
    f.PulseWidthComboBox->SetItemIndex(15);
    fake_library::script("qor_interrupt_request", status_reply(connect_error));
    f.SendHPDButton->click();
    EXPECT_EQ(call_names(), Lines{"qor_interrupt_request"});
    EXPECT_EQ(fake_library::calls().front().args, std::vector<uint64_t>{15});
    expect_status_labels("status = QOR_CONNECT_ERROR");
    EXPECT_EQ(logged(), Lines{"qor_interrupt_request(0xF) = 0x80000001"});
}

TEST_F(SetupPageTest, SendHPDWithTypedTextSendsNoItemAsAllOnes)
{
    TForm1 &f = *form_;
    // Typed text clears the selection, so ItemIndex is -1.
    f.PulseWidthComboBox->SetText("1.2ms");
    ASSERT_EQ(f.PulseWidthComboBox->ItemIndex(), -1);
    fake_library::script("qor_interrupt_request", status_reply(0x80000003u));
    // The handler is called directly because Send HPD is disabled in the offline layout set up
    // before the test, and a disabled button ignores click().
    f.SendHPDButtonClick(f.SendHPDButton);
    EXPECT_EQ(call_names(), Lines{"qor_interrupt_request"});
    // Item index -1 is sent as the 32-bit value 0xFFFFFFFF; the status 0x80000003 is labelled
    // QOR_BAD_PARAMETER.
    EXPECT_EQ(fake_library::calls().front().args, std::vector<uint64_t>{0xFFFFFFFFu});
    expect_status_labels("status = QOR_BAD_PARAMETER");
    EXPECT_EQ(logged(), Lines{"qor_interrupt_request(0xFFFFFFFF) = 0x80000003"});
}

TEST_F(SetupPageTest, DPPowerClickWhileItsGroupIsDisabledDoesNothing)
{
    TForm1 &f = *form_;
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        f.apply_mode_controls(mode);
        begin_step();
        // The handler runs even though the group is disabled, and must check the group itself: no
        // call, no log line, no status text, and the panel unchanged.
        f.DPPowerPanel->OnClick(f.DPPowerPanel);
        EXPECT_TRUE(fake_library::calls().empty());
        EXPECT_EQ(logged(), Lines{});
        EXPECT_EQ(f.StatusLabel1->Caption(), "one");
        EXPECT_EQ(f.StatusLabel2->Caption(), "two");
        EXPECT_EQ(f.DPPowerPanel->Caption(), "Off");
        EXPECT_TRUE(f.DPPowerPanel->Color() == clNavy);
    }
}

struct PowerCase {
    const char *caption_before;
    uint32_t status;
    const char *operation;
    const char *caption_after;
    TBevelCut bevel_after;
    TColor colour_after;
    const char *log;
};

// A successful write flips caption, colour and bevel; a failed one keeps them; both are logged.
TEST_F(SetupPageTest, DPPowerClickTogglesOnSuccessAndAlwaysLogs)
{
    TForm1 &f = *form_;
    const PowerCase cases[] = {
        {"Off", 0, "qor_enable_dppwr", "On", TBevelCut::bvLowered, clGreen, "qor_enable_dppwr() = 0x00000000"},
        {"On", 0, "qor_disable_dppwr", "Off", TBevelCut::bvRaised, clNavy, "qor_disable_dppwr() = 0x00000000"},
        {"Off", connect_error, "qor_enable_dppwr", "Off", TBevelCut::bvRaised, clNavy,
         "qor_enable_dppwr() = 0x80000001"},
        {"On", connect_error, "qor_disable_dppwr", "On", TBevelCut::bvLowered, clGreen,
         "qor_disable_dppwr() = 0x80000001"},
        // Only the exact caption "Off" switches power on.
        {"off", 0, "qor_disable_dppwr", "Off", TBevelCut::bvRaised, clNavy, "qor_disable_dppwr() = 0x00000000"},
    };
    for (const PowerCase &c : cases) {
        SCOPED_TRACE(std::string(c.caption_before) + " " + c.log);
        f.DPPowerPanel->SetCaption(c.caption_before);
        // The colour matches the caption so a failure can be seen to leave both alone.
        f.DPPowerPanel->SetColor(std::string(c.caption_before) == "On" ? clGreen : clNavy);
        f.apply_mode_controls(3);
        begin_step();
        fake_library::script(c.operation, status_reply(c.status));
        f.DPPowerPanel->OnClick(f.DPPowerPanel);
        EXPECT_EQ(call_names(), Lines{c.operation});
        EXPECT_EQ(f.DPPowerPanel->Caption(), c.caption_after);
        EXPECT_EQ(f.DPPowerPanel->BevelOuter(), c.bevel_after);
        EXPECT_TRUE(f.DPPowerPanel->Color() == c.colour_after);
        expect_status_labels(c.status == 0 ? "status = QOR_SUCCESS" : "status = QOR_CONNECT_ERROR");
        EXPECT_EQ(logged(), Lines{c.log});
    }
}

TEST_F(SetupPageTest, RefreshSelectsTheModeFromBits5And4AndTheStateFromBit0)
{
    TForm1 &f = *form_;
    const struct {
        uint32_t mode;
        int mode_item;
        uint32_t state;
        int state_item;
    } reads[] = {{0x21, 2, 0x3, 1}, {0x11, 1, 0x2, 0}, {0x40, 0, 0x1, 1},
                 {0xF1, 3, 0x0, 0}, {0x0F, 0, 0x2, 0}, {0x30, 3, 0xF1, 1}};
    for (const auto &read : reads) {
        SCOPED_TRACE(read.mode);
        // Each group starts on a different item so the refresh has to move it.
        f.ModeGroup->RestoreItemIndex((read.mode_item + 1) % 4);
        f.apply_mode_controls((read.mode_item + 1) % 4);
        f.StateGroup->RestoreItemIndex(1 - read.state_item);
        begin_step();
        answer_refresh(read.mode, read.state, 0, 0);
        // A refresh makes exactly the five reads and logs nothing.
        f.RefreshButton->click();
        EXPECT_EQ(f.ModeGroup->ItemIndex(), read.mode_item);
        EXPECT_EQ(f.StateGroup->ItemIndex(), read.state_item);
        // The groups' clicks raised by the refresh wrote nothing back.
        EXPECT_EQ(call_names(), refresh_reads);
        EXPECT_EQ(logged(), Lines{});
        expect_layout(read.mode_item);
        EXPECT_FALSE(refreshing);
    }
}

struct HotPlugCase {
    const char *title;
    uint32_t mode;
    uint32_t hotplug;
    int item;
    unsigned lamps;
    bool send_hpd;
};

TEST_F(SetupPageTest, RefreshShowsHotPlugByMode)
{
    TForm1 &f = *form_;
    // Offline shows item 0 and dark lamps whatever the register holds; Source shows item 0 but
    // lights the lamps from the register; Sink and Snoop take the item from bit 0; only Sink with
    // bit 0 set enables Send HPD.
    const HotPlugCase cases[] = {
        {"Offline ignores the register", 0x00, 0x07, 0, 0, false},
        {"Source unplugs but shows the register", 0x30, 0x07, 0, 7, false},
        {"Source unplugs, lamps without the plug bit", 0x30, 0x06, 0, 6, false},
        {"Sink plugged in enables Send HPD", 0x20, 0x01, 1, 1, true},
        {"Sink without the plug bit", 0x20, 0x06, 0, 6, false},
        {"Snoop follows bit 0", 0x10, 0x05, 1, 5, false},
        {"Snoop unplugged", 0x10, 0x02, 0, 2, false},
    };
    for (const HotPlugCase &c : cases) {
        SCOPED_TRACE(c.title);
        // Every lamp and the group start opposite to what the refresh must show.
        f.HotPlugGroup->RestoreItemIndex(1 - c.item);
        // The complement within three bits, for example 5 gives 2, so every lamp has to change.
        f.show_hotplug_indicators(static_cast<uint8_t>(~c.lamps & 7));
        f.SendHPDButton->setEnabled(!c.send_hpd);
        begin_step();
        answer_refresh(c.mode, 0, c.hotplug, 0);
        f.RefreshButton->click();
        EXPECT_EQ(f.HotPlugGroup->ItemIndex(), c.item);
        expect_lamps(c.lamps);
        EXPECT_EQ(f.SendHPDButton->isEnabled(), c.send_hpd);
        EXPECT_EQ(call_names(), refresh_reads);
        EXPECT_EQ(logged(), Lines{});
    }
}

struct PowerReadCase {
    const char *title;
    uint32_t mode;
    uint32_t dppwr;
    const char *caption_before;
    const char *caption;
    TBevelCut bevel;
    TColor colour;
};

TEST_F(SetupPageTest, RefreshReadsDPPowerIntoThePanelAndTheBevelOnlyInSource)
{
    TForm1 &f = *form_;
    // Bit 15 alone decides On or Off in every mode: 0xFFFF gives On and 0x7FFF gives Off; the
    // bevel is set only in Source.
    const PowerReadCase cases[] = {
        {"Sink, power on", 0x20, 0x8000, "Off", "On", TBevelCut::bvNone, clGreen},
        {"Offline, only bit 15 counts", 0x00, 0xFFFF, "Off", "On", TBevelCut::bvNone, clGreen},
        {"Sink, power off", 0x20, 0x7FFF, "On", "Off", TBevelCut::bvNone, clNavy},
        {"Source, power on", 0x30, 0x8000, "Off", "On", TBevelCut::bvLowered, clGreen},
        {"Source, power off", 0x30, 0x0000, "On", "Off", TBevelCut::bvRaised, clNavy},
    };
    for (const PowerReadCase &c : cases) {
        SCOPED_TRACE(c.title);
        f.DPPowerPanel->SetCaption(c.caption_before);
        // The colour starts opposite to the expected one, and the bevel raised, so the refresh has
        // to set both.
        f.DPPowerPanel->SetColor(c.colour == clGreen ? clNavy : clGreen);
        f.DPPowerPanel->SetBevelOuter(TBevelCut::bvRaised);
        begin_step();
        answer_refresh(c.mode, 0, 0, c.dppwr);
        f.RefreshButton->click();
        EXPECT_EQ(f.DPPowerPanel->Caption(), c.caption);
        EXPECT_EQ(f.DPPowerPanel->BevelOuter(), c.bevel);
        EXPECT_TRUE(f.DPPowerPanel->Color() == c.colour);
        EXPECT_EQ(call_names(), refresh_reads);
    }
}

TEST_F(SetupPageTest, SuccessfulRefreshShowsTheVersionAndSuccessAndKeepsAutoRefresh)
{
    TForm1 &f = *form_;
    f.AutoUpdateCheckBox->SetChecked(true);
    answer_refresh(0x20, 1, 1, 0);
    // Each byte is shown as two upper-case hex digits with no separator: 00 0A FF 10 00 00 BC 07
    // gives "000AFF100000BC07".
    fake_library::script("qor_version_read", version_reply({0x00, 0x0A, 0xFF, 0x10, 0x00, 0x00, 0xbc, 0x07}));
    f.refresh_setup_page();
    EXPECT_EQ(f.StatusBar1->PanelText(1), "Firmware Version 000AFF100000BC07");
    expect_status_labels("status = QOR_SUCCESS");
    // A successful refresh leaves auto-refresh checked and the timer running.
    EXPECT_TRUE(f.AutoUpdateCheckBox->Checked());
    EXPECT_TRUE(f.Timer1->Enabled());
    EXPECT_EQ(call_names(), refresh_reads);
    EXPECT_EQ(logged(), Lines{});
    EXPECT_FALSE(refreshing);
    EXPECT_EQ(f.ModeGroup->ItemIndex(), 2);
    EXPECT_EQ(f.StateGroup->ItemIndex(), 1);
    EXPECT_EQ(f.HotPlugGroup->ItemIndex(), 1);
}

struct FailedRead {
    size_t step; // index into refresh_reads
    uint32_t status;
    const char *label;
};

class FailedRefreshTest : public SetupPageTest, public testing::WithParamInterface<FailedRead>
{
};

TEST_P(FailedRefreshTest, StopsAtTheFailingReadAndEndsAutoRefresh)
{
    // The first failing read ends the refresh: later reads are not made, auto-refresh is
    // unchecked, its timer stops, and nothing is logged.
    const FailedRead failed = GetParam();
    TForm1 &f = *form_;
    f.AutoUpdateCheckBox->SetChecked(true);
    ASSERT_TRUE(f.Timer1->Enabled());
    answer_refresh(0x20, 1, 1, 0x8000);
    // The scripted failure overrides the default answer for the one read at this step.
    fake_library::script(refresh_reads[failed.step], status_reply(failed.status));

    // The timer's tick starts the refresh here, as auto-refresh does.
    f.Timer1->OnTimer(f.Timer1);

    // The reads up to and including the failing one; step 2, for example, gives the version, mode
    // and state reads.
    const Lines made(refresh_reads.begin(), refresh_reads.begin() + static_cast<std::ptrdiff_t>(failed.step) + 1);
    EXPECT_EQ(call_names(), made);
    EXPECT_EQ(f.StatusBar1->PanelText(1),
              failed.step == 0 ? "Firmware Version ?" : "Firmware Version 0123456789ABCDEF");
    expect_status_labels(failed.label);
    EXPECT_FALSE(f.AutoUpdateCheckBox->Checked());
    EXPECT_FALSE(f.Timer1->Enabled());
    EXPECT_EQ(logged(), Lines{});
    EXPECT_FALSE(refreshing);
    // What comes after the failing read stays as it was.
    EXPECT_EQ(f.ModeGroup->ItemIndex(), failed.step >= 2 ? 2 : 0);
    EXPECT_EQ(f.StateGroup->ItemIndex(), failed.step >= 3 ? 1 : 0);
    EXPECT_EQ(f.HotPlugGroup->ItemIndex(), failed.step >= 4 ? 1 : 0);
    // The power read is the last, so its 0x8000 is never shown as "On" when any read fails.
    EXPECT_EQ(f.DPPowerPanel->Caption(), "Off");
}

// 0x80000004 has no name and is shown as "unknown error 0x80000004"; the other statuses map to the
// names shown.
INSTANTIATE_TEST_SUITE_P(Reads, FailedRefreshTest,
                         testing::Values(FailedRead{0, connect_error, "status = QOR_CONNECT_ERROR"},
                                         FailedRead{1, 0x80000002u, "status = QOR_BAD_XFER_SIZE"},
                                         FailedRead{2, 0x20000005u, "status = QOR_IOCTLERROR"},
                                         FailedRead{3, 0x80000004u, "unknown error 0x80000004"},
                                         FailedRead{4, 0x8FFFFFFFu, "status = QOR_UNIMPLEMENTED"}),
                         [](const testing::TestParamInfo<FailedRead> &info) {
                             // Drops the "qor_" prefix, so the cases are named after the read,
                             // such as "version_read".
                             return std::string(refresh_reads[info.param.step].substr(4));
                         });

// A refresh that an error ends leaves the page's refreshing state clear: the next click
// acts.
TEST_F(SetupPageTest, RefreshEndedByAnErrorLeavesNothingSet)
{
    // The seam collects errors that escape a handler; the exception thrown during the version read
    // must arrive there as "lost".
    RecordingSeam seam;
    Reply failing = version_reply();
    failing.during = [] { throw std::runtime_error("lost"); };
    fake_library::script("qor_version_read", failing);
    form_->RefreshButton->click();
    EXPECT_EQ(seam.errors, Lines{"lost"});
    EXPECT_FALSE(refreshing);
    // The mode write goes through, so the refresh did not leave an action marked as running.
    form_->ModeGroup->SetItemIndex(1);
    EXPECT_EQ(call_names(), (Lines{"qor_version_read", "qor_set_mode"}));
}

TEST_F(SetupPageTest, AutoRefreshRunsTheTimerExactlyWhileChecked)
{
    TForm1 &f = *form_;
    // Auto-refresh ticks every 1500 milliseconds.
    EXPECT_EQ(f.Timer1->Interval(), 1500);
    f.AutoUpdateCheckBox->SetChecked(true);
    EXPECT_TRUE(f.Timer1->Enabled());
    f.AutoUpdateCheckBox->SetChecked(false);
    EXPECT_FALSE(f.Timer1->Enabled());
    f.Timer1->SetEnabled(true);
    // The handler sets the timer from the box's state rather than toggling it, so with the box
    // unchecked the timer stops.
    f.AutoUpdateCheckBoxClick(f.AutoUpdateCheckBox);
    EXPECT_FALSE(f.Timer1->Enabled());
    EXPECT_TRUE(fake_library::calls().empty());
}

TEST_F(SetupPageTest, AutoRefreshTickRefreshesThePage)
{
    TForm1 &f = *form_;
    answer_refresh(0x10, 0, 0, 0);
    f.AutoUpdateCheckBox->SetChecked(true);
    QElapsedTimer waited;
    waited.start();
    // Waits on the real timer, processing events, for up to 4 seconds until the refresh's last
    // read arrives.
    while (fake_library::count_of("qor_get_dppwr") == 0 && waited.elapsed() < 4000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    f.AutoUpdateCheckBox->SetChecked(false);
    // The first tick comes only after the 1500 millisecond interval; 1400 leaves a margin for
    // timing.
    EXPECT_GE(waited.elapsed(), 1400);
    EXPECT_EQ(call_names(), refresh_reads);
    EXPECT_EQ(f.ModeGroup->ItemIndex(), 1);
}

TEST_F(SetupPageTest, TimerTickDuringAnotherActionIsSkipped)
{
    TForm1 &f = *form_;
    answer_refresh(0x10, 0, 0, 0);
    Reply slow_version = version_reply();
    // A tick arriving during the version read of a refresh starts no second refresh: the reads
    // occur once.
    slow_version.during = [&f] { f.Timer1->OnTimer(f.Timer1); };
    fake_library::script("qor_version_read", slow_version);
    f.RefreshButton->click();
    EXPECT_EQ(call_names(), refresh_reads);

    begin_step();
    Reply slow_mode;
    // A tick during a mode write is skipped as well; only the write is made and logged.
    slow_mode.during = [&f] { f.Timer1Timer(f.Timer1); };
    fake_library::script("qor_set_mode", slow_mode);
    f.ModeGroup->SetItemIndex(2);
    EXPECT_EQ(call_names(), Lines{"qor_set_mode"});
    EXPECT_EQ(logged(), Lines{"qor_set_mode(QOR_MODE_SINK_EMULATION_1) = 0x00000000"});
}

struct GroupClick {
    const char *title;
    // A pointer to the group's member, so one loop covers all three groups.
    TRadioGroup *TForm1::*group;
    const char *operation;
};

TEST_F(SetupPageTest, RadioGroupClickDuringAnotherActionReturnsToItsFormerItem)
{
    TForm1 &f = *form_;
    const GroupClick clicks[] = {{"Mode", &TForm1::ModeGroup, "qor_set_mode"},
                                 {"State", &TForm1::StateGroup, "qor_set_state"},
                                 {"Hot Plug", &TForm1::HotPlugGroup, "qor_plug_in"}};
    for (const GroupClick &click : clicks) {
        SCOPED_TRACE(click.title);
        // Mode 2 enables all three groups.
        TRadioGroup *group = f.*click.group;
        f.ModeGroup->RestoreItemIndex(2);
        f.apply_mode_controls(2);
        group->RestoreItemIndex(0);
        // The Sink layout disables Send HPD, and a disabled button ignores click().
        f.SendHPDButton->setEnabled(true);
        begin_step();
        Reply slow;
        // The click made while Send HPD waits on the library must be refused.
        slow.during = [group] { group->SetItemIndex(1); };
        fake_library::script("qor_interrupt_request", slow);
        f.SendHPDButton->click();
        // The group returns to its former item, and so do its buttons' checked states, not only
        // ItemIndex.
        EXPECT_EQ(group->ItemIndex(), 0);
        EXPECT_TRUE(group->Button(0)->isChecked());
        EXPECT_FALSE(group->Button(1)->isChecked());
        EXPECT_EQ(call_names(), Lines{"qor_interrupt_request"});
        EXPECT_EQ(logged(), Lines{"qor_interrupt_request(0x6) = 0x00000000"});

        // Once the action is over the same click goes through.
        begin_step();
        // For the hot plug group item 1 means plugging in, so qor_plug_in is the call expected.
        group->SetItemIndex(1);
        EXPECT_EQ(fake_library::count_of(click.operation), 1);
    }
}

// A click on each of the page's controls during a refresh is carried out once the
// refresh is over, with the item the user chose even where the refresh read another.
struct KeptClick {
    // What the refresh reads for the mode: 0x20 is Sink and 0x30 is Source, which the DP power
    // click needs enabled after the refresh.
    uint32_t mode_read;
    std::function<void(TForm1 &)> click;
    const char *operation;
    // The argument list of the call made after the refresh; plugging out and enabling power take
    // none.
    std::vector<uint64_t> args;
    const char *line;
};

TEST_F(SetupPageTest, ClickDuringARefreshIsCarriedOutWhenTheRefreshEnds)
{
    TForm1 &f = *form_;
    const KeptClick clicks[] = {
        {0x20, [](TForm1 &form) { form.ModeGroup->SetItemIndex(1); }, "qor_set_mode", {0x10},
         "qor_set_mode(QOR_MODE_SNOOP_1) = 0x00000000"},
        {0x20, [](TForm1 &form) { form.StateGroup->SetItemIndex(1); }, "qor_set_state", {1},
         "qor_set_state(QOR_STATE_RUN) = 0x00000000"},
        {0x20, [](TForm1 &form) { form.HotPlugGroup->SetItemIndex(0); }, "qor_plug_out", {},
         "qor_plug_out() = 0x00000000"},
        {0x20, [](TForm1 &form) { form.SendHPDButton->click(); }, "qor_interrupt_request", {6},
         "qor_interrupt_request(0x6) = 0x00000000"},
        {0x30, [](TForm1 &form) { form.DPPowerPanel->OnClick(form.DPPowerPanel); }, "qor_enable_dppwr", {},
         "qor_enable_dppwr() = 0x00000000"},
    };
    for (const KeptClick &click : clicks) {
        SCOPED_TRACE(click.operation);
        // Every control usable; the refresh reads Sink plugged in, or Source.
        f.ModeGroup->RestoreItemIndex(2);
        f.apply_mode_controls(2);
        f.StateGroup->RestoreItemIndex(0);
        f.HotPlugGroup->RestoreItemIndex(1);
        f.SendHPDButton->setEnabled(true);
        // The Sink layout disables the DP power group, so it is enabled here by hand.
        f.DPPowerGroup->setEnabled(true);
        f.DPPowerPanel->SetCaption("Off");
        begin_step();
        // Hot plug reads 1 so that Sink keeps Send HPD enabled after the refresh.
        answer_refresh(click.mode_read, 0, 1, 0);
        Reply slow_version = version_reply();
        // The click happens during the version read, the first read of the refresh.
        slow_version.during = [&f, &click] { click.click(f); };
        fake_library::script("qor_version_read", slow_version);

        f.RefreshButton->click();

        Lines expected = refresh_reads;
        expected.push_back(click.operation);
        EXPECT_EQ(call_names(), expected);
        // The last call is the kept click, carried out after the five reads.
        EXPECT_EQ(fake_library::calls().back().args, click.args);
        EXPECT_EQ(logged(), Lines{click.line});
        // No instrument action may still be marked as running once the kept click is done.
        EXPECT_FALSE(instrument_action_running());
    }
}

// Several clicks during one refresh: only the latest is carried out. A group whose click
// is replaced, or which the refresh disables, shows what the refresh read of it.
TEST_F(SetupPageTest, OnlyTheLatestClickDuringARefreshIsCarriedOut)
{
    TForm1 &f = *form_;
    f.ModeGroup->RestoreItemIndex(3);
    f.apply_mode_controls(3);
    answer_refresh(0x20, 1, 0, 0);
    Reply slow_version = version_reply();
    slow_version.during = [&f] {
        // Two clicks on the mode group: the second replaces the first.
        f.ModeGroup->SetItemIndex(1);
        f.ModeGroup->SetItemIndex(0);
    };
    fake_library::script("qor_version_read", slow_version);
    Reply slow_state = value_reply(1);
    slow_state.during = [&f] {
        // During the refresh the group shows the user's latest choice.
        EXPECT_EQ(f.ModeGroup->ItemIndex(), 0);
        // This state click replaces the pending mode click, so only set_state follows the refresh.
        f.StateGroup->SetItemIndex(1);
    };
    fake_library::script("qor_get_state", slow_state);
    f.RefreshButton->click();
    Lines expected = refresh_reads;
    expected.push_back("qor_set_state");
    EXPECT_EQ(call_names(), expected);
    EXPECT_EQ(logged(), Lines{"qor_set_state(QOR_STATE_RUN) = 0x00000000"});
    // Its click replaced, the mode group shows what the refresh read: 0x20 is Sink, item 2.
    EXPECT_EQ(f.ModeGroup->ItemIndex(), 2);

    begin_step();
    // This refresh reads Offline, which disables the state group, so the state click made during
    // it is dropped.
    answer_refresh(0x00, 1, 0, 0);
    slow_version.during = [&f] { f.StateGroup->SetItemIndex(0); };
    fake_library::script("qor_version_read", slow_version);
    f.Timer1Timer(f.Timer1);
    EXPECT_EQ(call_names(), refresh_reads);
    EXPECT_EQ(logged(), Lines{});
    // The group shows the state read, bit 0 of 1, not the dropped click's item 0.
    EXPECT_EQ(f.StateGroup->ItemIndex(), 1);
}

TEST_F(SetupPageTest, ClickDuringAConnectionTestIsStillIgnored)
{
    TForm1 &f = *form_;
    Reply slow_version = version_reply();
    slow_version.during = [&f] { f.ModeGroup->SetItemIndex(3); };
    fake_library::script("qor_version_read", slow_version);
    // The connection test makes the version read, and the mode click during it is refused.
    f.SocketButton->click();
    EXPECT_EQ(f.ModeGroup->ItemIndex(), 0);
    // Nothing was kept for the next refresh either.
    begin_step();
    answer_refresh(0, 0, 0, 0);
    // The next refresh makes only its reads, so the refused click was not kept.
    f.RefreshButton->click();
    EXPECT_EQ(call_names(), refresh_reads);
    EXPECT_EQ(logged(), Lines{});
}

TEST_F(SetupPageTest, ButtonsAndPanelDuringAnotherActionDoNothing)
{
    TForm1 &f = *form_;
    f.ModeGroup->RestoreItemIndex(3);
    f.apply_mode_controls(3);
    f.SendHPDButton->setEnabled(true);
    Reply slow_state;
    // During a state write the panel, Send HPD and Refresh clicks are all dropped: one call, one
    // log line, and the panel stays "Off".
    slow_state.during = [&f] {
        f.DPPowerPanel->OnClick(f.DPPowerPanel);
        f.SendHPDButton->click();
        f.RefreshButton->click();
    };
    fake_library::script("qor_set_state", slow_state);
    f.StateGroup->SetItemIndex(1);
    EXPECT_EQ(call_names(), Lines{"qor_set_state"});
    EXPECT_EQ(logged(), Lines{"qor_set_state(QOR_STATE_RUN) = 0x00000000"});
    EXPECT_EQ(f.DPPowerPanel->Caption(), "Off");
}

} // namespace
