/*
 * Parameterized GoogleTest tables pin the hex and decimal text conversions in Utilities. The byte
 * and digit helpers are checked case by case, with sentinel bytes showing exactly which output
 * bytes each call writes. bytes_to_hex_text and hex_text_to_bytes are also run as a round trip
 * over all 256 byte values. A single table of valid and invalid integer texts drives both
 * str_to_int and text_to_number.
 */
#include "Utilities.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <iomanip>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct ByteDigitsCase {
    uint8_t value;
    const char *digits;
};

class ByteToHexDigits : public testing::TestWithParam<ByteDigitsCase> {};

TEST_P(ByteToHexDigits, WritesTwoUpperCaseDigitsAndNoTerminator)
{
    const ByteDigitsCase &c = GetParam();
    // The '?' sentinel in dest[2] must survive, which shows that exactly two characters are
    // written and no terminator.
    char dest[3] = {'?', '?', '?'};
    byte_to_hex_digits(c.value, dest);
    EXPECT_EQ(std::string(dest, 2), c.digits);
    EXPECT_EQ(dest[2], '?');
}

INSTANTIATE_TEST_SUITE_P(Utilities, ByteToHexDigits,
                         testing::Values(ByteDigitsCase{0x00, "00"}, ByteDigitsCase{0x0A, "0A"},
                                         ByteDigitsCase{0xFF, "FF"}, ByteDigitsCase{0x9C, "9C"},
                                         ByteDigitsCase{0xA0, "A0"}));

struct DigitPairCase {
    char high;
    char low;
    uint8_t value;
};

class HexDigitsToByte : public testing::TestWithParam<DigitPairCase> {};

TEST_P(HexDigitsToByte, GivesEveryCharacterADigitValue)
{
    const DigitPairCase &c = GetParam();
    EXPECT_EQ(hex_digits_to_byte(c.high, c.low), c.value) << "'" << c.high << c.low << "'";
}

// Every expected value fits taking the low four bits and adding 9 when bit 0x40 is set, keeping
// four bits: 'Z' (0x5A) gives 0xA+9=19, kept as 3, so 'Z','z' gives 0x33, while ':' (0x3A) lacks
// 0x40 and gives 0xA.
INSTANTIATE_TEST_SUITE_P(
    Utilities, HexDigitsToByte,
    testing::Values(DigitPairCase{'a', 'B', 0xAB}, DigitPairCase{'9', 'f', 0x9F}, DigitPairCase{'0', '0', 0x00},
                    DigitPairCase{'F', 'F', 0xFF},
                    // Characters that are not hex digits are read without complaint.
                    DigitPairCase{'G', '1', 0x01}, DigitPairCase{'Z', 'z', 0x33}, DigitPairCase{'\0', '\0', 0x00},
                    DigitPairCase{' ', 'W', 0x00}, DigitPairCase{'w', 'g', 0x00}, DigitPairCase{':', '0', 0xA0},
                    // Codes above 127 count as unsigned: 0xFF has low bits 0xF, plus 9 gives 8.
                    DigitPairCase{'\xFF', '1', 0x81}));

struct HexTextCase {
    uint32_t count;
    std::string text;
    std::vector<uint8_t> bytes;
};

class HexTextToBytes : public testing::TestWithParam<HexTextCase> {};

TEST_P(HexTextToBytes, FillsExactlyCountBytes)
{
    const HexTextCase &c = GetParam();
    std::array<uint8_t, 8> dest;
    // 0x5E marks bytes that must stay unwritten past count.
    dest.fill(0x5E);
    hex_text_to_bytes(c.count, c.text, dest.data());
    EXPECT_EQ(std::vector<uint8_t>(dest.begin(), dest.begin() + c.count), c.bytes) << "text '" << c.text << "'";
    for (size_t i = c.count; i < dest.size(); ++i)
        EXPECT_EQ(dest[i], 0x5E) << "byte " << i << " beyond count was written";
}

// Trace of "12 34" with count 3: "12" gives 0x12, then ' ' and '3' give 0x03, then '4' paired with
// the missing digit gives 0x40; a digit past the end of the text reads as 0, so "ABC" ends with
// 0xC0 and then 0x00.
INSTANTIATE_TEST_SUITE_P(Utilities, HexTextToBytes,
                         testing::Values(HexTextCase{3, "ABC", {0xAB, 0xC0, 0x00}}, HexTextCase{2, "", {0x00, 0x00}},
                                         HexTextCase{3, "12 34", {0x12, 0x03, 0x40}},
                                         HexTextCase{1, "1234", {0x12}}, HexTextCase{0, "FF", {}},
                                         HexTextCase{4, "00ff7e", {0x00, 0xFF, 0x7E, 0x00}}));

TEST(BytesToHexText, JoinsTheDigitsOfEachByte)
{
    const uint8_t bytes[] = {0x01, 0xAB, 0xFF};
    EXPECT_EQ(bytes_to_hex_text(3, bytes), "01ABFF");
    EXPECT_EQ(bytes_to_hex_text(0, nullptr), "");
}

TEST(BytesToHexText, RoundTripsEveryByteValueThroughHexTextToBytes)
{
    std::array<uint8_t, 256> all;
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<uint8_t>(i);
    // 256 bytes make 512 digits, and reading them back must restore every value.
    const std::string text = bytes_to_hex_text(all.size(), all.data());
    ASSERT_EQ(text.size(), 512u);
    std::array<uint8_t, 256> back{};
    hex_text_to_bytes(back.size(), text, back.data());
    EXPECT_EQ(back, all);
}

TEST(NumberToText, IsUnsignedDecimal)
{
    EXPECT_EQ(number_to_text(256), "256");
    EXPECT_EQ(number_to_text(0), "0");
    // The largest uint32_t prints unsigned, not as -1.
    EXPECT_EQ(number_to_text(0xFFFFFFFFu), "4294967295");
}

TEST(NumberToHexText, IsPrefixedUpperCaseWithoutLeadingZeros)
{
    // No leading zeros are padded in, so zero prints as a single digit.
    EXPECT_EQ(number_to_hex_text(0), "0x0");
    EXPECT_EQ(number_to_hex_text(255), "0xFF");
    EXPECT_EQ(number_to_hex_text(0x1F0), "0x1F0");
    EXPECT_EQ(number_to_hex_text(0xFFFFFFFFu), "0xFFFFFFFF");
}

// One table for the integer reader: valid texts with their values, invalid texts with
// valid == false. text_to_number is checked against the same table.
struct NumberTextCase {
    std::string text;
    bool valid;
    int32_t value;
};

// Control characters are shown escaped so that test names stay on one line.
void PrintTo(const NumberTextCase &c, std::ostream *os)
{
    *os << "'";
    for (const char ch : c.text) {
        if (static_cast<unsigned char>(ch) < 0x20)
            *os << "\\x" << std::hex << std::setw(2) << std::setfill('0') << int{ch} << std::dec;
        else
            *os << ch;
    }
    *os << "'";
}

NumberTextCase valid(std::string text, int32_t value)
{
    return {std::move(text), true, value};
}

NumberTextCase invalid(std::string text)
{
    return {std::move(text), false, 0};
}

// Hex text is read as a 32-bit pattern and then signed: "-$FFFFFFFF" is the pattern -1 negated,
// giving 1, and "-0x80000000" negates INT32_MIN back to itself; zeros before the first significant
// digit do not count toward the eight-digit limit.
const NumberTextCase number_text_cases[] = {
    // Decimal, signs and leading blanks.
    valid("12", 12),
    valid("0", 0),
    valid("  12", 12),
    valid("+7", 7),
    valid("  -5", -5),
    valid("-0", 0),
    valid("007", 7),
    valid("2147483647", 2147483647),
    valid("-2147483648", INT32_MIN),
    valid("00000000000000000002147483647", 2147483647),
    valid("-1", -1),
    // Hexadecimal prefixes, either case of digits.
    valid("0x1F", 31),
    valid("0X1F", 31),
    valid("$1F", 31),
    valid("x1f", 31),
    valid("X1F", 31),
    valid("0xabcDEF", 0xABCDEF),
    valid("-0x10", -16),
    valid("+$10", 16),
    // Hex is a 32-bit pattern; leading zeros are not significant.
    valid("0xFFFFFFFF", -1),
    valid("0x80000000", INT32_MIN),
    valid("-0x80000000", INT32_MIN),
    valid("-$FFFFFFFF", 1),
    valid("0x000000001", 1),
    valid("0x0000000000FFFFFFFF", -1),
    valid("0x0", 0),
    // Nothing at all, or nothing after the sign or prefix.
    invalid(""),
    invalid(" "),
    invalid("   "),
    invalid("-"),
    invalid("+"),
    invalid("0x"),
    invalid("0X"),
    invalid("$"),
    invalid("x"),
    invalid("-0x"),
    // Blanks other than leading spaces, and anything after the digits.
    invalid("\t12"),
    invalid("12 "),
    invalid("0x1F "),
    invalid("12\n"),
    invalid("1e3"),
    invalid("1.0"),
    invalid("1,000"),
    invalid("abc"),
    // Signs and prefixes in the wrong place or repeated.
    invalid("+-1"),
    invalid("--1"),
    invalid("- 1"),
    invalid("$-1"),
    invalid("0x-1"),
    invalid("$0x10"),
    invalid("00x10"),
    invalid("0b101"),
    invalid("0xG1"),
    // Out of range.
    invalid("2147483648"),
    invalid("-2147483649"),
    invalid("99999999999999999999"),
    invalid("0x100000000"),
    invalid("-0x100000000"),
};

class NumberText : public testing::TestWithParam<NumberTextCase> {};

TEST_P(NumberText, StrToIntAcceptsExactlyTheIntegerSyntax)
{
    const NumberTextCase &c = GetParam();
    if (c.valid) {
        // Valid texts must parse to the exact value; an invalid text that returns normally is a
        // failure, and any exception other than EConvertError escapes the catch and fails the
        // test.
        EXPECT_EQ(str_to_int(c.text), c.value);
        return;
    }
    try {
        const int32_t value = str_to_int(c.text);
        ADD_FAILURE() << "accepted as " << value;
    } catch (const EConvertError &error) {
        // The message quotes the input text unchanged, the same form the error box test expects.
        EXPECT_EQ(std::string(error.what()), "'" + c.text + "' is not a valid integer value");
    }
}

TEST_P(NumberText, TextToNumberGivesMinusOneForInvalidText)
{
    const NumberTextCase &c = GetParam();
    // Since invalid text gives -1, the callers of text_to_number cannot tell it apart from a valid
    // "-1" or "0xFFFFFFFF".
    EXPECT_EQ(text_to_number(c.text), c.valid ? c.value : -1);
}

// Each row of the table becomes its own test instance for both tests above.
INSTANTIATE_TEST_SUITE_P(Utilities, NumberText, testing::ValuesIn(number_text_cases));

} // namespace
