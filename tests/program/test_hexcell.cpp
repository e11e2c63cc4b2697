/*
 * Table-driven tests of two hex helpers. parse_hex_cell turns up to two leading hex digits of a
 * cell's text into a byte. hex_key_filter keeps a key only if it is a hex digit and turns lower
 * case into upper case. Each table row is a value-parameterized case with its own PrintTo, so a
 * failing case is reported by its input text or key code. Rejected text must throw EConvertError,
 * and its message quotes the text as converted: a 0x prefix, and a leading zero before a single
 * character.
 */
#include "HexCell.h"
#include "Utilities.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

using namespace std::string_literals;

// One accepted input: the cell text and the byte it must parse to.
struct CellCase {
    std::string text;
    uint8_t value;
};

// gtest finds this overload by argument-dependent lookup inside the anonymous namespace, so a
// failing case prints its text in quotes and leaves out the expected value.
void PrintTo(const CellCase &c, std::ostream *os)
{
    *os << "'" << c.text << "'";
}

class ParseHexCell : public testing::TestWithParam<CellCase> {};

TEST_P(ParseHexCell, ReadsUpToTwoHexDigits)
{
    const CellCase &c = GetParam();
    // Empty text gives 0x00, and a single digit becomes the low nibble, so '7' gives 0x07 in the
    // table below.
    EXPECT_EQ(parse_hex_cell(c.text), c.value);
}

INSTANTIATE_TEST_SUITE_P(HexCell, ParseHexCell,
                         testing::Values(CellCase{"", 0x00}, CellCase{"7", 0x07}, CellCase{"f", 0x0F},
                                         CellCase{"5A", 0x5A}, CellCase{"5a", 0x5A}, CellCase{"00", 0x00},
                                         CellCase{"FF", 0xFF}, CellCase{"ff", 0xFF},
                                         // Characters after the second are never looked at.
                                         CellCase{"5A3", 0x5A}, CellCase{"12GG", 0x12}, CellCase{"0a ", 0x0A}));

// One rejected input and the exact EConvertError message it must produce.
struct BadCellCase {
    std::string text;
    std::string message;
};

void PrintTo(const BadCellCase &c, std::ostream *os)
{
    *os << "'" << c.text << "'";
}

class ParseHexCellRejects : public testing::TestWithParam<BadCellCase> {};

TEST_P(ParseHexCellRejects, NamesTheConvertedText)
{
    const BadCellCase &c = GetParam();
    // Any exception other than EConvertError leaves the test body, and gtest reports it as an
    // error.
    try {
        const uint8_t value = parse_hex_cell(c.text);
        // int{value} makes the stream print a number instead of the byte as a character.
        ADD_FAILURE() << "accepted as " << int{value};
    } catch (const EConvertError &error) {
        EXPECT_EQ(error.Message(), c.message);
    }
}

// The single-character rows show the padding to two digits: 'G' is reported as '0x0G' and ' ' as
// '0x0 '. The last row is built with the s literal so that the NUL stays inside both strings; a
// plain literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    HexCell, ParseHexCellRejects,
    testing::Values(BadCellCase{"G1", "'0xG1' is not a valid integer value"},
                    BadCellCase{"G", "'0x0G' is not a valid integer value"},
                    BadCellCase{"1G5", "'0x1G' is not a valid integer value"},
                    // Signs, blanks and prefixes are not digits here.
                    BadCellCase{"-1", "'0x-1' is not a valid integer value"},
                    BadCellCase{" 1", "'0x 1' is not a valid integer value"},
                    BadCellCase{"1 ", "'0x1 ' is not a valid integer value"},
                    BadCellCase{" ", "'0x0 ' is not a valid integer value"},
                    BadCellCase{"x1", "'0xx1' is not a valid integer value"},
                    BadCellCase{"$1", "'0x$1' is not a valid integer value"},
                    // The message keeps a NUL and what follows it.
                    BadCellCase{"\0" "1"s, "'0x\0" "1' is not a valid integer value"s}));

// One key code and the character the filter must return for it.
struct KeyCase {
    char key;
    char result; // 0: discarded
};

// The key is printed as a hex code masked to one byte, because char may be signed and control keys
// would not print legibly.
void PrintTo(const KeyCase &c, std::ostream *os)
{
    *os << "key code 0x" << std::hex << (static_cast<unsigned>(c.key) & 0xFF);
}

class HexKeyFilter : public testing::TestWithParam<KeyCase> {};

TEST_P(HexKeyFilter, KeepsHexDigitsInUpperCase)
{
    const KeyCase &c = GetParam();
    EXPECT_EQ(hex_key_filter(c.key), c.result);
}

INSTANTIATE_TEST_SUITE_P(
    HexCell, HexKeyFilter,
    testing::Values(KeyCase{'0', '0'}, KeyCase{'9', '9'}, KeyCase{'A', 'A'}, KeyCase{'F', 'F'},
                    KeyCase{'a', 'A'}, KeyCase{'c', 'C'}, KeyCase{'f', 'F'},
                    // Neighbours of the kept ranges.
                    KeyCase{'/', 0}, KeyCase{':', 0}, KeyCase{'@', 0}, KeyCase{'G', 0}, KeyCase{'`', 0},
                    KeyCase{'g', 0}, KeyCase{'z', 0}, KeyCase{' ', 0}, KeyCase{'-', 0},
                    // Control keys and codes with the top bit set.
                    KeyCase{'\b', 0}, KeyCase{'\t', 0}, KeyCase{'\r', 0}, KeyCase{'\x1B', 0}, KeyCase{'\0', 0},
                    KeyCase{'\x7F', 0}, KeyCase{'\x80', 0}, KeyCase{'\xB1', 0}, KeyCase{'\xC1', 0},
                    KeyCase{'\xE1', 0}, KeyCase{'\xFF', 0}));

TEST(HexKeyFilterAllCodes, PassesOnlyTheTwentyTwoHexKeys)
{
    const std::string upper_hex_digits = "0123456789ABCDEF";
    int kept = 0;
    // All 256 codes are cast to char, so codes above 127 are covered too. The 22 kept codes are
    // ten digits plus six upper-case and six lower-case letters, and every kept result must be an
    // upper-case hex digit.
    for (int code = 0; code < 256; ++code) {
        const char result = hex_key_filter(static_cast<char>(code));
        if (result == 0)
            continue;
        ++kept;
        EXPECT_NE(upper_hex_digits.find(result), std::string::npos) << "code " << code;
    }
    EXPECT_EQ(kept, 22);
}

} // namespace
