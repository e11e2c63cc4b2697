// The Hardware page: registers, EDID and DPCD read and written by address, and the
// register help beside the IO Group.
#include "Unit1.h"

#include "Hardware.h"
#include "InstrumentGuard.h"
#include "RegisterHelp.h"
#include "Utilities.h"
#include "toolkit/Platform.h"

int32_t register_help_page = 0;

namespace {

// Items of the IO Group.
constexpr int target_registers = 0;
constexpr int target_edid = 1;
constexpr int target_dpcd = 2;

// One click moves at most this many bytes.
constexpr uint32_t max_transfer = 256;
constexpr uint32_t max_edid_transfer = 128;
constexpr uint32_t default_length = 2;


// The access layer's operations for each IO Group item.
struct Target {
    uint32_t (*read)(uint32_t address, uint32_t length, uint8_t *data);
    uint32_t (*write)(uint32_t address, uint32_t length, const uint8_t *data);
};
constexpr Target targets[] = {{hw_control_read, hw_control_write},
                              {hw_edid_read, hw_edid_write},
                              {hw_dpcd_read, hw_dpcd_write}};

bool is_target(int item)
{
    return item >= target_registers && item <= target_dpcd;
}

// The length a target takes: registers move whole 16-bit words, EDID at most 128 bytes,
// the others at most 256. The first rule that applies decides.
uint32_t fitted_length(int target, uint32_t length)
{
    if (target == target_registers && length > max_transfer)
        return max_transfer;
    if (target == target_edid && length > max_edid_transfer)
        return max_edid_transfer;
    if (target == target_dpcd && length > max_transfer)
        return max_transfer;
    if (length == 0)
        return default_length;
    if (target == target_registers && length == 1)
        return default_length;
    if (target == target_registers && length % 2 != 0)
        return length + 1;
    return length;
}

} // namespace

bool TForm1::take_register_range(RegisterRange &range)
{
    show_transferring();
    process_messages();
    // The IO Group is read after the pump, so a choice the pump carried out counts.
    range.target = MemoryGroup->ItemIndex();
    if (!is_target(range.target))
        return false;

    uint32_t address = 0;
    const int32_t typed_address = text_to_number(AddressEdit->Text());
    if (typed_address < 0)
        AddressEdit->SetText("0");
    else
        address = static_cast<uint32_t>(typed_address);
    uint32_t length = default_length;
    const int32_t typed_length = text_to_number(LengthEdit->Text());
    if (typed_length < 0)
        LengthEdit->SetText(number_to_text(default_length));
    else
        length = static_cast<uint32_t>(typed_length);

    // Registers are 16-bit words: an odd address takes in the byte before it.
    if (range.target == target_registers && address % 2 != 0) {
        address -= 1;
        length += 1;
        AddressEdit->SetText(number_to_hex_text(address));
        LengthEdit->SetText(number_to_text(length));
    }
    const uint32_t fitted = fitted_length(range.target, length);
    if (fitted != length) {
        length = fitted;
        LengthEdit->SetText(number_to_text(length));
    }

    // "Method 2" of "EDID Config" reaches the layer as bit 31; the edit keeps the
    // address without it.
    if (range.target == target_edid)
        address |= edid_method_flag();
    range.address = address;
    range.length = length;
    return true;
}

void TForm1::ReadButtonClick(TObject *)
{
    InstrumentActionGuard guard;
    RegisterRange range{};
    if (!guard.acquired() || !take_register_range(range))
        return;
    uint8_t buffer[max_transfer] = {};
    const uint32_t result = targets[range.target].read(range.address, range.length, buffer);
    clear_status_labels();
    StatusLabel2->SetCaption(status_text);
    if (result == 0)
        show_register_data(range.length, buffer);
    else if (range.target != target_registers)
        DataEdit->SetText("");
}

void TForm1::WriteButtonClick(TObject *)
{
    InstrumentActionGuard guard;
    RegisterRange range{};
    if (!guard.acquired() || !take_register_range(range))
        return;
    uint8_t buffer[max_transfer] = {};
    parse_register_data(range.length, buffer);
    targets[range.target].write(range.address, range.length, buffer);
    clear_status_labels();
    StatusLabel2->SetCaption(status_text);
}

void TForm1::show_register_data(uint32_t length, const uint8_t *data)
{
    DataEdit->SetText(bytes_to_hex_text(length, data));
}

void TForm1::parse_register_data(uint32_t length, uint8_t *data)
{
    hex_text_to_bytes(length, DataEdit->Text(), data);
    show_register_data(length, data);
}

void TForm1::MemoryGroupClick(TObject *)
{
    switch (MemoryGroup->ItemIndex()) {
    case target_registers:
        // The register block always opens on the list of groups.
        show_register_help(0);
        register_help_page = 0;
        DataLabel->SetCaption("16-bit MSB LSB pairs");
        break;
    case target_edid:
    case target_dpcd:
        ListBox1->ClearItems();
        DataLabel->SetCaption("8-bit bytes");
        break;
    default:
        break;
    }
}

void TForm1::ListBox1Click(TObject *)
{
    // On a group's page only its title line (line 0) leads anywhere: back to the list.
    const int line = ListBox1->ItemIndex();
    if (register_help_page > 0 && line != 0)
        return;
    register_help_page = line;
    if (MemoryGroup->ItemIndex() == target_registers)
        show_register_help(register_help_page);
}

void TForm1::show_register_help(int page)
{
    ListBox1->ClearItems();
    for (const std::string &line : register_help_lines(page))
        ListBox1->AddItem(line);
}
