// "Test" on the Hardware page reads the firmware version over the real connection.
#include "e2e_support.h"

namespace e2e {
namespace {

using ConnectionTest = EndToEndTest;

TEST_F(ConnectionTest, ReadsTheVersionAndReportsSuccessInTheStatusBar)
{
    instrument.setRegisters(sim::reg::kVersion, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF});
    const std::string label1 = form->StatusLabel1->Caption();
    const std::string label2 = form->StatusLabel2->Caption();

    form->SocketButton->click();

    EXPECT_EQ(form->StatusBar1->PanelText(1), "Firmware Version 0123456789ABCDEF");
    EXPECT_EQ(form->StatusBar1->PanelText(2), "Connect successful");
    // One version read on the first connection, nothing else.
    EXPECT_EQ(instrument.connectionsAccepted(), 1u);
    EXPECT_EQ(frames(), std::vector<Bytes>{read_frame(sim::reg::kVersion, 8)});
    // The test names no status code and logs nothing.
    EXPECT_EQ(form->StatusLabel1->Caption(), label1);
    EXPECT_EQ(form->StatusLabel2->Caption(), label2);
    EXPECT_EQ(form->ProgramLog->LineCount(), 0);
}

TEST_F(ConnectionTest, NothingListeningReportsConnectFailed)
{
    instrument.setListening(false);

    QElapsedTimer clock;
    clock.start();
    form->SocketButton->click();

    EXPECT_EQ(form->StatusBar1->PanelText(1), "Firmware Version ?");
    EXPECT_EQ(form->StatusBar1->PanelText(2), "Connect failed");
    EXPECT_EQ(instrument.connectionsAccepted(), 0u);
    // The library gives up within its connect time-out instead of waiting on.
    EXPECT_LT(clock.elapsed(), 8000);
    EXPECT_EQ(form->ProgramLog->LineCount(), 0);
}

} // namespace
} // namespace e2e
