/*
 * Polls the results mailbox by calling qor_results_read until the status word stops reporting
 * busy, a read fails or the read limit runs out. It also formats one read as a trace line.
 */
#include "ResultsPoll.h"

#include "Displayport_api_1.h"
#include "UtilitiesLog.h"
#include "toolkit/Platform.h"

#include <cinttypes>

PollEnd poll_results(ResultsAnswer &answer, uint8_t *data, int max_reads, unsigned busy_pause_ms,
                     const std::function<void(const ResultsAnswer &)> &after_read)
{
    for (int reads = 0; reads < max_reads; ++reads) {
        answer.code = qor_results_read(&answer.sequence, &answer.status, &answer.start_timestamp,
                                       &answer.end_timestamp, &answer.length, data);
        // Runs before the code is checked, so a failed read is reported too; with max_reads 0 or
        // less, no read is made and timed_out comes back.
        after_read(answer);
        if (answer.code != QOR_SUCCESS)
            return PollEnd::library_failed;
        if (!(answer.status & QOR_RESULT_BUSY))
            return PollEnd::complete;
        if (busy_pause_ms > 0)
            sleep_ms(busy_pause_ms);
    }
    return PollEnd::timed_out;
}

void log_results_read(const char *indent, const ResultsAnswer &answer)
{
    log_printf("%sqor_results_read(%d, 0x%08X, %" PRId64 ", %" PRId64 ", %d, data) = 0x%08X\n", indent,
               static_cast<int>(answer.sequence), answer.status, static_cast<int64_t>(answer.start_timestamp),
               static_cast<int64_t>(answer.end_timestamp), static_cast<int>(answer.length), answer.code);
}
