/*
 * StatusTexts: the names of library status codes and the phrases of results status
 * words. Every status area of the program (the main window's labels, the DPCD IO
 * group's label and the Hardware page's status text) takes its words from here, so
 * the tables exist once.
 */
#ifndef VANTOREL_STATUS_TEXTS_H
#define VANTOREL_STATUS_TEXTS_H

#include <cstdint>
#include <string>

// Name of a library status code ("QOR_SUCCESS" for 0, "QOR_IOCTLERROR" for the whole
// 0x2 family, the exact 0x8 and 0x1 codes by their names), or empty when it has none.
std::string library_status_name(uint32_t code);

// "unknown error 0x" and the code as eight upper-case hexadecimal digits.
std::string unknown_error_text(uint32_t code);

// Text for a status label: "status = " and the name, or unknown_error_text.
std::string library_status_label_text(uint32_t code);

// Text without the label prefix: the name, or unknown_error_text.
std::string library_status_bare_text(uint32_t code);

// Phrase of the first error bit set in a results status word, tested in the order
// bits 29, 28, 27, 26, 19, 18, 17, 16 ("aux channel timed out" ... "I2C nack").
// nullptr when bit 31 (successful) is set or none of those bits is set.
const char *results_status_phrase(uint32_t word);

// What failed a results word, whether or not its successful bit is set, and the one
// rule by which every status area names a failed word: the phrase of its first
// time-out, ignored, abort or nack bit, so that a defer set beside a nack does not take
// the nack's place; a word without such a bit is named by its first listed bit, or
// "unknown hardware error" (busy or ack only), so that a failed result is never left
// without words.
std::string results_failure_cause(uint32_t word);

#endif
