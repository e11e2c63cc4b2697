#include "Hardware.h"

#include "Displayport_api_1.h"
#include "ResultsPoll.h"
#include "StatusTexts.h"
#include "Unit1.h"
#include "UtilitiesLog.h"

#include <algorithm>
#include <cstring>

uint32_t last_library_status = 0;
uint32_t last_error = 0;
uint32_t results_status = 0;
std::string status_text;

void describe_library_status()
{
    status_text = library_status_bare_text(last_library_status);
}

void describe_results_status()
{
    if (results_status & QOR_RESULT_SUCCESSFUL) {
        status_text = "Function Complete";
        return;
    }
    status_text = results_failure_cause(results_status);
}

void describe_last_error()
{
    switch (last_error) {
    case 0:
        status_text = "QOR_SUCCESS";
        break;
    case 1:
        status_text = "Invalid Address";
        break;
    case 2:
        status_text = "Invalid Length";
        break;
    case 4:
        status_text = "Read_Results() timeout";
        break;
    case 8:
        status_text = "Defer timeout";
        break;
    case 0x80000000u:
        // The failure lies with the library when it reported one; otherwise the
        // instrument's results word tells what went wrong.
        if (last_library_status != 0)
            describe_library_status();
        else
            describe_results_status();
        break;
    default:
        status_text = "Unknown error";
        break;
    }
}

namespace {

constexpr uint32_t failed = 0x80000000u;
constexpr uint32_t invalid_address = 1;
constexpr uint32_t invalid_length = 2;
constexpr uint32_t results_timeout = 4;
constexpr uint32_t defer_timeout = 8;

// A word passes when it reports success without a timeout, an ignored command, an
// abort or a nack; busy, ack and the defers lie outside this mask.
constexpr uint32_t success_mask = 0xBC050000u;
constexpr uint32_t defer_bits = QOR_RESULT_AUX_DEFER | QOR_RESULT_I2C_DEFER;
constexpr int max_deferred_attempts = 3;

// The register block's range check ignores bit 16 of the address.
constexpr uint32_t register_address_mask = 0xFFFEFFFFu;
constexpr uint32_t register_block_end = 0x200;

// Range messages go out at either verbosity, the step-by-step trace at "Detailed" and
// the one summary line per operation at "Normal".
bool any_verbosity()
{
    return verbosity != 0;
}

bool detailed()
{
    return verbosity > 1;
}

bool normal()
{
    return verbosity == 1;
}

// Decides an operation's range: sets last_error and status_text and logs the message
// when the address or the length is out of range. checked is the address as the check
// sees it; sums are taken in 64 bits, so a huge length cannot wrap into range.
uint32_t check_range(const char *phrase, uint32_t address, uint32_t length, uint32_t checked, uint32_t end,
                     uint32_t max_length, bool decimal_length)
{
    if (checked >= end) {
        last_error = invalid_address;
        describe_last_error();
        if (any_verbosity())
            log_printf("%s, address 0x%X is invalid\n", phrase, address);
        return invalid_address;
    }
    if (uint64_t{checked} + length > end || length > max_length) {
        last_error = invalid_length;
        describe_last_error();
        if (any_verbosity()) {
            if (decimal_length)
                log_printf("%s at address 0x%X, length %d is invalid\n", phrase, address, static_cast<int>(length));
            else
                log_printf("%s at address 0x%X, length 0x%X is invalid\n", phrase, address, length);
        }
        return invalid_length;
    }
    return 0;
}

void log_ok(const char *phrase, uint32_t address, uint32_t length)
{
    if (normal())
        log_printf("%s, address 0x%X, length %d, Ok\n", phrase, address, static_cast<int>(length));
}

void log_failed(const char *phrase, uint32_t address, uint32_t length)
{
    if (normal())
        log_printf("%s, address 0x%X, length %d, failed, %s\n", phrase, address, static_cast<int>(length),
                   status_text.c_str());
}

struct RegisterOperation {
    const char *phrase;
    const char *call;
    // The read's length message shows the length in decimal, the write's in hexadecimal.
    bool decimal_length;
};

constexpr RegisterOperation register_write{"Write to QORC registers", "qor_control_write", false};
constexpr RegisterOperation register_read{"Read from QORC registers", "qor_control_read", true};

// Register access: one library call for the whole range. transfer makes the call.
template <typename Transfer>
uint32_t register_access(const RegisterOperation &op, uint32_t address, uint32_t length, Transfer transfer)
{
    if (const uint32_t rejected = check_range(op.phrase, address, length, address & register_address_mask,
                                              register_block_end, UINT32_MAX, op.decimal_length))
        return rejected;
    last_library_status = transfer();
    describe_library_status();
    if (detailed())
        log_printf("%s(0x%X, %d, data) = 0x%08X\n", op.call, address, static_cast<int>(length), last_library_status);
    if (last_library_status != QOR_SUCCESS) {
        last_error = failed;
        log_failed(op.phrase, address, length);
        return failed;
    }
    last_error = 0;
    log_ok(op.phrase, address, length);
    return 0;
}

// One of the four EDID and DPCD operations, as data for chunked_access.
struct ChunkedOperation {
    const char *phrase;
    const char *call;
    bool write;
    // The range check sees address AND address_mask.
    uint32_t address_mask;
    uint32_t end;
    uint32_t max_length;
    // Chunks hold at most chunk_size bytes; aligned chunks also stop at each multiple
    // of chunk_size.
    uint32_t chunk_size;
    bool aligned;
    uint32_t (*request)(uint32_t address, uint32_t length, const uint8_t *data);
    // The trace's name for the operation, as in "   Write EDID failed, ...".
    const char *trace_name;
    // Whether the trace line of a failed results read names the status.
    bool results_failure_named;
};

constexpr ChunkedOperation edid_write{
    "Write to EDID", "qor_edid_write", true, 0x7FFFFFFFu, 0x480, UINT32_MAX, 8, true,
    [](uint32_t address, uint32_t length, const uint8_t *data) { return qor_edid_write(address, length, data); },
    "Write EDID", true};
constexpr ChunkedOperation edid_read{
    "Read from EDID", "qor_edid_read", false, 0x7FFFFFFFu, 0x480, UINT32_MAX, 16, true,
    [](uint32_t address, uint32_t length, const uint8_t *) { return qor_edid_read(address, length); },
    "Read EDID", false};
constexpr ChunkedOperation dpcd_write{
    "Write to DPCD", "qor_dpcd_write", true, 0xFFFFFFFFu, 0x100000, 0x800, 16, false,
    [](uint32_t address, uint32_t length, const uint8_t *data) { return qor_dpcd_write(address, length, data); },
    "Write DPCD", true};
constexpr ChunkedOperation dpcd_read{
    "Read from DPCD", "qor_dpcd_read", false, 0xFFFFFFFFu, 0x100000, 0x800, 16, true,
    [](uint32_t address, uint32_t length, const uint8_t *) { return qor_dpcd_read(address, length); },
    "Read DPCD", true};

uint32_t chunk_size_at(const ChunkedOperation &op, uint32_t cur, uint32_t remaining)
{
    uint32_t n = std::min(remaining, op.chunk_size);
    if (op.aligned)
        n = std::min(n, op.chunk_size - (cur & (op.chunk_size - 1)));
    return n;
}

// status_text := why a results word failed. A word can carry the successful bit and
// still fail on a nack, a timeout or an abort; then that bit is named, not
// "Function Complete", nor a defer set beside it.
void describe_failed_word()
{
    status_text = results_failure_cause(results_status);
}

// Ends the operation as failed: status_text already tells why.
uint32_t chunk_failed(const ChunkedOperation &op, uint32_t address, uint32_t length, bool name_status)
{
    if (detailed()) {
        if (name_status)
            log_printf("   %s failed, %s\n", op.trace_name, status_text.c_str());
        else
            log_printf("   %s failed\n", op.trace_name);
    }
    log_failed(op.phrase, address, length);
    last_error = failed;
    return failed;
}

// Moves [address, address + length) in chunks: for each, one request, then results
// reads back to back until the instrument is no longer busy; a deferred chunk goes
// again. A write takes its bytes from source, a read stores into dest.
uint32_t chunked_access(const ChunkedOperation &op, uint32_t address, uint32_t length, const uint8_t *source,
                        uint8_t *dest)
{
    if (const uint32_t rejected =
            check_range(op.phrase, address, length, address & op.address_mask, op.end, op.max_length, false))
        return rejected;

    uint32_t cur = address;
    uint32_t remaining = length;
    uint32_t offset = 0;
    while (remaining > 0) {
        const uint32_t n = chunk_size_at(op, cur, remaining);
        for (int attempts = 1;; ++attempts) {
            last_library_status = op.request(cur, n, op.write ? source + offset : nullptr);
            describe_library_status();
            if (detailed())
                log_printf("%s(0x%X, %d%s) = 0x%08X\n", op.call, cur, static_cast<int>(n), op.write ? ", data" : "",
                           last_library_status);
            if (last_library_status != QOR_SUCCESS) {
                const uint32_t refused = last_library_status;
                last_error = failed;
                log_failed(op.phrase, address, length);
                return refused;
            }

            // The results land in the operation's own area, never in the caller's buffer.
            // A failed read sets nothing, so results_status keeps the word it held.
            ResultsAnswer answer{.status = results_status};
            uint8_t area[16] = {};
            const PollEnd end = poll_results(answer, area, max_results_reads, 0, [](const ResultsAnswer &read) {
                last_library_status = read.code;
                results_status = read.status;
                describe_library_status();
                if (detailed())
                    log_results_read("   ", read);
            });
            if (end == PollEnd::library_failed)
                return chunk_failed(op, address, length, op.results_failure_named);
            if (end == PollEnd::timed_out) {
                last_error = results_timeout;
                describe_last_error();
                if (detailed())
                    log_printf("%s timed out\n", op.phrase);
                if (normal())
                    log_printf("%s, address 0x%X, length %d, timed out\n", op.phrase, address,
                               static_cast<int>(length));
                return results_timeout;
            }
            if ((results_status & success_mask) != QOR_RESULT_SUCCESSFUL) {
                describe_failed_word();
                return chunk_failed(op, address, length, true);
            }
            if (!(results_status & defer_bits)) {
                if (dest)
                    std::memcpy(dest + offset, area, n);
                break;
            }
            if (detailed())
                log_printf("Defer . .\n");
            if (attempts == max_deferred_attempts) {
                last_error = defer_timeout;
                describe_last_error();
                if (detailed())
                    log_printf("Defer timeout\n");
                log_failed(op.phrase, address, length);
                return defer_timeout;
            }
        }
        cur += n;
        remaining -= n;
        offset += n;
    }
    log_ok(op.phrase, address, length);
    last_error = 0;
    return 0;
}

} // namespace

uint32_t hw_control_write(uint32_t address, uint32_t length, const uint8_t *data)
{
    return register_access(register_write, address, length,
                           [&] { return qor_control_write(address, length, data); });
}

uint32_t hw_control_read(uint32_t address, uint32_t length, uint8_t *data)
{
    return register_access(register_read, address, length, [&] { return qor_control_read(address, length, data); });
}

uint32_t hw_edid_write(uint32_t address, uint32_t length, const uint8_t *data)
{
    return chunked_access(edid_write, address, length, data, nullptr);
}

uint32_t hw_edid_read(uint32_t address, uint32_t length, uint8_t *data)
{
    return chunked_access(edid_read, address, length, nullptr, data);
}

uint32_t hw_dpcd_write(uint32_t address, uint32_t length, const uint8_t *data)
{
    return chunked_access(dpcd_write, address, length, data, nullptr);
}

uint32_t hw_dpcd_read(uint32_t address, uint32_t length, uint8_t *data)
{
    return chunked_access(dpcd_read, address, length, nullptr, data);
}
