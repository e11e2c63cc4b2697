/*
 * Hardware: the Hardware page's access layer over the library. Its operations record
 * their outcome in the globals below; the describers turn those into status_text,
 * which the page shows after every call.
 *
 * The six operations read or write the instrument's registers, its EDID or its DPCD by
 * byte address and length. Each checks the range first, then hands the transfer to the
 * library; EDID and DPCD go in requests of at most 16 bytes, each polled for its result
 * and sent again (at most three times) while the instrument defers it. They return a
 * hardware layer error code: 0 success, 1 invalid address, 2 invalid length, 4 results
 * time-out, 8 defer time-out, 0x80000000 failed; a chunk request that the library
 * refuses returns the library's own status code instead. Writes leave data unchanged;
 * reads store exactly length bytes into it on success (chunks read before a failure
 * stay there too). The log lines follow verbosity: range messages always, each library
 * call at "Detailed", one summary line per operation at "Normal".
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
// what failed it (results_failure_cause).
void describe_results_status();
// status_text := the text of last_error; for 0x80000000 the library status when that
// is not 0, otherwise the results status.
void describe_last_error();

// Registers: one library call for the whole length. The range check ignores address
// bit 16, which still reaches the library.
uint32_t hw_control_write(uint32_t address, uint32_t length, const uint8_t *data);
uint32_t hw_control_read(uint32_t address, uint32_t length, uint8_t *data);
// EDID: addresses below 0x480; bit 31 (the second access method) is ignored by the
// check and kept in every request.
uint32_t hw_edid_write(uint32_t address, uint32_t length, const uint8_t *data);
uint32_t hw_edid_read(uint32_t address, uint32_t length, uint8_t *data);
// DPCD: addresses below 0x100000, at most 0x800 bytes.
uint32_t hw_dpcd_write(uint32_t address, uint32_t length, const uint8_t *data);
uint32_t hw_dpcd_read(uint32_t address, uint32_t length, uint8_t *data);

#endif
