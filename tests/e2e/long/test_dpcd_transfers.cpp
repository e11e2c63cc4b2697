// The DPCD page's "Write to DP" and "Read from DP" with the real library against the
// simulated instrument: all 2048 bytes written read back the same. Each of the 512
// results reads waits one library cycle, so this round trip takes close to a minute.
#include "Dpcd.h"
#include "e2e_support.h"

#include <cstdio>

namespace e2e {
namespace {

using DpcdPageTransfersTest = EndToEndTest;

TEST_F(DpcdPageTransfersTest, AllBytesWrittenThenReadBack)
{
    for (std::size_t i = 0; i < dpcd_buffer_size; ++i)
        dpcd_buffer[i] = static_cast<uint8_t>(i * 13 + i / 256);
    const Bytes written(dpcd_buffer, dpcd_buffer + dpcd_buffer_size);
    // Connected first, so that the times printed are the transfers' own.
    form->SocketButton->click();
    QElapsedTimer clock;
    clock.start();
    form->DPCDDownloadButton->click();
    const qint64 write_ms = clock.restart();
    EXPECT_EQ(instrument.dpcd(0, dpcd_buffer_size), written);
    std::fill(dpcd_buffer, dpcd_buffer + dpcd_buffer_size, 0);
    form->DPCDUploadButton->click();
    std::printf("DPCD write %lld ms, read %lld ms\n", static_cast<long long>(write_ms),
                static_cast<long long>(clock.elapsed()));
    EXPECT_EQ(Bytes(dpcd_buffer, dpcd_buffer + dpcd_buffer_size), written);
    EXPECT_EQ(log_lines(*form), (std::vector<std::string>{"Wrote DPCD to DisplayPort hardware, ok",
                                                          "Read DPCD from DisplayPort hardware, ok"}));
}

} // namespace
} // namespace e2e
