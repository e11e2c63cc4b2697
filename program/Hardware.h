/*
 * Hardware: the Hardware page's access layer over the library. Its operations record
 * their outcome in the globals below; the describers turn those into status_text,
 * which the page shows after every call.
 */
#ifndef VANTOREL_HARDWARE_H
#define VANTOREL_HARDWARE_H

#include <cstdint>
#include <string>

// Library status code of the layer's most recent library call.
extern uint32_t last_library_status;
// Outcome of the layer's most recent operation: 0 success, 1 invalid address,
// 2 invalid length, 4 results time-out, 8 defer time-out, 0x80000000 failed in the
// library or the instrument.
extern uint32_t last_error;
// Results status word of the layer's most recent results read.
extern uint32_t results_status;
// Text of the most recent outcome; written only by the describers.
extern std::string status_text;

// status_text := the bare name of last_library_status, or "unknown error 0x%08X".
void describe_library_status();
// status_text := "Function Complete" when results_status has its successful bit, else
// the phrase of its first error bit, else "unknown hardware error".
void describe_results_status();
// status_text := the text of last_error; for 0x80000000 the library status when that
// is not 0, otherwise the results status.
void describe_last_error();

#endif
