// The EDID page's "Write to DP" and "Read from DP" with the real library against the
// simulated instrument: the block written reads back the same.
#include "Edid.h"
#include "e2e_support.h"

#include <cstdio>

namespace e2e {
namespace {

using PageTransfersTest = EndToEndTest;

TEST_F(PageTransfersTest, EdidWrittenThenReadBackByTheSecondMethod)
{
    for (int i = 0; i < edid_size; ++i)
        edid_buffer[i] = static_cast<uint8_t>(i * 37 + 11);
    const Bytes written(edid_buffer, edid_buffer + edid_size);
    form->EDIDConfigGroup->SetItemIndex(1);
    // Connected first, so that the times printed are the transfers' own.
    form->SocketButton->click();
    QElapsedTimer clock;
    clock.start();
    form->EDIDDownloadButton->click();
    const qint64 write_ms = clock.restart();
    EXPECT_EQ(instrument.edid(0, edid_size), written);
    std::fill(edid_buffer, edid_buffer + edid_size, 0);
    form->EDIDUploadButton->click();
    std::printf("EDID write %lld ms, read %lld ms\n", static_cast<long long>(write_ms),
                static_cast<long long>(clock.elapsed()));
    EXPECT_EQ(Bytes(edid_buffer, edid_buffer + edid_size), written);
    const auto transactions = instrument.transactions();
    EXPECT_EQ(std::count_if(transactions.begin(), transactions.end(), [](const auto &t) { return t.edidMethodFlag; }), 32);
    EXPECT_EQ(log_lines(*form), (std::vector<std::string>{"Wrote EDID to DisplayPort hardware, ok",
                                                          "Read EDID from DisplayPort hardware, ok"}));
    form->EDIDConfigGroup->SetItemIndex(0);
}

} // namespace
} // namespace e2e
