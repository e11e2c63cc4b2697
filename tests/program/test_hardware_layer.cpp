// The Hardware page's access layer against the scripted library: range checks and
// chunks, the outcomes of results words and library failures, and the log lines at
// both verbosities.
#include "Hardware.h"
#include "UtilitiesLog.h"
#include "program_fixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <numeric>

namespace {

using fake_library::Reply;
using Lines = std::vector<std::string>;
using Chunks = std::vector<std::pair<uint32_t, uint32_t>>;

enum Op { ControlWrite, ControlRead, EdidWrite, EdidRead, DpcdWrite, DpcdRead };
const char *const request_names[] = {"qor_control_write", "qor_control_read", "qor_edid_write",
                                     "qor_edid_read",     "qor_dpcd_write",   "qor_dpcd_read"};
const std::function<uint32_t(uint32_t, uint32_t, uint8_t *)> operations[] = {
    hw_control_write, hw_control_read, hw_edid_write, hw_edid_read, hw_dpcd_write, hw_dpcd_read};

Chunks run_of(uint32_t start, uint32_t size, int count)
{
    Chunks chunks;
    for (int i = 0; i < count; ++i)
        chunks.emplace_back(start + i * size, size);
    return chunks;
}

Chunks operator+(Chunks a, const Chunks &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Reply results(uint32_t word, uint32_t status = 0)
{
    Reply reply;
    reply.status = status;
    reply.result_status = word;
    reply.sequence = 7;
    reply.start_timestamp = 5000000000ull;
    reply.end_timestamp = 5000000250ull;
    reply.length = 2;
    reply.bytes.resize(16);
    std::iota(reply.bytes.begin(), reply.bytes.end(), uint8_t{0xA0});
    return reply;
}

class HardwareLayer
{
protected:
    void begin(int level)
    {
        main_form();
        fake_library::reset();
        fake_library::set_default("qor_results_read", results(0x80800000u));
        fake_library::set_default("qor_control_read", results(0));
        verbosity = level;
        results_status = 0;
        status_text = "before";
        log_line[0] = '\0';
        log_start_ = Form1->ProgramLog->LineCount();
    }
    ~HardwareLayer() { verbosity = 1; }

    Lines logged() const
    {
        Lines lines;
        for (int i = log_start_; i < Form1->ProgramLog->LineCount(); ++i)
            lines.push_back(Form1->ProgramLog->Line(i));
        return lines;
    }

    int log_start_ = 0;
};

struct RangeCase {
    Op op;
    uint32_t address;
    uint32_t length;
    uint32_t result;
    Chunks requests;
    Lines normal_log;
};

class RangesAndChunks : public testing::TestWithParam<RangeCase>, protected HardwareLayer
{
};

TEST_P(RangesAndChunks, ChecksSplitsAndMovesExactlyTheRange)
{
    const RangeCase &c = GetParam();
    begin(1);
    std::vector<uint8_t> buffer(0x900);
    std::iota(buffer.begin(), buffer.end(), uint8_t{1});
    const std::vector<uint8_t> before = buffer;

    EXPECT_EQ(operations[c.op](c.address, c.length, buffer.data()), c.result);

    const auto calls = fake_library::calls_of(request_names[c.op]);
    Chunks sent;
    std::vector<uint8_t> expected = before;
    uint32_t offset = 0;
    for (const auto &call : calls) {
        sent.emplace_back(static_cast<uint32_t>(call.args[0]), static_cast<uint32_t>(call.args[1]));
        const uint32_t n = static_cast<uint32_t>(call.args[1]);
        if (c.op % 2 == 0) // the writes
            EXPECT_EQ(call.data, std::vector<uint8_t>(before.begin() + offset, before.begin() + offset + n));
        else
            std::iota(expected.begin() + offset, expected.begin() + offset + n, uint8_t{0xA0});
        offset += n;
    }
    EXPECT_EQ(sent, c.requests);
    const bool chunked = c.op != ControlWrite && c.op != ControlRead;
    EXPECT_EQ(fake_library::count_of("qor_results_read"), chunked ? static_cast<int>(sent.size()) : 0);
    // Writes leave the buffer alone; reads fill exactly the bytes requested.
    EXPECT_EQ(buffer, expected);
    EXPECT_EQ(logged(), c.normal_log);
}

INSTANTIATE_TEST_SUITE_P(
    HardwareLayer, RangesAndChunks,
    testing::Values(
        RangeCase{ControlRead, 0x1FE, 2, 0, {{0x1FE, 2}}, {"Read from QORC registers, address 0x1FE, length 2, Ok"}},
        RangeCase{ControlRead, 0x1FE, 4, 2, {}, {"Read from QORC registers at address 0x1FE, length 4 is invalid"}},
        RangeCase{ControlWrite, 0x1FE, 4, 2, {}, {"Write to QORC registers at address 0x1FE, length 0x4 is invalid"}},
        RangeCase{ControlWrite, 0x10000, 2, 0, {{0x10000, 2}}, {"Write to QORC registers, address 0x10000, length 2, Ok"}},
        RangeCase{ControlWrite, 0x10200, 2, 1, {}, {"Write to QORC registers, address 0x10200 is invalid"}},
        RangeCase{EdidWrite, 5, 10, 0, {{5, 3}, {8, 7}}, {"Write to EDID, address 0x5, length 10, Ok"}},
        RangeCase{EdidRead, 5, 40, 0, {{5, 11}, {16, 16}, {32, 13}}, {"Read from EDID, address 0x5, length 40, Ok"}},
        RangeCase{EdidRead, 0x80000000u, 128, 0, run_of(0x80000000u, 16, 8),
                  {"Read from EDID, address 0x80000000, length 128, Ok"}},
        RangeCase{EdidRead, 0x47F, 1, 0, {{0x47F, 1}}, {"Read from EDID, address 0x47F, length 1, Ok"}},
        RangeCase{EdidRead, 0x480, 1, 1, {}, {"Read from EDID, address 0x480 is invalid"}},
        RangeCase{EdidRead, 0x400, 0x81, 2, {}, {"Read from EDID at address 0x400, length 0x81 is invalid"}},
        RangeCase{EdidWrite, 0x47F, 0xFFFFFFFFu, 2, {}, {"Write to EDID at address 0x47F, length 0xFFFFFFFF is invalid"}},
        RangeCase{DpcdWrite, 0x105, 40, 0, {{0x105, 16}, {0x115, 16}, {0x125, 8}},
                  {"Write to DPCD, address 0x105, length 40, Ok"}},
        RangeCase{DpcdRead, 0xFFFFF, 1, 0, {{0xFFFFF, 1}}, {"Read from DPCD, address 0xFFFFF, length 1, Ok"}},
        RangeCase{DpcdRead, 0xFFFFF, 2, 2, {}, {"Read from DPCD at address 0xFFFFF, length 0x2 is invalid"}},
        RangeCase{DpcdRead, 0x100000, 1, 1, {}, {"Read from DPCD, address 0x100000 is invalid"}},
        RangeCase{DpcdRead, 0, 0x800, 0, run_of(0, 16, 128), {"Read from DPCD, address 0x0, length 2048, Ok"}},
        RangeCase{DpcdRead, 0, 0x801, 2, {}, {"Read from DPCD at address 0x0, length 0x801 is invalid"}},
        RangeCase{DpcdRead, 0xF8, 256, 0, Chunks{{0xF8, 8}} + run_of(0x100, 16, 15) + Chunks{{0x1F0, 8}},
                  {"Read from DPCD, address 0xF8, length 256, Ok"}},
        RangeCase{DpcdWrite, 0x20, 0, 0, {}, {"Write to DPCD, address 0x20, length 0, Ok"}}));

struct OutcomeCase {
    const char *name;
    Op op;
    uint32_t address;
    uint32_t length;
    uint32_t request_status;
    std::vector<Reply> results;
    uint32_t result;
    uint32_t last_error;
    const char *status_text;
    int requests;
    Lines normal_log;
    Lines detailed_end; // the last lines at "Detailed"
};

class Outcomes : public testing::TestWithParam<std::tuple<OutcomeCase, int>>, protected HardwareLayer
{
};

TEST_P(Outcomes, ResultStatusTextAndLog)
{
    const auto &[c, level] = GetParam();
    begin(level);
    Reply request;
    request.status = c.request_status;
    fake_library::set_default(request_names[c.op], request);
    for (const Reply &reply : c.results)
        fake_library::script("qor_results_read", reply);
    uint8_t buffer[16] = {};

    EXPECT_EQ(operations[c.op](c.address, c.length, buffer), c.result);
    EXPECT_EQ(last_error, c.last_error);
    EXPECT_EQ(status_text, c.status_text);
    EXPECT_EQ(fake_library::count_of(request_names[c.op]), c.requests);
    EXPECT_EQ(fake_library::count_of("qor_results_read"), static_cast<int>(c.results.size()));
    const Lines lines = logged();
    if (level == 1) {
        EXPECT_EQ(lines, c.normal_log);
    } else {
        ASSERT_GE(lines.size(), c.detailed_end.size());
        EXPECT_EQ(Lines(lines.end() - c.detailed_end.size(), lines.end()), c.detailed_end);
    }
}

const Reply done = results(0x80800000u);
const Reply busy = results(0x40000000u);
const Reply deferred = results(0x80080000u);
std::string trace(uint32_t word)
{
    char line[128];
    std::snprintf(line, sizeof line, "   qor_results_read(7, 0x%08X, 5000000000, 5000000250, 2, data) = 0x00000000", word);
    return line;
}

INSTANTIATE_TEST_SUITE_P(
    HardwareLayer, Outcomes,
    testing::Combine(
        testing::Values(
            OutcomeCase{"SuccessInTwoChunks", EdidWrite, 6, 4, 0, {done, done}, 0, 0, "QOR_SUCCESS", 2,
                        {"Write to EDID, address 0x6, length 4, Ok"},
                        {"qor_edid_write(0x6, 2, data) = 0x00000000", trace(0x80800000u),
                         "qor_edid_write(0x8, 2, data) = 0x00000000", trace(0x80800000u)}},
            OutcomeCase{"RegisterRead", ControlRead, 0x50, 8, 0, {}, 0, 0, "QOR_SUCCESS", 1,
                        {"Read from QORC registers, address 0x50, length 8, Ok"},
                        {"qor_control_read(0x50, 8, data) = 0x00000000"}},
            OutcomeCase{"RegisterCallFails", ControlWrite, 0, 2, 0x80000001u, {}, 0x80000000u, 0x80000000u,
                        "QOR_CONNECT_ERROR", 1,
                        {"Write to QORC registers, address 0x0, length 2, failed, QOR_CONNECT_ERROR"},
                        {"qor_control_write(0x0, 2, data) = 0x80000001"}},
            OutcomeCase{"RequestFailsWithItsOwnCode", DpcdWrite, 0x10, 2, 0x80000002u, {}, 0x80000002u,
                        0x80000000u, "QOR_BAD_XFER_SIZE", 1,
                        {"Write to DPCD, address 0x10, length 2, failed, QOR_BAD_XFER_SIZE"},
                        {"qor_dpcd_write(0x10, 2, data) = 0x80000002"}},
            OutcomeCase{"ResultsReadFails", EdidRead, 0x80000020u, 2, 0, {results(0, 0x80000001u)}, 0x80000000u,
                        0x80000000u, "QOR_CONNECT_ERROR", 1,
                        {"Read from EDID, address 0x80000020, length 2, failed, QOR_CONNECT_ERROR"},
                        {"qor_edid_read(0x80000020, 2) = 0x00000000",
                         "   qor_results_read(0, 0x00000000, 0, 0, 0, data) = 0x80000001", "   Read EDID failed"}},
            OutcomeCase{"WordWithoutSuccess", DpcdRead, 0x30, 2, 0, {results(0x00080000u)}, 0x80000000u,
                        0x80000000u, "aux channel defer", 1,
                        {"Read from DPCD, address 0x30, length 2, failed, aux channel defer"},
                        {"qor_dpcd_read(0x30, 2) = 0x00000000", trace(0x00080000u), "   Read DPCD failed, aux channel defer"}},
            OutcomeCase{"SuccessfulWordWithNack", EdidWrite, 0, 1, 0, {results(0x80040000u)}, 0x80000000u,
                        0x80000000u, "aux channel nack", 1,
                        {"Write to EDID, address 0x0, length 1, failed, aux channel nack"},
                        {"qor_edid_write(0x0, 1, data) = 0x00000000", trace(0x80040000u),
                         "   Write EDID failed, aux channel nack"}},
            OutcomeCase{"TenBusyAnswers", DpcdWrite, 0, 1, 0, std::vector<Reply>(10, busy), 4, 4,
                        "Read_Results() timeout", 1, {"Write to DPCD, address 0x0, length 1, timed out"},
                        {trace(0x40000000u), "Write to DPCD timed out"}},
            OutcomeCase{"NineBusyThenDone", DpcdWrite, 0, 1, 0, {busy, busy, busy, busy, busy, busy, busy, busy, busy, done},
                        0, 0, "QOR_SUCCESS", 1, {"Write to DPCD, address 0x0, length 1, Ok"}, {trace(0x40000000u), trace(0x80800000u)}},
            OutcomeCase{"DeferredOnceThenDone", EdidRead, 0, 1, 0, {deferred, done}, 0, 0, "QOR_SUCCESS", 2,
                        {"Read from EDID, address 0x0, length 1, Ok"},
                        {"qor_edid_read(0x0, 1) = 0x00000000", trace(0x80080000u), "Defer . .",
                         "qor_edid_read(0x0, 1) = 0x00000000", trace(0x80800000u)}},
            OutcomeCase{"DeferredThreeTimes", EdidRead, 0, 1, 0, {deferred, deferred, deferred}, 8, 8, "Defer timeout", 3,
                        {"Read from EDID, address 0x0, length 1, failed, Defer timeout"},
                        {"qor_edid_read(0x0, 1) = 0x00000000", trace(0x80080000u), "Defer . .",
                         "qor_edid_read(0x0, 1) = 0x00000000", trace(0x80080000u), "Defer . .",
                         "qor_edid_read(0x0, 1) = 0x00000000", trace(0x80080000u), "Defer . .", "Defer timeout"}},
            OutcomeCase{"InvalidAddressAtEitherLevel", ControlWrite, 0x200, 2, 0, {}, 1, 1, "Invalid Address", 0,
                        {"Write to QORC registers, address 0x200 is invalid"},
                        {"Write to QORC registers, address 0x200 is invalid"}}),
        testing::Values(1, 2)),
    [](const auto &info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) == 1 ? "Normal" : "Detailed");
    });

} // namespace
