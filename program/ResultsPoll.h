/*
 * ResultsPoll: the polling of the instrument's results mailbox. Every EDID or DPCD
 * request of the program (the Hardware page's access layer, the page transfers and the
 * DPCD IO group) is followed by the same polling of its result; the pollers differ only
 * in their pause after a busy answer and in what they do with each answer.
 */
#ifndef VANTOREL_RESULTS_POLL_H
#define VANTOREL_RESULTS_POLL_H

#include <cstdint>
#include <functional>

constexpr int max_results_reads = 10;

// The out-values of one qor_results_read and the library status code it returned.
struct ResultsAnswer {
    uint32_t sequence = 0;
    uint32_t status = 0;
    uint64_t start_timestamp = 0;
    uint64_t end_timestamp = 0;
    uint32_t length = 0;
    uint32_t code = 0;
};

// How the polling of one request ended.
enum class PollEnd { complete, library_failed, timed_out };

// Reads the result of the last request into answer and its 16 data bytes into data,
// until the word is no longer busy: at most max_reads reads, each handed to after_read
// (failed reads included, before anything else), and a pause of busy_pause_ms after
// every busy answer, the last one included (none for 0). A failed read sets nothing, so
// answer keeps the values it held before that read.
PollEnd poll_results(ResultsAnswer &answer, uint8_t *data, int max_reads, unsigned busy_pause_ms,
                     const std::function<void(const ResultsAnswer &)> &after_read);
// The trace line of one results read, after indent, whatever the verbosity.
void log_results_read(const char *indent, const ResultsAnswer &answer);

#endif
