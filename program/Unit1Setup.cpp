// The Setup page: the instrument's mode, run state, hot plug, HPD pulses and DP power,
// and the refresh that reads them back.
#include "Unit1.h"

#include "Displayport_api_1.h"
#include "InstrumentGuard.h"
#include "UtilitiesLog.h"

#include <cstdio>
#include <functional>
#include <utility>

bool refreshing = false;

namespace {

// Mode register values of the ModeGroup items, with the names the log shows.
struct ModeChoice {
    uint32_t value;
    const char *name;
};
constexpr ModeChoice mode_choices[] = {
    {QOR_MODE_OFFLINE, "QOR_MODE_OFFLINE"},
    {QOR_MODE_SNOOP_1, "QOR_MODE_SNOOP_1"},
    {QOR_MODE_SINK_EMULATION_1, "QOR_MODE_SINK_EMULATION_1"},
    {QOR_MODE_SOURCE_EMULATION_1, "QOR_MODE_SOURCE_EMULATION_1"},
};
constexpr int mode_offline = 0;
constexpr int mode_snoop = 1;
constexpr int mode_sink = 2;
constexpr int mode_source = 3;

constexpr int hotplug_plugin = 1;
constexpr uint32_t hotplug_input = 0x01;
constexpr uint32_t dp_power_output_enable = 0x8000;

// True while the refresh itself moves a radio group: the click that this raises belongs
// to the refresh and must neither write back nor be refused.
bool refresh_moves_group = false;

// Sets a flag for the life of a scope and puts its former value back however the scope
// is left, so that no path leaves the flag set.
class FlagScope
{
public:
    explicit FlagScope(bool &flag) : flag_(flag), former_(std::exchange(flag, true)) {}
    ~FlagScope() { flag_ = former_; }
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    bool &flag_;
    bool former_;
};

// The click that waits for the end of the running refresh, if any. Its radio group keeps
// showing the user's item; former is the item the group returns to when the click is
// not carried out, and it follows what the refresh reads meanwhile.
struct KeptClick {
    TRadioGroup *group = nullptr;
    int former = -1;
    QWidget *control = nullptr;
    std::function<void()> handler;
};
KeptClick kept_click;

void select_from_refresh(TRadioGroup *group, int item)
{
    if (group == kept_click.group) {
        kept_click.former = item;
        return;
    }
    const FlagScope moving(refresh_moves_group);
    group->SetItemIndex(item);
}

// Carries out the kept click when the refresh is over, as if it came now: a control that
// the refresh has disabled takes no click, and its group shows what the refresh read.
void run_kept_click()
{
    const KeptClick click = std::exchange(kept_click, KeptClick{});
    if (click.control->isEnabled())
        click.handler();
    else if (click.group)
        click.group->RestoreItemIndex(click.former);
}

// Keeps a click that arrived during a refresh for the refresh's end; only the latest
// click is kept, and a radio group whose click is replaced goes back to its former item.
void keep_click_for_refresh_end(QWidget *control, TRadioGroup *group, std::function<void()> handler)
{
    if (kept_click.group && kept_click.group != group)
        kept_click.group->RestoreItemIndex(kept_click.former);
    if (group && kept_click.group != group)
        kept_click.former = group->PreviousItemIndex();
    kept_click.group = group;
    kept_click.control = control;
    kept_click.handler = std::move(handler);
    run_after_refresh(run_kept_click);
}

// Whether a click may go to the instrument now. A click during a refresh is kept and
// carried out when the refresh ends; during any other instrument action it is refused,
// and a radio group goes back to its former item.
bool click_may_act(QWidget *control, const InstrumentActionGuard &guard, std::function<void()> handler)
{
    auto *group = qobject_cast<TRadioGroup *>(control);
    if (group && refresh_moves_group)
        return false;
    if (!guard.acquired()) {
        if (running_instrument_action() == InstrumentAction::refresh)
            keep_click_for_refresh_end(control, group, std::move(handler));
        else if (group)
            group->RestoreItemIndex(group->PreviousItemIndex());
        return false;
    }
    return !group || !refreshing;
}

void set_group_enabled(TRadioGroup *group, bool enabled)
{
    group->setEnabled(enabled);
    group->SetCaptionColour(enabled ? clWindowText : clBtnShadow);
}

} // namespace

std::string firmware_version_text(const uint8_t *version)
{
    char digits[2 * 8 + 1];
    for (int i = 0; i < 8; ++i)
        std::snprintf(digits + 2 * i, 3, "%02X", version[i]);
    return std::string("Firmware Version ") + digits;
}

void TForm1::ModeGroupClick(TObject *)
{
    InstrumentActionGuard guard;
    if (!click_may_act(ModeGroup, guard, [this] { ModeGroupClick(ModeGroup); }))
        return;
    const int item = ModeGroup->ItemIndex();
    if (item < mode_offline || item > mode_source)
        return;
    show_io_in_progress();
    const uint32_t status = qor_set_mode(mode_choices[item].value);
    show_library_status(status);
    apply_mode_controls(item);
    log_printf("qor_set_mode(%s) = 0x%08X\n", mode_choices[item].name, status);
}

void TForm1::StateGroupClick(TObject *)
{
    InstrumentActionGuard guard;
    if (!click_may_act(StateGroup, guard, [this] { StateGroupClick(StateGroup); }))
        return;
    const int item = StateGroup->ItemIndex();
    if (item != 0 && item != 1)
        return;
    show_io_in_progress();
    const uint32_t status = qor_set_state(item == 0 ? QOR_STATE_HALT : QOR_STATE_RUN);
    show_library_status(status);
    log_printf("qor_set_state(%s) = 0x%08X\n", item == 0 ? "QOR_STATE_HALT" : "QOR_STATE_RUN", status);
}

void TForm1::HotPlugGroupClick(TObject *)
{
    InstrumentActionGuard guard;
    if (!click_may_act(HotPlugGroup, guard, [this] { HotPlugGroupClick(HotPlugGroup); }))
        return;
    const int item = HotPlugGroup->ItemIndex();
    if (item != 0 && item != 1)
        return;
    show_io_in_progress();
    const bool plug_in = item == hotplug_plugin;
    const uint32_t status = plug_in ? qor_plug_in() : qor_plug_out();
    show_library_status(status);
    // "Send HPD" follows the choice, whatever the instrument answered.
    SendHPDButton->setEnabled(plug_in);
    log_printf("%s() = 0x%08X\n", plug_in ? "qor_plug_in" : "qor_plug_out", status);
}

void TForm1::SendHPDButtonClick(TObject *)
{
    InstrumentActionGuard guard;
    if (!click_may_act(SendHPDButton, guard, [this] { SendHPDButtonClick(SendHPDButton); }))
        return;
    show_io_in_progress();
    // No item chosen (-1) goes out as 0xFFFFFFFF, which the library refuses.
    const uint32_t status = qor_interrupt_request(static_cast<uint32_t>(PulseWidthComboBox->ItemIndex()));
    show_library_status(status);
    log_printf("qor_interrupt_request(0x%X) = 0x%08X\n", static_cast<uint32_t>(PulseWidthComboBox->ItemIndex()),
               status);
}

void TForm1::DPPowerPanelClick(TObject *)
{
    if (!DPPowerGroup->isEnabled())
        return;
    InstrumentActionGuard guard;
    if (!click_may_act(DPPowerGroup, guard, [this] { DPPowerPanelClick(DPPowerPanel); }))
        return;
    show_io_in_progress();
    // The panel's caption is its state: exactly "Off" switches on, anything else off.
    const bool switch_on = DPPowerPanel->Caption() == "Off";
    const uint32_t status = switch_on ? qor_enable_dppwr() : qor_disable_dppwr();
    if (show_library_status(status))
        show_dp_power(switch_on, true);
    log_printf("%s() = 0x%08X\n", switch_on ? "qor_enable_dppwr" : "qor_disable_dppwr", status);
}

void TForm1::RefreshButtonClick(TObject *)
{
    InstrumentActionGuard guard(InstrumentAction::refresh);
    if (guard.acquired())
        refresh_setup_page();
}

void TForm1::Timer1Timer(TObject *)
{
    // A tick while another instrument action waits is skipped; the next one comes soon.
    InstrumentActionGuard guard(InstrumentAction::refresh);
    if (guard.acquired())
        refresh_setup_page();
}

void TForm1::AutoUpdateCheckBoxClick(TObject *)
{
    Timer1->SetEnabled(AutoUpdateCheckBox->Checked());
}

void TForm1::refresh_setup_page()
{
    const FlagScope refresh(refreshing);
    show_io_in_progress();
    const uint32_t status = read_setup_page();
    // A failed refresh ends automatic refreshing: clearing the box stops Timer1.
    if (!show_library_status(status))
        AutoUpdateCheckBox->SetChecked(false);
}

// Reads version, mode, state, hot plug and DP power into the page, each only after the
// one before succeeded; returns the status of the last call made.
uint32_t TForm1::read_setup_page()
{
    uint8_t version[8];
    uint32_t status = qor_version_read(version);
    if (status != QOR_SUCCESS) {
        StatusBar1->SetPanelText(1, "Firmware Version ?");
        return status;
    }
    StatusBar1->SetPanelText(1, firmware_version_text(version));

    uint32_t value = 0;
    if ((status = qor_get_mode(&value)) != QOR_SUCCESS)
        return status;
    // Only bits 5-4 of the mode decide the page: 0x21 is Sink, 0x40 Offline, 0xF1 Source.
    const int mode = static_cast<int>((value >> 4) & 3);
    select_from_refresh(ModeGroup, mode);
    apply_mode_controls(mode);

    if ((status = qor_get_state(&value)) != QOR_SUCCESS)
        return status;
    select_from_refresh(StateGroup, static_cast<int>(value & 1));

    if ((status = qor_get_hotplug(&value)) != QOR_SUCCESS)
        return status;
    // The mode and hot plug read here decide, not the groups: a group whose click waits
    // for the end of this refresh keeps showing the user's item.
    switch (mode) {
    case mode_snoop:
    case mode_sink:
        select_from_refresh(HotPlugGroup, static_cast<int>(value & hotplug_input));
        show_hotplug_indicators(static_cast<uint8_t>(value));
        if (mode == mode_sink && (value & hotplug_input) != 0)
            SendHPDButton->setEnabled(true);
        break;
    case mode_source:
        select_from_refresh(HotPlugGroup, 0);
        show_hotplug_indicators(static_cast<uint8_t>(value));
        break;
    default:
        select_from_refresh(HotPlugGroup, 0);
        show_hotplug_indicators(0);
        break;
    }

    if ((status = qor_get_dppwr(&value)) != QOR_SUCCESS)
        return status;
    // Caption and colour follow the register; the bevel only while the group is usable.
    show_dp_power((value & dp_power_output_enable) != 0, DPPowerGroup->isEnabled());
    return QOR_SUCCESS;
}

void TForm1::apply_mode_controls(int mode)
{
    if (mode < mode_offline || mode > mode_source)
        return;
    set_group_enabled(StateGroup, mode != mode_offline);
    set_group_enabled(HotPlugGroup, mode == mode_sink);
    // Only "Plugin" or a refresh that finds the sink plugged in enables "Send HPD".
    SendHPDButton->setEnabled(false);
    set_group_enabled(DPPowerGroup, mode == mode_source);
    if (mode == mode_source)
        DPPowerPanel->SetBevelOuter(DPPowerPanel->Caption() == "On" ? TBevelCut::bvLowered : TBevelCut::bvRaised);
    else
        DPPowerPanel->SetBevelOuter(TBevelCut::bvNone);
    set_group_enabled(EDIDConfigGroup, mode == mode_source);
    RefreshButton->setEnabled(true);
}

void TForm1::show_dp_power(bool on, bool with_bevel)
{
    DPPowerPanel->SetCaption(on ? "On" : "Off");
    if (with_bevel)
        DPPowerPanel->SetBevelOuter(on ? TBevelCut::bvLowered : TBevelCut::bvRaised);
    DPPowerPanel->SetColor(on ? clGreen : clNavy);
}

void TForm1::show_hotplug_indicators(uint8_t bits)
{
    struct Lamp {
        TShape *shape;
        TLabel *label;
    };
    const Lamp lamps[] = {{PlugShape, PlugLabel}, {IRQShape, IRQLabel}, {ChangeShape, ChangeLabel}};
    for (int bit = 0; bit < 3; ++bit) {
        const TColor colour = (bits >> bit) & 1 ? clGreen : clBtnFace;
        lamps[bit].shape->SetBrushColor(colour);
        lamps[bit].label->SetColor(colour);
    }
}
