// The Hardware page driven as a user would: registers, EDID and DPCD written by address
// reach the simulated instrument and read back what was written.
#include "e2e_support.h"

#include "Utilities.h"

namespace e2e {
namespace {

using HardwarePageTest = EndToEndTest;

TEST_F(HardwarePageTest, RegistersEdidAndDpcdReadBackByAddress)
{
    const auto click = [&](QPushButton *button, int item, const char *address, const char *length) {
        form->MemoryGroup->SetItemIndex(item);
        form->AddressEdit->SetText(address);
        form->LengthEdit->SetText(length);
        button->click();
        EXPECT_EQ(form->StatusLabel2->Caption(), "QOR_SUCCESS") << address;
    };

    // Registers: the Debug register written, then the version read beside it.
    instrument.setRegisters(sim::reg::kVersion, {0x20, 0x24, 0x05, 0x31, 0x00, 0x0A, 0xB0, 0x0C});
    form->DataEdit->SetText("00a5");
    click(form->WriteButton, 0, "0x4", "2");
    EXPECT_EQ(form->DataEdit->Text(), "00A5");
    click(form->ReadButton, 0, "0x5", "7");
    EXPECT_EQ(form->AddressEdit->Text(), "0x4");
    EXPECT_EQ(form->DataEdit->Text().substr(0, 4), "00A5");
    click(form->ReadButton, 0, "0x50", "8");
    EXPECT_EQ(form->DataEdit->Text(), "20240531000AB00C");

    // EDID by the second method: 16 bytes out in 8-byte chunks (4, 8, 4) and back in
    // 16-byte ones (4, 12), every request with the flag.
    form->EDIDConfigGroup->SetItemIndex(1);
    const std::string edid_text = "00112233445566778899AABBCCDDEEFF";
    form->DataEdit->SetText(edid_text);
    click(form->WriteButton, 1, "0x3C", "16");
    std::vector<uint8_t> edid_bytes(16);
    hex_text_to_bytes(16, edid_text, edid_bytes.data());
    EXPECT_EQ(instrument.edid(0x3C, 16), edid_bytes);
    form->DataEdit->SetText("");
    click(form->ReadButton, 1, "0x3C", "16");
    EXPECT_EQ(form->DataEdit->Text(), edid_text);
    const auto transactions = instrument.transactions();
    ASSERT_EQ(transactions.size(), 5u);
    for (const sim::Transaction &t : transactions)
        EXPECT_TRUE(t.edidMethodFlag);
    form->EDIDConfigGroup->SetItemIndex(0);

    // DPCD: 256 bytes from 0xF8, across the 16-byte boundaries.
    std::vector<uint8_t> dpcd_bytes(256);
    for (size_t i = 0; i < dpcd_bytes.size(); ++i)
        dpcd_bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    instrument.setDpcd(0xF8, dpcd_bytes);
    click(form->ReadButton, 2, "0xF8", "256");
    EXPECT_EQ(form->DataEdit->Text(), bytes_to_hex_text(256, dpcd_bytes.data()));
    EXPECT_EQ(instrument.transactions().size(), 5u + 17u);

    EXPECT_EQ(log_lines(*form), (std::vector<std::string>{
                                    "Write to QORC registers, address 0x4, length 2, Ok",
                                    "Read from QORC registers, address 0x4, length 8, Ok",
                                    "Read from QORC registers, address 0x50, length 8, Ok",
                                    "Write to EDID, address 0x8000003C, length 16, Ok",
                                    "Read from EDID, address 0x8000003C, length 16, Ok",
                                    "Read from DPCD, address 0xF8, length 256, Ok",
                                }));
}

} // namespace
} // namespace e2e
