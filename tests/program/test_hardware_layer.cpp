// The Hardware page's access layer against the scripted library: range checks and
// chunks, the outcomes of results words and library failures, and the log lines at
// both verbosities.
#include "Hardware.h"
#include "program_fixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <numeric>

namespace {

using fake_library::Reply;
using Lines = std::vector<std::string>;
using Chunks = std::vector<std::pair<uint32_t, uint32_t>>;

// Writes have even values and reads have odd values; the test body checks this with op % 2. The
// two register operations come first, so op <= ControlRead selects them.
enum Op { ControlWrite, ControlRead, EdidWrite, EdidRead, DpcdWrite, DpcdRead };
const char *const request_names[] = {"qor_control_write", "qor_control_read", "qor_edid_write",
                                     "qor_edid_read",     "qor_dpcd_write",   "qor_dpcd_read"};
// This table is in the same order as Op and request_names, so one index picks the matching
// operation and library name.
const std::function<uint32_t(uint32_t, uint32_t, uint8_t *)> operations[] = {
    hw_control_write, hw_control_read, hw_edid_write, hw_edid_read, hw_dpcd_write, hw_dpcd_read};

// count chunks of size bytes from start, after the chunks of head.
Chunks run_of(uint32_t start, uint32_t size, int count, Chunks head = {})
{
    for (int i = 0; i < count; ++i)
        head.emplace_back(start + i * size, size);
    return head;
}

// A results read answering word, with the bytes 0xA0, 0xA1, ...
Reply results(uint32_t word, uint32_t status = 0)
{
    Reply reply;
    // The reply has sequence 7, timestamps 250 apart and length 2, as the trace lines print them.
    // status is the library call's own return value.
    std::tie(reply.status, reply.sequence, reply.result_status, reply.start_timestamp, reply.end_timestamp,
             reply.length) = std::tuple(status, 7u, word, 5000000000ull, 5000000250ull, 2u);
    reply.bytes.resize(16);
    std::iota(reply.bytes.begin(), reply.bytes.end(), uint8_t{0xA0});
    return reply;
}

struct Case {
    Op op;
    uint32_t address, length, result;
    Chunks requests;
    const char *normal_log;
    Lines detailed_end = {};           // the last lines at "Detailed"; none: not run there
    const char *status_text = nullptr; // none: not checked
    std::vector<Reply> results = {};   // the results reads; none: every one answers "done"
    uint32_t request_status = 0;       // the library's answer to every request
};

class HardwareLayer : public testing::TestWithParam<Case>
{
protected:
    void TearDown() override { verbosity = 1; }
    LogWatch log;
};

TEST_P(HardwareLayer, ChecksMovesReportsAndLogs)
{
    const Case &c = GetParam();
    std::vector<uint8_t> buffer(0x900);
    // Before each run the fake library is reset and the buffer is refilled with 1, 2, 3 and so on.
    // Written bytes can then be traced to their offsets, and bytes changed by a read show up.
    const auto run = [&](int level) {
        fake_library::reset();
        fake_library::set_default("qor_results_read", results(0x80800000u));
        // Scripted replies are queued. Once they are used up, each results read gets the default
        // reply.
        fake_library::set_default(request_names[c.op], results(0, c.request_status)); // a register read's bytes
        for (const Reply &reply : c.results)
            fake_library::script("qor_results_read", reply);
        std::iota(buffer.begin(), buffer.end(), uint8_t{1});
        verbosity = level;
        results_status = 0;
        status_text = "before";
        log.start();
        return operations[c.op](c.address, c.length, buffer.data());
    };

    EXPECT_EQ(run(1), c.result);
    // A result with the top bit set is recorded as plain 0x80000000; any other result is recorded
    // as it is.
    EXPECT_EQ(last_error, c.result & 0x80000000u ? 0x80000000u : c.result); // any failure code counts as failed
    if (c.status_text) {
        EXPECT_EQ(status_text, c.status_text);
    }
    Chunks sent;
    std::vector<uint8_t> expected = buffer, sent_bytes;
    uint32_t offset = 0;
    for (const auto &call : fake_library::calls_of(request_names[c.op])) {
        const uint32_t n = static_cast<uint32_t>(call.args[1]);
        sent.emplace_back(static_cast<uint32_t>(call.args[0]), n);
        sent_bytes.insert(sent_bytes.end(), call.data.begin(), call.data.end());
        // On success, each read request's n bytes land at the running offset as 0xA0, 0xA1 and so
        // on, taken from the reply's bytes.
        if (c.op % 2 != 0 && c.result == 0) // a read stores each answer's first n bytes
            std::iota(expected.begin() + offset, expected.begin() + offset + n, uint8_t{0xA0});
        offset += n;
    }
    EXPECT_EQ(sent, c.requests);
    // A write must send the buffer's first bytes, up to the total of all chunk lengths, in order.
    // A read sends nothing.
    const std::vector<uint8_t> written(buffer.begin(), buffer.begin() + (c.op % 2 != 0 ? 0 : offset));
    EXPECT_EQ(sent_bytes, written);
    EXPECT_EQ(buffer, expected); // writes leave it alone
    // One results read for each chunk request taken, unless the row scripts them.
    const size_t polls =
        c.op <= ControlRead || c.request_status ? 0 : c.results.empty() ? sent.size() : c.results.size();
    EXPECT_EQ(fake_library::count_of("qor_results_read"), static_cast<int>(polls));
    EXPECT_EQ(log.lines(), Lines{c.normal_log});

    if (!c.detailed_end.empty()) {
        // The detailed run repeats the operation at verbosity 2. Only the last lines of its log
        // are compared.
        EXPECT_EQ(run(2), c.result);
        const Lines lines = log.lines();
        ASSERT_GE(lines.size(), c.detailed_end.size());
        EXPECT_EQ(Lines(lines.end() - c.detailed_end.size(), lines.end()), c.detailed_end);
    }
}

// done, busy and deferred are the three results words the cases below script.
const Reply done = results(0x80800000u), busy = results(0x40000000u), deferred = results(0x80080000u);
std::string trace(uint32_t word)
{
    char line[128];
    std::snprintf(line, sizeof line, "   qor_results_read(7, 0x%08X, 5000000000, 5000000250, 2, data) = 0x00000000",
                  word);
    return line;
}

const Case cases[] = {
    // Ranges and chunks.
    {ControlRead, 0x1FE, 2, 0, {{0x1FE, 2}}, "Read from QORC registers, address 0x1FE, length 2, Ok",
     {"qor_control_read(0x1FE, 2, data) = 0x00000000"}, "QOR_SUCCESS"},
    {ControlRead, 0x1FE, 4, 2, {}, "Read from QORC registers at address 0x1FE, length 4 is invalid"},
    {ControlWrite, 0x1FE, 4, 2, {}, "Write to QORC registers at address 0x1FE, length 0x4 is invalid"},
    {ControlWrite, 0x10000, 2, 0, {{0x10000, 2}}, "Write to QORC registers, address 0x10000, length 2, Ok"},
    // Range messages go out at either verbosity.
    {ControlWrite, 0x10200, 2, 1, {}, "Write to QORC registers, address 0x10200 is invalid",
     {"Write to QORC registers, address 0x10200 is invalid"}, "Invalid Address"},
    // The trace lines carry each chunk's address, the summary line the caller's.
    {EdidWrite, 5, 10, 0, {{5, 3}, {8, 7}}, "Write to EDID, address 0x5, length 10, Ok",
     {"qor_edid_write(0x5, 3, data) = 0x00000000", trace(0x80800000u), "qor_edid_write(0x8, 7, data) = 0x00000000",
      trace(0x80800000u)},
     "QOR_SUCCESS"},
    {EdidRead, 5, 40, 0, {{5, 11}, {16, 16}, {32, 13}}, "Read from EDID, address 0x5, length 40, Ok"},
    {EdidRead, 0x80000000u, 128, 0, run_of(0x80000000u, 16, 8), "Read from EDID, address 0x80000000, length 128, Ok"},
    {EdidRead, 0x47F, 1, 0, {{0x47F, 1}}, "Read from EDID, address 0x47F, length 1, Ok"},
    {EdidRead, 0x480, 1, 1, {}, "Read from EDID, address 0x480 is invalid"},
    {EdidRead, 0x400, 0x81, 2, {}, "Read from EDID at address 0x400, length 0x81 is invalid"},
    {EdidWrite, 0x47F, 0xFFFFFFFFu, 2, {}, "Write to EDID at address 0x47F, length 0xFFFFFFFF is invalid"},
    {DpcdWrite, 0x105, 40, 0, {{0x105, 16}, {0x115, 16}, {0x125, 8}}, "Write to DPCD, address 0x105, length 40, Ok"},
    {DpcdRead, 0xFFFFF, 1, 0, {{0xFFFFF, 1}}, "Read from DPCD, address 0xFFFFF, length 1, Ok"},
    {DpcdRead, 0xFFFFF, 2, 2, {}, "Read from DPCD at address 0xFFFFF, length 0x2 is invalid"},
    {DpcdRead, 0x100000, 1, 1, {}, "Read from DPCD, address 0x100000 is invalid"},
    {DpcdRead, 0, 0x800, 0, run_of(0, 16, 128), "Read from DPCD, address 0x0, length 2048, Ok"},
    {DpcdRead, 0, 0x801, 2, {}, "Read from DPCD at address 0x0, length 0x801 is invalid"},
    {DpcdRead, 0xF8, 256, 0, run_of(0x1F0, 8, 1, run_of(0x100, 16, 15, {{0xF8, 8}})),
     "Read from DPCD, address 0xF8, length 256, Ok"},
    // Failures of the library and of the instrument.
    {ControlWrite, 0, 2, 0x80000000u, {{0, 2}}, "Write to QORC registers, address 0x0, length 2, failed, QOR_CONNECT_ERROR",
     {"qor_control_write(0x0, 2, data) = 0x80000001"}, "QOR_CONNECT_ERROR", {}, 0x80000001u},
    {DpcdWrite, 0x10, 2, 0x80000002u, {{0x10, 2}}, "Write to DPCD, address 0x10, length 2, failed, QOR_BAD_XFER_SIZE",
     {"qor_dpcd_write(0x10, 2, data) = 0x80000002"}, "QOR_BAD_XFER_SIZE", {}, 0x80000002u},
    {EdidRead, 0x80000020u, 2, 0x80000000u, {{0x80000020u, 2}},
     "Read from EDID, address 0x80000020, length 2, failed, QOR_CONNECT_ERROR",
     {"   qor_results_read(0, 0x00000000, 0, 0, 0, data) = 0x80000001", "   Read EDID failed"}, "QOR_CONNECT_ERROR",
     {results(0, 0x80000001u)}},
    {DpcdRead, 0x30, 2, 0x80000000u, {{0x30, 2}}, "Read from DPCD, address 0x30, length 2, failed, aux channel defer",
     {"qor_dpcd_read(0x30, 2) = 0x00000000", trace(0x00080000u), "   Read DPCD failed, aux channel defer"},
     "aux channel defer", {results(0x00080000u)}},
    {EdidWrite, 0, 1, 0x80000000u, {{0, 1}}, "Write to EDID, address 0x0, length 1, failed, aux channel nack",
     {"qor_edid_write(0x0, 1, data) = 0x00000000", trace(0x80040000u), "   Write EDID failed, aux channel nack"},
     "aux channel nack", {results(0x80040000u)}},
    // A nack fails the word though it reports success and a defer besides.
    {EdidRead, 0, 1, 0x80000000u, {{0, 1}}, "Read from EDID, address 0x0, length 1, failed, aux channel nack",
     {trace(0x800C0000u), "   Read EDID failed, aux channel nack"}, "aux channel nack", {results(0x800C0000u)}},
    {DpcdWrite, 0, 1, 4, {{0, 1}}, "Write to DPCD, address 0x0, length 1, timed out",
     {trace(0x40000000u), "Write to DPCD timed out"}, "Read_Results() timeout", std::vector<Reply>(10, busy)},
    {DpcdWrite, 0, 1, 0, {{0, 1}}, "Write to DPCD, address 0x0, length 1, Ok", {trace(0x40000000u), trace(0x80800000u)},
     "QOR_SUCCESS", {busy, busy, busy, busy, busy, busy, busy, busy, busy, done}},
    {EdidRead, 0, 1, 8, {{0, 1}, {0, 1}, {0, 1}}, "Read from EDID, address 0x0, length 1, failed, Defer timeout",
     {"Defer . .", "qor_edid_read(0x0, 1) = 0x00000000", trace(0x80080000u), "Defer . .", "Defer timeout"},
     "Defer timeout", {deferred, deferred, deferred}}};
INSTANTIATE_TEST_SUITE_P(HardwareLayer, HardwareLayer, testing::ValuesIn(cases));

} // namespace
