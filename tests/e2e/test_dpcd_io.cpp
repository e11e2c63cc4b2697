// The DPCD IO group against the simulated instrument: sixteen bytes written and read
// back at one address, with every library call traced in the log.
#include "e2e_support.h"

namespace e2e {
namespace {

using DpcdIoTest = EndToEndTest;

TEST_F(DpcdIoTest, WritesAndReadsSixteenBytesWithTraceLines)
{
    form->DPCDAddressEdit->SetText("0x210");
    form->DPCDLengthEdit->SetText("16");
    form->DPCDDataEdit->SetText("00112233445566778899aabbccddeeff");
    instrument.setBusyAnswers(2);
    form->DPCDWriteButton->click();
    EXPECT_EQ(form->DPCDStatusLabel2->Caption(), "status = QOR_SUCCESS");
    EXPECT_EQ(instrument.dpcd(0x210, 16), (Bytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA,
                                                 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}));
    EXPECT_EQ(form->DPCDDataEdit->Text(), "00112233445566778899AABBCCDDEEFF");

    instrument.setDpcd(0x210, Bytes(16, 0x5A));
    form->DPCDReadButton->click();
    EXPECT_EQ(form->DPCDStatusLabel2->Caption(), "status = QOR_SUCCESS");
    std::string read_back;
    for (int i = 0; i < 16; ++i)
        read_back += "5A";
    EXPECT_EQ(form->DPCDDataEdit->Text(), read_back);

    // Each request, two busy answers and the result.
    const std::vector<std::string> lines = log_lines(*form);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "qor_dpcd_write(0x210, 16, data) = 0x00000000");
    EXPECT_EQ(lines[4], "qor_dpcd_read(0x210, 16) = 0x00000000");
    for (size_t i : {1, 2, 3, 5, 6, 7}) {
        EXPECT_EQ(lines[i].rfind("qor_results_read(", 0), 0u) << lines[i];
        const bool last = i == 3 || i == 7;
        EXPECT_NE(lines[i].find(last ? ", 0x80800000, " : ", 0x40000000, "), std::string::npos) << lines[i];
    }
    EXPECT_EQ(lines[7].substr(lines[7].size() - 24), ", 16, data) = 0x00000000");
}

} // namespace
} // namespace e2e
