#include "Utilities.h"

#include <cstdio>

namespace {

// Digit value without validation, as described at hex_digits_to_byte.
uint8_t hex_digit_value(char digit)
{
    const auto code = static_cast<unsigned char>(digit);
    if (code < 'A')
        return code & 0x0F;
    return ((code & 0x0F) + 9) & 0x0F;
}

bool is_decimal_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Value of a valid hexadecimal digit of either case, or -1.
int strict_hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

[[noreturn]] void throw_not_an_integer(const std::string &text)
{
    throw EConvertError("'" + text + "' is not a valid integer value");
}

} // namespace

void byte_to_hex_digits(uint8_t value, char *dest)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    dest[0] = digits[value >> 4];
    dest[1] = digits[value & 0x0F];
}

uint8_t hex_digits_to_byte(char high, char low)
{
    return static_cast<uint8_t>(hex_digit_value(high) * 16 + hex_digit_value(low));
}

void hex_text_to_bytes(uint32_t count, const std::string &text, uint8_t *dest)
{
    // Past the end of the text a digit reads as NUL, whose value is 0; an empty text
    // therefore yields zero bytes through the same loop.
    auto digit_at = [&text](size_t index) { return index < text.size() ? text[index] : '\0'; };
    for (uint32_t i = 0; i < count; ++i) {
        const size_t high = size_t{2} * i;
        dest[i] = hex_digits_to_byte(digit_at(high), digit_at(high + 1));
    }
}

std::string bytes_to_hex_text(uint32_t count, const uint8_t *src)
{
    std::string text(size_t{2} * count, '0');
    for (uint32_t i = 0; i < count; ++i)
        byte_to_hex_digits(src[i], &text[size_t{2} * i]);
    return text;
}

int32_t str_to_int(const std::string &text)
{
    size_t pos = 0;
    const size_t end = text.size();
    while (pos < end && text[pos] == ' ')
        ++pos;

    bool negative = false;
    if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }

    bool hexadecimal = false;
    if (pos < end && (text[pos] == '$' || text[pos] == 'x' || text[pos] == 'X')) {
        hexadecimal = true;
        pos += 1;
    } else if (pos + 1 < end && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        hexadecimal = true;
        pos += 2;
    }

    if (pos == end)
        throw_not_an_integer(text); // blanks only, a sign alone or a prefix alone

    if (hexadecimal) {
        uint32_t pattern = 0;
        int significant_digits = 0;
        for (; pos < end; ++pos) {
            const int digit = strict_hex_value(text[pos]);
            if (digit < 0)
                throw_not_an_integer(text);
            if (significant_digits > 0 || digit != 0)
                ++significant_digits;
            if (significant_digits > 8)
                throw_not_an_integer(text);
            pattern = (pattern << 4) | static_cast<uint32_t>(digit);
        }
        // Negate as a 32-bit pattern, so "-0x80000000" wraps to itself instead of
        // overflowing.
        if (negative)
            pattern = 0u - pattern;
        return static_cast<int32_t>(pattern);
    }

    // Decimal: the magnitude may reach 2147483648 only with a minus sign. Leading zeros
    // are allowed in any number, so the magnitude is capped rather than the digit count.
    const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
    uint64_t magnitude = 0;
    for (; pos < end; ++pos) {
        if (!is_decimal_digit(text[pos]))
            throw_not_an_integer(text);
        magnitude = magnitude * 10 + static_cast<uint64_t>(text[pos] - '0');
        if (magnitude > limit)
            throw_not_an_integer(text);
    }
    const int64_t value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return static_cast<int32_t>(value);
}

int32_t text_to_number(const std::string &text)
{
    if (text.empty())
        return -1;
    try {
        return str_to_int(text);
    } catch (const EConvertError &) {
        return -1;
    }
}

std::string number_to_text(uint32_t value)
{
    return std::to_string(value);
}

std::string number_to_hex_text(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
    return text;
}
