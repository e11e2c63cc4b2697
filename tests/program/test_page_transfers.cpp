// "Read from DP" and "Write to DP" of the EDID and DPCD pages against the scripted
// library: what every outcome shows and logs, the bytes moved, and the action guard.
#include "Dpcd.h"
#include "Edid.h"
#include "InstrumentGuard.h"
#include "Utilities.h"
#include "program_fixture.h"

#include <QElapsedTimer>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;
using fake_library::Reply;
using Replies = std::vector<Reply>;

// These are result-status words for scripted answers. Rows combine them with |, and the outcome
// test counts an answer as busy when its word has the busy bit set.
constexpr uint32_t ok = 0x80800000u, busy = 0x40000000u, aux_defer = 0x00080000u, i2c_defer = 0x00020000u;

// Builds one scripted reply: code is the call's own status and word is its result status. The
// reply carries 16 bytes, all set to fill, and reports length of them.
Reply answer(uint32_t word, uint32_t length = 8, uint8_t fill = 0, uint32_t code = 0)
{
    Reply reply;
    reply.status = code;
    reply.result_status = word;
    reply.length = length;
    reply.bytes.assign(16, fill);
    return reply;
}

// Lets a row write 4 * answer(...) for four equal replies, and operator+ joins such lists in
// order, so 4 * a + 1 * b gives five replies.
Replies operator*(int count, const Reply &reply)
{
    return Replies(count, reply);
}

template <typename T>
std::vector<T> operator+(std::vector<T> first, const std::vector<T> &then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

enum Variant { edid_read, edid_write, dpcd_read, dpcd_write };
// For each Variant, in enum order, this holds the button to click, the library call whose requests
// are counted, and the page's status label. Variant values index this array, so the enum and the
// rows must stay in the same order.
constexpr std::tuple<TButton *TForm1::*, const char *, TLabel *TForm1::*> controls[] = {
    {&TForm1::EDIDUploadButton, "qor_edid_read", &TForm1::EDIDStatusLabel},
    {&TForm1::EDIDDownloadButton, "qor_edid_write", &TForm1::EDIDStatusLabel},
    {&TForm1::DPCDUploadButton, "qor_dpcd_read", &TForm1::DPCDStatusLabel},
    {&TForm1::DPCDDownloadButton, "qor_dpcd_write", &TForm1::DPCDStatusLabel}};

class PageTransferTest : public testing::Test
{
protected:
    // Each test starts with a cleared library script, a plain ok as the default results answer,
    // all four labels reading 'before' so untouched labels are visible, EDID Config on its first
    // item, and a fresh log watch.
    void SetUp() override
    {
        fake_library::reset();
        fake_library::set_default("qor_results_read", answer(ok));
        for (TLabel *label : {form_->StatusLabel1, form_->StatusLabel2, form_->EDIDStatusLabel, form_->DPCDStatusLabel})
            label->SetCaption("before");
        form_->EDIDConfigGroup->SetItemIndex(0);
        log_.start();
    }
    // Pointer-to-member access picks the variant's button on the shared form.
    void click(Variant v) { (form_->*std::get<0>(controls[v]))->click(); }
    std::vector<fake_library::Call> requests(Variant v) { return fake_library::calls_of(std::get<1>(controls[v])); }
    // StatusLabel1|StatusLabel2|the page's label
    std::string labels(Variant v)
    {
        return form_->StatusLabel1->Caption() + "|" + form_->StatusLabel2->Caption() + "|" +
               (form_->*std::get<2>(controls[v]))->Caption();
    }

    // This is the shared window, so any state not reset in SetUp carries over between tests.
    TForm1 *form_ = &main_form();
    RecordingSeam seam_;
    LogWatch log_;
};

struct OutcomeCase {
    const char *name;
    Variant variant;
    uint32_t word;       // of every answer not scripted
    Replies replies;     // the first results reads, in order
    int failing_request; // 1-based; 0 when every request succeeds
    // Number of request calls that must reach the library.
    int requests;
    const char *labels;
    Lines log;
    // "EDID Config" at the start, changed during the first request: the flag of the
    // start holds for every request.
    int method = 0;
};

class PageTransferOutcome : public PageTransferTest, public testing::WithParamInterface<OutcomeCase>
{
};

TEST_P(PageTransferOutcome, LabelsRequestsAndLog)
{
    const OutcomeCase &c = GetParam();
    // Answers beyond the scripted ones use c.word, so rows without replies run the whole transfer
    // on that word.
    fake_library::set_default("qor_results_read", answer(c.word));
    for (const Reply &reply : c.replies)
        fake_library::script("qor_results_read", reply);
    form_->EDIDConfigGroup->SetItemIndex(c.method);
    // Scripts requests up to the failing one, and at least one request. Only the failing request
    // gets a nonzero status, so failing_request 3 scripts two good requests and a failing third.
    // The first request switches EDID Config to the other item while it runs.
    for (int i = 1; i <= std::max(1, c.failing_request); ++i) {
        Reply request = answer(0, 0, 0, i == c.failing_request ? 0x80000001u : 0);
        if (i == 1)
            request.during = [&] { form_->EDIDConfigGroup->SetItemIndex(1 - c.method); };
        fake_library::script(std::get<1>(controls[c.variant]), request);
    }
    QElapsedTimer clock;
    clock.start();
    click(c.variant);
    // 5 ms after every busy answer, where the row has any.
    const auto busy_answers =
        std::count_if(c.replies.begin(), c.replies.end(), [](const auto &r) { return r.result_status & busy; });
    // TenBusyAnswers must take at least 50 ms and ResultsReadFails at least 5 ms; rows without
    // busy answers skip the timing check.
    if (busy_answers > 0) {
        EXPECT_GE(clock.elapsed(), 5 * busy_answers);
    }
    EXPECT_EQ(static_cast<int>(requests(c.variant).size()), c.requests);
    for (const auto &request : requests(c.variant))
        EXPECT_EQ(request.args[0] & 0x80000000u, c.method && c.variant <= edid_write ? 0x80000000u : 0);
    EXPECT_EQ(labels(c.variant), c.labels);
    EXPECT_EQ(log_.lines(), c.log);
}

const char *const success3 = "status = QOR_SUCCESS|status = QOR_SUCCESS|status = QOR_SUCCESS";
const std::string retry = "Reading EDID from DisplayPort hardware, deferred, retry";

// Request counts follow from the sizes. EDID takes 16 requests, and DPCD takes 256 requests that
// move 2048 bytes, as its label shows. A deferred answer is retried, so FourDefersTwice takes 16 +
// 8 = 24 requests. NackAt256 stops after 32 full answers (256 bytes) plus the 3 bytes the Nack
// reports, 259 in all.
const OutcomeCase outcome_cases[] = {
    {"EdidReadPassesNacks", edid_read, ok | 0x50000, {}, 0, 16, success3, {"Read EDID from DisplayPort hardware, ok"}},
    {"EdidWriteDefersAndNacks", edid_write, ok | 0xF0000, {}, 0, 16, success3,
     {"Wrote EDID to DisplayPort hardware, ok"}, 1},
    {"DpcdReadPassesDefers", dpcd_read, ok | aux_defer | i2c_defer, {}, 0, 256,
     "before|before|reading . . 2048 bytes, done.", {"Read DPCD from DisplayPort hardware, ok"}, 1},
    {"DpcdWritePassesDefers", dpcd_write, ok | aux_defer, {}, 0, 256, "before|before|writing . . 2048 bytes, done.",
     {"Wrote DPCD to DisplayPort hardware, ok"}},
    // Four defers, then a clean answer, twice: the allowance is whole again.
    {"FourDefersTwice", edid_read, ok, 4 * answer(ok | aux_defer) + 1 * answer(ok) + 4 * answer(ok | i2c_defer), 0,
     24, success3, Lines(8, retry) + Lines{"Read EDID from DisplayPort hardware, ok"}, 1},
    {"FifthDeferStops", edid_read, ok, 4 * answer(ok | aux_defer) + 1 * answer(ok | i2c_defer), 0, 5,
     "before|status = I2C defer|status = I2C defer",
     Lines(4, retry) + Lines{"Reading EDID from DisplayPort hardware, deferred, failed"}},
    {"TenBusyAnswers", edid_write, ok, 10 * answer(busy), 0, 1,
     "before|qor_results_read() timed out|qor_results_read() timed out",
     {"Writing EDID to DisplayPort hardware, timed out"}},
    {"RequestFails", dpcd_write, ok, {}, 3, 3,
     "status = QOR_CONNECT_ERROR|status = QOR_CONNECT_ERROR|status = QOR_CONNECT_ERROR",
     {"Writing DPCD to DisplayPort hardware, failed, status = QOR_CONNECT_ERROR"}},
    {"ResultsReadFails", dpcd_read, ok, {answer(busy), answer(ok), answer(ok, 8, 0, 0x80000002u)}, 0, 2,
     "status = QOR_BAD_XFER_SIZE|status = QOR_BAD_XFER_SIZE|status = QOR_BAD_XFER_SIZE",
     {"Reading DPCD from DisplayPort hardware, failed, status = QOR_BAD_XFER_SIZE"}},
    {"FifthRequestUnsuccessful", edid_read, ok, 4 * answer(ok) + 1 * answer(0x20800000u), 0, 5,
     "before|status = aux channel timed out|status = aux channel timed out",
     {"Reading EDID from DisplayPort hardware, failed, status = aux channel timed out"}},
    {"UnsuccessfulWithoutAPhrase", dpcd_write, ok, {answer(0x00800000u)}, 0, 1,
     "before|status = unknown hardware error|status = unknown hardware error",
     {"Writing DPCD to DisplayPort hardware, failed, status = unknown hardware error"}},
    {"NackAt256", dpcd_read, ok, 32 * answer(ok) + 1 * answer(ok | 0x40000, 3), 0, 33,
     "before|before|reading . . 259 bytes, Nack returned, done.", {"Reading DPCD from DisplayPort hardware, Nack"}},
    {"NackAt0", dpcd_write, ok, {answer(ok | 0x10000, 0)}, 0, 1,
     "before|before|writing . . 0 bytes, Nack returned, done.", {"Writing DPCD to DisplayPort hardware, Nack"}}};
// Each case is named after the name field of its row.
INSTANTIATE_TEST_SUITE_P(Transfers, PageTransferOutcome, testing::ValuesIn(outcome_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// Every answer's first eight bytes go into the chunk, busy ones too, but not those of a
// failed results read; a read that stops keeps what it stored and shows the buffer.
TEST_F(PageTransferTest, EdidReadStoresEveryAnswerAndShowsTheBufferAfterAStop)
{
    // The loop runs twice. The first pass ends on an unsuccessful word whose fill 0xC2 is still
    // stored over the busy answer's chunk. The second pass ends on a failed results read, whose
    // bytes are not stored, so the busy answer's 0xB1 stays.
    for (auto [last, kept] : {std::pair{answer(0x00800000u, 0, 0xC2), 0xC2}, {answer(ok, 8, 0xC2, 0x80000001u), 0xB1}}) {
        std::memset(edid_buffer, 0x5A, edid_size);
        for (uint8_t chunk = 0; chunk < 4; ++chunk)
            fake_library::script("qor_results_read", answer(ok, 8, chunk));
        fake_library::script("qor_results_read", answer(busy, 8, 0xB1));
        fake_library::script("qor_results_read", last);
        click(edid_read);
        // Bytes 0 to 31 hold the four chunk numbers, bytes 32 to 39 the last stored fill, and the
        // rest keep the 0x5A preset.
        for (int i = 0; i < edid_size; ++i)
            EXPECT_EQ(edid_buffer[i], i < 32 ? i / 8 : i < 40 ? kept : 0x5A) << i;
        // With 16 columns, Cell(0, 2) is byte 32 and Cell(8, 2) is byte 40, shown as 5A. Header
        // cell 7 is byte 7 of chunk 0, shown as 00.
        EXPECT_EQ(form_->EDIDGrid->Cell(0, 2) + form_->EDIDGrid->Cell(8, 2) + form_->HeaderGrid->Cell(7, 0),
                  bytes_to_hex_text(1, &edid_buffer[32]) + "5A00");
        EXPECT_EQ(form_->ChecksumLabel->Caption(), edid_checksum_caption(edid_buffer));
    }
}

// The reported length is copied, at most 16 bytes and never past 0x7FF; page 0 is shown
// while the read is in it, the page chosen afterwards stays; progress after each request.
TEST_F(PageTransferTest, DpcdReadCopiesTheReportedLengthAndShowsPageZero)
{
    std::memset(dpcd_buffer, 0x5A, dpcd_buffer_size);
    form_->DPCDTrackBar->SetPosition(3);
    // This reply reports 20 bytes but carries only 16, so only bytes 0 to 15 are copied.
    Reply over = answer(ok, 20);
    for (uint8_t i = 0; i < 16; ++i)
        over.bytes[i] = i;
    for (const auto &reply : {over, answer(ok, 0), answer(ok, 3, 0x77)})
        fake_library::script("qor_results_read", reply);
    fake_library::set_default("qor_results_read", answer(ok, 16, 0x11));
    std::string seen;
    Reply second, past_page_zero;
    // Runs during the second request, while the progress shown after the first request reads 8
    // bytes.
    second.during = [&] { seen = form_->DPCDStatusLabel->Caption() + "|"; };
    // Runs during request 33, the first past page zero (32 requests × 8 = 256). Grid cells (16,1),
    // (4,2) and (9,2) are bytes 15, 19 and 24, giving 0F5A11. The hook then moves the track bar to
    // page 5, which must stay chosen.
    past_page_zero.during = [&] {
        seen += form_->DPCDGrid->Cell(16, 1) + form_->DPCDGrid->Cell(4, 2) + form_->DPCDGrid->Cell(9, 2);
        form_->DPCDTrackBar->SetPosition(5);
    };
    for (const auto &reply : 1 * Reply{} + 1 * second + 30 * Reply{} + 1 * past_page_zero)
        fake_library::script("qor_dpcd_read", reply);
    click(dpcd_read);
    EXPECT_EQ(seen, "reading . . 8 bytes|0F5A11");
    EXPECT_EQ(form_->DPCDTrackBar->Position(), 5);
    // Request n reads from address 8×(n−1). So the 0-length answer adds nothing at 8, the 3-byte
    // answer fills 16 to 18, bytes 19 to 23 keep 0x5A, and the 16-byte defaults start at 24.
    for (std::size_t i = 0; i < dpcd_buffer_size; ++i)
        EXPECT_EQ(dpcd_buffer[i], i < 16 ? i : i < 19 ? 0x77 : i < 24 ? 0x5A : 0x11) << i;
}

// No transfer starts inside another instrument action, a refresh included; a running
// transfer keeps the others off.
TEST_F(PageTransferTest, OneInstrumentActionAtATime)
{
    // Whichever kind of action another guard holds, both clicks must do nothing: no library call
    // and no label change.
    for (InstrumentAction action : {InstrumentAction::user_action, InstrumentAction::refresh}) {
        InstrumentActionGuard other(action);
        click(edid_read);
        click(dpcd_write);
    }
    EXPECT_TRUE(fake_library::calls().empty());
    EXPECT_EQ(labels(edid_read) + "|" + form_->DPCDStatusLabel->Caption(), "before|before|before|before");
    Reply first;
    // While the DPCD write's first request runs, a click on DPCD read must be refused because the
    // write holds the guard. The write still makes all 256 of its requests.
    first.during = [&] { click(dpcd_read); };
    fake_library::script("qor_dpcd_write", first);
    click(dpcd_write);
    EXPECT_EQ(requests(dpcd_write).size(), 256u);
    EXPECT_TRUE(requests(dpcd_read).empty());
}

} // namespace
