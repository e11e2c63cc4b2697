// One pass through every page of the window, from its first show, with the real library
// against the simulated instrument: Test, Refresh, both pages' "Read from DP" and one
// Hardware page read. The DPCD read alone waits 256 library cycles.
#include "Dpcd.h"
#include "Edid.h"
#include "Utilities.h"
#include "e2e_support.h"

namespace e2e {
namespace {

using WholeProgramTest = EndToEndTest;

TEST_F(WholeProgramTest, EveryPageOnceFromTheFirstShow)
{
    // Two different fill patterns give the EDID and DPCD blocks different contents, so a read that
    // lands in the wrong buffer fails its comparison.
    Bytes edid(edid_size), dpcd(dpcd_buffer_size);
    for (std::size_t i = 0; i < edid.size(); ++i)
        edid[i] = static_cast<uint8_t>(i * 7 + 3);
    for (std::size_t i = 0; i < dpcd.size(); ++i)
        dpcd[i] = static_cast<uint8_t>(i ^ (i >> 8));
    instrument.setEdid(0, edid);
    instrument.setDpcd(0, dpcd);
    // Bits 5-4 of 0x20 give 2, the ModeGroup item that Refresh is expected to show.
    instrument.setReg16(sim::reg::kMode, 0x20);
    // Taken from the simulator, so the status bar and the Hardware page read are compared with
    // whatever version it holds.
    const Bytes version = instrument.registers(sim::reg::kVersion, 8);

    form->show();
    // Showing the form logs two lines, the first starting with "Program started "; the final check
    // skips both.
    ASSERT_EQ(log_lines(*form).size(), 2u);
    EXPECT_EQ(log_lines(*form)[0].rfind("Program started ", 0), 0u);

    form->PageControl1->SetActivePage(form->TabSheet6);
    form->SocketButton->click();
    EXPECT_EQ(form->StatusBar1->PanelText(1), firmware_version_text(version.data()));
    EXPECT_EQ(form->StatusBar1->PanelText(2), "Connect successful");

    form->PageControl1->SetActivePage(form->TabSheet1);
    form->RefreshButton->click();
    EXPECT_EQ(form->ModeGroup->ItemIndex(), 2);

    form->PageControl1->SetActivePage(form->TabSheet2);
    form->EDIDUploadButton->click();
    EXPECT_EQ(Bytes(edid_buffer, edid_buffer + edid_size), edid);
    EXPECT_EQ(form->EDIDGrid->Cell(15, 7), bytes_to_hex_text(1, &edid[127]));
    EXPECT_EQ(form->EDIDStatusLabel->Caption(), "status = QOR_SUCCESS");

    form->PageControl1->SetActivePage(form->TabSheet3);
    form->DPCDUploadButton->click();
    EXPECT_EQ(Bytes(dpcd_buffer, dpcd_buffer + dpcd_buffer_size), dpcd);
    EXPECT_EQ(form->DPCDStatusLabel->Caption(), "reading . . 2048 bytes, done.");
    EXPECT_EQ(form->DPCDGrid->Cell(16, 16), bytes_to_hex_text(1, &dpcd[255]));

    form->PageControl1->SetActivePage(form->TabSheet6);
    // Item 0 selects the QORC registers, and 8 bytes at 0x50 are the version register, so DataEdit
    // must show the same bytes as version.
    form->MemoryGroup->SetItemIndex(0);
    form->AddressEdit->SetText("0x50");
    form->LengthEdit->SetText("8");
    form->ReadButton->click();
    EXPECT_EQ(form->DataEdit->Text(), bytes_to_hex_text(8, version.data()));

    // Test and Refresh log nothing, so only the three transfer lines follow the two start-up
    // lines.
    const std::vector<std::string> lines = log_lines(*form);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()),
              (std::vector<std::string>{"Read EDID from DisplayPort hardware, ok", "Read DPCD from DisplayPort hardware, ok",
                                        "Read from QORC registers, address 0x50, length 8, Ok"}));
}

} // namespace
} // namespace e2e
