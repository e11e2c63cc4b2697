/*
 * Utilities: conversions between text and numbers used by the program's edit fields,
 * grids and data files.
 *
 * str_to_int is the program's one integer reader; everything that reads a number from
 * text goes through it, so every field and file accepts the same syntax. The other
 * conversions never fail: hexadecimal text is read digit by digit without checks, and
 * text_to_number maps every invalid text to -1.
 */
#ifndef VANTOREL_UTILITIES_H
#define VANTOREL_UTILITIES_H

#include "toolkit/Exception.h"

#include <cstdint>
#include <string>

// Raised by str_to_int for a text that is not an integer; Message() is
// "'<text>' is not a valid integer value" with the whole text, a NUL in it included.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Writes the two upper-case hexadecimal digits of value to dest[0] (high) and dest[1]
// (low). No terminating NUL.
void byte_to_hex_digits(uint8_t value, char *dest);

// 16 * digit(high) + digit(low). Any character has a digit value: below 'A' its low
// four bits, from 'A' on its low four bits plus 9, modulo 16 (so 'a'-'f' and 'A'-'F'
// give 10-15, 'G' gives 0, 'Z' gives 3).
uint8_t hex_digits_to_byte(char high, char low);

// Fills exactly count bytes of dest from text read in pairs from its start; a missing
// digit counts as 0, characters beyond the first 2 * count are ignored, and an empty
// text gives count zero bytes.
void hex_text_to_bytes(uint32_t count, const std::string &text, uint8_t *dest);

// 2 * count upper-case hexadecimal digits of the bytes at src, no separators.
std::string bytes_to_hex_text(uint32_t count, const uint8_t *src);

// Reads a whole text as an integer:
//   leading spaces (not tabs), at most one '+' or '-', then either decimal digits whose
//   signed value fits in 32 bits, or one of the prefixes "$", "x", "X", "0x", "0X" and
//   hexadecimal digits with at most eight significant ones (a 32-bit pattern, negated
//   after '-'). Nothing may follow the digits.
// Throws EConvertError for any other text.
int32_t str_to_int(const std::string &text);

// str_to_int, with -1 for an empty or invalid text.
int32_t text_to_number(const std::string &text);

// Decimal text of value, unsigned, without sign, leading zeros or grouping.
std::string number_to_text(uint32_t value);

// "0x" and the upper-case hexadecimal digits of value without leading zeros ("0x0",
// "0xFF", "0xFFFFFFFF").
std::string number_to_hex_text(uint32_t value);

#endif
