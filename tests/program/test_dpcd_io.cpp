// The DPCD IO group against the scripted library: field rules, the data text, and what
// each outcome of a Read or Write shows and logs.
#include "Dpcd.h"
#include "InstrumentGuard.h"
#include "Utilities.h"
#include "program_fixture.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;
using fake_library::Reply;
using namespace std::string_literals;

// Each rule reads the field's text, may write a corrected text back, and returns the value. Empty,
// 0 or out-of-range lengths become 2 or 16, while a valid text such as "0x10" stays as typed.
TEST(DpcdIoFields, AddressAndLengthRules)
{
    using Rule = uint32_t (*)(std::string &);
    const std::tuple<Rule, const char *, uint32_t, const char *> cases[] = {
        {dpcd_io_address, "", 0, "0"},  {dpcd_io_address, "0x0000", 0, "0x0000"}, {dpcd_io_address, "100", 100, "100"},
        {dpcd_io_length, "0", 2, "2"},  {dpcd_io_length, "17", 16, "16"},  {dpcd_io_length, "-1", 16, "16"},
        {dpcd_io_length, "", 2, "2"},   {dpcd_io_length, "0x10", 16, "0x10"}};
    // The text is passed by reference, so the second check sees what the rule put back into the
    // field.
    for (auto [rule, typed, value, shown] : cases) {
        std::string text = typed;
        EXPECT_EQ(rule(text), value) << typed;
        EXPECT_EQ(text, shown);
    }
}

class DpcdIoTest : public testing::Test
{
protected:
    // Resetting the library clears calls and scripts left by earlier tests. Address 100 (0x64) and
    // length 8 are the request arguments checked later. "PREV" and the two captions are markers
    // that show whether an outcome changed or cleared those fields.
    void SetUp() override
    {
        fake_library::reset();
        form_->DPCDAddressEdit->SetText("100");
        form_->DPCDLengthEdit->SetText("8");
        form_->DPCDDataEdit->SetText("PREV");
        form_->DPCDStatusLabel->SetCaption("page");
        form_->DPCDStatusLabel2->SetCaption("status");
        log_.start();
    }

    TForm1 *form_ = &main_form();
    RecordingSeam seam_;
    LogWatch log_;
};

// Write: the field is rewritten as the bytes sent.
TEST_F(DpcdIoTest, WriteSendsTheDataTextsBytesAndShowsThem)
{
    // The data text becomes exactly length bytes: "5" with length 2 is sent as 05 00, extra text
    // is dropped ("abcdef" with length 1 sends AB), and the field shows upper-case hex.
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"5", "2", "0500"},     {"ABC", "2", "ABC0"}, {"12 34", "3", "120340"},
        {"0x12", "2", "0012"}, {"AB", "4", "AB000000"}, {"abcdef", "1", "AB"}};
    for (const auto &[typed, length, shown] : cases) {
        fake_library::reset();
        form_->DPCDDataEdit->SetText(typed);
        form_->DPCDLengthEdit->SetText(length);
        form_->DPCDWriteButton->click();
        // The bytes are taken from the recorded library call, so this checks what was sent, not
        // only the field.
        ASSERT_EQ(fake_library::count_of("qor_dpcd_write"), 1) << typed;
        const std::vector<uint8_t> sent = fake_library::calls_of("qor_dpcd_write")[0].data;
        EXPECT_EQ(bytes_to_hex_text(static_cast<uint32_t>(sent.size()), sent.data()), shown);
        EXPECT_EQ(form_->DPCDDataEdit->Text(), shown);
    }
}

// A results read's answer; its end time stamp lies beyond 32 bits.
Reply results(uint32_t word, uint32_t length = 3, uint32_t status = 0)
{
    // The end time stamp 4294967301 is 2^32 + 5, so a 32-bit cut would show 5 in the trace line
    // rather than the full decimal.
    Reply reply;
    reply.status = status;
    reply.sequence = 7;
    reply.result_status = word;
    reply.start_timestamp = 5;
    reply.end_timestamp = 4294967301u;
    reply.length = length;
    reply.bytes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    return reply;
}

// Result words used as result_status: complete ends the polling with success, and busy makes the
// program read results again.
constexpr uint32_t complete = 0x80800000u;
constexpr uint32_t busy = 0x40000000u;

// The label is expected on DPCDStatusLabel2, and DPCDStatusLabel must end up empty. The replies
// are answered in order to the results reads.
struct OutcomeCase {
    bool write;
    uint32_t request_status;
    std::vector<Reply> replies;
    const char *label;
    const char *data;
    const char *last_log; // after the request's line and one trace line per results read
};

void PrintTo(const OutcomeCase &c, std::ostream *os)
{
    *os << (c.write ? "write: " : "read: ") << c.label;
}

// Deriving from the fixture lets each parameter get the same SetUp.
class DpcdIoOutcome : public DpcdIoTest, public testing::WithParamInterface<OutcomeCase> {};

TEST_P(DpcdIoOutcome, LabelDataFieldAndLog)
{
    const OutcomeCase &c = GetParam();
    Reply request;
    request.status = c.request_status;
    // The request's answer comes first, then one answer per results read. Because the results-read
    // count is checked, polling must stop at the first non-busy answer or failure.
    fake_library::script(c.write ? "qor_dpcd_write" : "qor_dpcd_read", request);
    for (const Reply &reply : c.replies)
        fake_library::script("qor_results_read", reply);
    QElapsedTimer clock;
    clock.start();
    (c.write ? form_->DPCDWriteButton : form_->DPCDReadButton)->click();
    // 50 ms after each of the ten busy answers of a time-out.
    if (c.replies.size() == 10) {
        EXPECT_GE(clock.elapsed(), 500);
    }
    // The first call is the request itself, with address 100 = 0x64 and length 8 from SetUp.
    EXPECT_EQ(fake_library::calls()[0].args, (std::vector<uint64_t>{0x64, 8}));
    EXPECT_EQ(fake_library::count_of("qor_results_read"), static_cast<int>(c.replies.size()));
    EXPECT_EQ(form_->DPCDStatusLabel2->Caption() + "|" + form_->DPCDStatusLabel->Caption(), std::string(c.label) + "|");
    EXPECT_EQ(form_->DPCDDataEdit->Text(), c.data);
    const Lines log = log_.lines();
    // Expected log size: one trace line for the request, one per results read, and a closing line
    // unless last_log is empty. For example, a time-out gives 1 + 10 + 1 = 12.
    ASSERT_EQ(log.size(), 1 + c.replies.size() + (*c.last_log ? 1 : 0));
    EXPECT_EQ(*c.last_log ? log.back() : "", c.last_log);
}

// A write rewrites SetUp's "PREV" into the eight bytes sent, and that text stays whatever the
// outcome. A read that fails on a result word keeps "PREV", while a connect error or a time-out
// clears the field.
INSTANTIATE_TEST_SUITE_P(
    DpcdIo, DpcdIoOutcome,
    testing::Values(
        // The eight bytes asked for, though the instrument returned three.
        OutcomeCase{false, 0, {results(complete)}, "status = QOR_SUCCESS", "0001020304050607", ""},
        OutcomeCase{false, 0, {results(complete, 0)}, "No data was returned", "",
                    "Read DPCD, no data returned, No data was returned"},
        OutcomeCase{false, 0, {results(0x00040000u)}, "status = aux channel nack", "PREV",
                    "Read DPCD, failed, status = aux channel nack"},
        OutcomeCase{false, 0, {results(0x00800000u)}, "status = unknown hardware error", "PREV",
                    "Read DPCD, failed, status = unknown hardware error"},
        OutcomeCase{false, 0x80000001u, {}, "status = QOR_CONNECT_ERROR", "",
                    "Read DPCD, failed, status = QOR_CONNECT_ERROR"},
        OutcomeCase{false, 0, std::vector<Reply>(10, results(busy)), "qor_results_read() timed out", "",
                    "Read DPCD, failed, timed out"},
        OutcomeCase{true, 0, {results(complete)}, "status = QOR_SUCCESS", "00E0000000000000", ""},
        OutcomeCase{true, 0x10000003u, {}, "unknown error 0x10000003", "00E0000000000000",
                    "Write DPCD, failed, unknown error 0x10000003"},
        OutcomeCase{true, 0, {results(0, 0, 0x80000002u)}, "status = QOR_BAD_XFER_SIZE", "00E0000000000000",
                    "Write DPCD, failed, status = QOR_BAD_XFER_SIZE"},
        OutcomeCase{true, 0, std::vector<Reply>(10, results(busy)), "qor_results_read() timed out",
                    "00E0000000000000", "Write DPCD, failed, timed out"}));

// The trace lines: the request with its code, each results read with its out-values
// (time stamps as 64-bit decimals); a failed results read leaves them as they were.
TEST_F(DpcdIoTest, TraceLines)
{
    // A busy answer is followed by a failing read with status 0x80000002. The second trace line
    // repeats the first one's out-values, and the data field is cleared.
    fake_library::script("qor_results_read", results(busy));
    fake_library::script("qor_results_read", results(complete, 0, 0x80000002u));
    form_->DPCDReadButton->click();
    EXPECT_EQ(log_.lines(), (Lines{"qor_dpcd_read(0x64, 8) = 0x00000000",
                                   "qor_results_read(7, 0x40000000, 5, 4294967301, 3, data) = 0x00000000",
                                   "qor_results_read(7, 0x40000000, 5, 4294967301, 3, data) = 0x80000002",
                                   "Read DPCD, failed, status = QOR_BAD_XFER_SIZE"}));
    EXPECT_EQ(form_->DPCDDataEdit->Text(), "");
}

TEST_F(DpcdIoTest, NoRequestForAFieldThatIsNotANumberOrWhileAnotherActionWaits)
{
    // The error box shows the whole text, also past a NUL in it.
    form_->DPCDAddressEdit->SetText("12\0G"s);
    // The status label changes to "transferring . ." even though the bad address stops the
    // request.
    form_->DPCDReadButton->click();
    EXPECT_EQ(seam_.errors, Lines{"'12\0G' is not a valid integer value"s});
    EXPECT_EQ(form_->DPCDStatusLabel2->Caption(), "transferring . .");
    form_->DPCDAddressEdit->SetText("0");
    // While this guard lives, the write click returns before sending anything, so the data field
    // keeps "PREV".
    InstrumentActionGuard other;
    form_->DPCDWriteButton->click();
    EXPECT_EQ(form_->DPCDStatusLabel2->Caption() + form_->DPCDDataEdit->Text(), "transferring . .PREV");
    // Neither click reached the library or wrote a log line.
    EXPECT_TRUE(fake_library::calls().empty());
    EXPECT_TRUE(log_.lines().empty());
}

} // namespace
