// The DPCD IO group against the scripted library: field rules, the data text, and what
// each outcome of a Read or Write shows and logs.
#include "Dpcd.h"
#include "InstrumentGuard.h"
#include "program_fixture.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;
using fake_library::Reply;

TEST(DpcdIoFields, AddressAndLengthRules)
{
    struct Case {
        const char *typed;
        uint32_t value;
        const char *shown;
    };
    for (const Case &c : {Case{"", 0, "0"}, Case{"0x0000", 0, "0x0000"}, Case{"100", 100, "100"},
                          Case{"0x100", 256, "0x100"}}) {
        std::string text = c.typed;
        EXPECT_EQ(dpcd_io_address(text), c.value) << c.typed;
        EXPECT_EQ(text, c.shown);
    }
    for (const Case &c : {Case{"0", 2, "2"}, Case{"17", 16, "16"}, Case{"-1", 16, "16"}, Case{"0x10", 16, "0x10"},
                          Case{"", 2, "2"}, Case{"1", 1, "1"}}) {
        std::string text = c.typed;
        EXPECT_EQ(dpcd_io_length(text), c.value) << c.typed;
        EXPECT_EQ(text, c.shown);
    }
}

class DpcdIoTest : public testing::Test
{
protected:
    void SetUp() override
    {
        form_ = &main_form();
        fake_library::reset();
        form_->DPCDAddressEdit->SetText("100");
        form_->DPCDLengthEdit->SetText("8");
        form_->DPCDDataEdit->SetText("PREV");
        form_->DPCDStatusLabel->SetCaption("page");
        form_->DPCDStatusLabel2->SetCaption("status");
        form_->StatusLabel2->SetCaption("two");
        log_.start();
    }

    TForm1 *form_ = nullptr;
    RecordingSeam seam_;
    LogWatch log_;
};

// Write: the bytes sent and the field afterwards for a typed data text.
TEST_F(DpcdIoTest, WriteSendsTheDataTextsBytes)
{
    struct Case {
        const char *typed;
        const char *length;
        std::vector<uint8_t> sent;
        const char *shown;
    };
    const Case cases[] = {{"5", "2", {0x05, 0x00}, "0500"},
                          {"ABC", "2", {0xAB, 0xC0}, "ABC0"},
                          {"12 34", "3", {0x12, 0x03, 0x40}, "120340"},
                          {"0x12", "2", {0x00, 0x12}, "0012"},
                          {"AB", "4", {0xAB, 0x00, 0x00, 0x00}, "AB000000"},
                          {"abcdef", "1", {0xAB}, "AB"},
                          {"", "16", std::vector<uint8_t>(16, 0), "00000000000000000000000000000000"}};
    for (const Case &c : cases) {
        fake_library::reset();
        form_->DPCDDataEdit->SetText(c.typed);
        form_->DPCDLengthEdit->SetText(c.length);
        form_->DPCDWriteButton->click();
        const auto writes = fake_library::calls_of("qor_dpcd_write");
        ASSERT_EQ(writes.size(), 1u) << c.typed;
        EXPECT_EQ(writes[0].data, c.sent) << c.typed;
        EXPECT_EQ(form_->DPCDDataEdit->Text(), c.shown);
        EXPECT_EQ(form_->DPCDStatusLabel2->Caption(), "status = QOR_SUCCESS");
    }
}

Reply results(uint32_t word, uint32_t length = 3, uint32_t status = 0)
{
    Reply reply;
    reply.status = status;
    reply.sequence = 7;
    reply.result_status = word;
    reply.start_timestamp = 5;
    reply.end_timestamp = 4294967301u; // beyond 32 bits
    reply.length = length;
    reply.bytes = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
    return reply;
}

struct OutcomeCase {
    const char *what;
    bool write;
    uint32_t request_status;
    std::vector<Reply> replies;
    const char *label;
    const char *data; // nullptr: the field keeps its text
    Lines log_after_traces;
};

void PrintTo(const OutcomeCase &c, std::ostream *os)
{
    *os << c.what;
}

class DpcdIoOutcome : public DpcdIoTest, public testing::WithParamInterface<OutcomeCase>
{
};

TEST_P(DpcdIoOutcome, LabelDataFieldAndLog)
{
    const OutcomeCase &c = GetParam();
    fake_library::Reply request;
    request.status = c.request_status;
    fake_library::script(c.write ? "qor_dpcd_write" : "qor_dpcd_read", request);
    for (const Reply &reply : c.replies)
        fake_library::script("qor_results_read", reply);
    form_->DPCDDataEdit->SetText(c.write ? "1122" : "PREV");

    (c.write ? form_->DPCDWriteButton : form_->DPCDReadButton)->click();

    const auto requests = fake_library::calls_of(c.write ? "qor_dpcd_write" : "qor_dpcd_read");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].args, (std::vector<uint64_t>{0x64, 8}));
    EXPECT_EQ(fake_library::count_of("qor_results_read"), static_cast<int>(c.replies.size()));
    EXPECT_EQ(form_->DPCDStatusLabel2->Caption(), c.label);
    EXPECT_EQ(form_->DPCDDataEdit->Text(), c.data ? c.data : c.write ? "1122000000000000" : "PREV");
    EXPECT_EQ(form_->DPCDStatusLabel->Caption(), "");
    EXPECT_EQ(form_->StatusLabel2->Caption(), "two");

    char request_line[64];
    std::snprintf(request_line, sizeof request_line, c.write ? "qor_dpcd_write(0x64, 8, data) = 0x%08X"
                                                             : "qor_dpcd_read(0x64, 8) = 0x%08X", c.request_status);
    Lines expected{request_line};
    for (const Reply &reply : c.replies) {
        // A failed read leaves the out-values as they were: here still zero.
        char trace[128];
        if (reply.status)
            std::snprintf(trace, sizeof trace, "qor_results_read(0, 0x00000000, 0, 0, 0, data) = 0x%08X", reply.status);
        else
            std::snprintf(trace, sizeof trace, "qor_results_read(7, 0x%08X, 5, 4294967301, %u, data) = 0x00000000",
                          reply.result_status, reply.length);
        expected.push_back(trace);
    }
    expected.insert(expected.end(), c.log_after_traces.begin(), c.log_after_traces.end());
    EXPECT_EQ(log_.lines(), expected);
}

const uint32_t complete = 0x80800000u;
const uint32_t busy = 0x40000000u;
const uint32_t connect_error = 0x80000001u;

INSTANTIATE_TEST_SUITE_P(
    DpcdIo, DpcdIoOutcome,
    testing::Values(
        // The requested eight bytes, though the instrument returned three.
        OutcomeCase{"read", false, 0, {results(busy), results(complete)}, "status = QOR_SUCCESS", "0001020304050607", {}},
        OutcomeCase{"read, nothing returned", false, 0, {results(complete, 0)}, "No data was returned", "",
                    {"Read DPCD, no data returned, No data was returned"}},
        OutcomeCase{"read, nack", false, 0, {results(0x00040000u)}, "status = aux channel nack", nullptr,
                    {"Read DPCD, failed, status = aux channel nack"}},
        OutcomeCase{"read, failed without a phrase", false, 0, {results(0x00800000u)},
                    "status = unknown hardware error", nullptr, {"Read DPCD, failed, status = unknown hardware error"}},
        OutcomeCase{"read, request fails", false, connect_error, {}, "status = QOR_CONNECT_ERROR", "",
                    {"Read DPCD, failed, status = QOR_CONNECT_ERROR"}},
        OutcomeCase{"read, results read fails", false, 0, {results(complete, 3, 0x80000002u)},
                    "status = QOR_BAD_XFER_SIZE", "", {"Read DPCD, failed, status = QOR_BAD_XFER_SIZE"}},
        OutcomeCase{"write", true, 0, {results(complete)}, "status = QOR_SUCCESS", nullptr, {}},
        OutcomeCase{"write, request fails", true, 0x10000003u, {}, "unknown error 0x10000003", nullptr,
                    {"Write DPCD, failed, unknown error 0x10000003"}},
        OutcomeCase{"write, results read fails", true, 0, {results(complete, 3, connect_error)},
                    "status = QOR_CONNECT_ERROR", nullptr, {"Write DPCD, failed, status = QOR_CONNECT_ERROR"}},
        OutcomeCase{"write, defer", true, 0, {results(0x00080000u)}, "status = aux channel defer", nullptr,
                    {"Write DPCD, failed, status = aux channel defer"}}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

TEST_F(DpcdIoTest, TenBusyAnswersTimeOut)
{
    for (bool write : {false, true}) {
        fake_library::reset();
        fake_library::set_default("qor_results_read", results(busy));
        form_->DPCDDataEdit->SetText("AA");
        log_.start();
        QElapsedTimer clock;
        clock.start();
        (write ? form_->DPCDWriteButton : form_->DPCDReadButton)->click();
        EXPECT_GE(clock.elapsed(), 500);
        EXPECT_EQ(fake_library::count_of("qor_results_read"), 10);
        EXPECT_EQ(form_->DPCDStatusLabel2->Caption(), "qor_results_read() timed out");
        EXPECT_EQ(form_->DPCDDataEdit->Text(), write ? "AA00000000000000" : "");
        EXPECT_EQ(log_.lines().size(), 12u);
        EXPECT_EQ(log_.lines().back(), write ? "Write DPCD, failed, timed out" : "Read DPCD, failed, timed out");
    }
}

TEST_F(DpcdIoTest, FieldThatIsNotANumberStopsBeforeAnyRequest)
{
    form_->DPCDAddressEdit->SetText("12G");
    form_->DPCDReadButton->click();
    form_->DPCDAddressEdit->SetText("0");
    form_->DPCDLengthEdit->SetText("x");
    form_->DPCDWriteButton->click();
    EXPECT_EQ(seam_.errors, (Lines{"'12G' is not a valid integer value", "'x' is not a valid integer value"}));
    EXPECT_TRUE(fake_library::calls().empty());
    EXPECT_TRUE(log_.lines().empty());
    EXPECT_EQ(form_->DPCDStatusLabel2->Caption(), "transferring . .");
    EXPECT_EQ(form_->DPCDDataEdit->Text(), "PREV");
}

TEST_F(DpcdIoTest, NothingHappensWhileAnotherInstrumentActionWaits)
{
    InstrumentActionGuard other;
    form_->DPCDReadButton->click();
    form_->DPCDWriteButton->click();
    EXPECT_TRUE(fake_library::calls().empty());
    EXPECT_EQ(form_->DPCDStatusLabel2->Caption(), "status");
}

} // namespace
