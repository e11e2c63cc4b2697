// The DPCD data file's lines: what the writer emits and what the parser stores.
#include "Dpcd.h"

#include <gtest/gtest.h>
#include <map>
#include <random>

namespace {

using Lines = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

// Each case parses its lines into a zeroed buffer; the buffer must then equal zeros with only the
// listed addresses set, and the returned flag must equal ok.
struct ParseCase {
    Lines lines;
    std::map<uint32_t, uint8_t> stored; // every other byte stays 0
    bool ok;
};

class ParseDpcdLines : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseDpcdLines, StoresWhatTheRulesSay)
{
    const ParseCase &c = GetParam();
    // Both buffers start at zero, so a case that stores nothing checks that the parser wrote no
    // byte at all. A failing case checks which bytes were kept before the parser stopped.
    Bytes buffer(dpcd_buffer_size, 0), expected(dpcd_buffer_size, 0);
    EXPECT_EQ(parse_dpcd_lines(c.lines, buffer.data()), c.ok);
    for (auto [address, byte] : c.stored)
        expected[address] = byte;
    EXPECT_EQ(buffer, expected);
}

// Worked cases: "0x7FE 1 2 3" fills 0x7FE and 0x7FF and drops the 3 past the buffer's end, yet
// still returns true. "300 300 -1" keeps the low byte, 300 = 0x12C giving 0x2C, and -1 becomes
// 0xFF. In the last case the four lines before "5 x" stay stored, "6 6" is never stored, and the
// result is false.
INSTANTIATE_TEST_SUITE_P(
    DpcdFile, ParseDpcdLines,
    testing::Values(ParseCase{{"[DisplayPort DPCD Data File]", "", "[x 1 2"}, {}, true}, ParseCase{{}, {}, true},
                    ParseCase{{"0x7FE 1 2 3"}, {{0x7FE, 1}, {0x7FF, 2}}, true},
                    ParseCase{{"0x800 1 zz"}, {}, false}, // read past 0x7FF, so still an error
                    ParseCase{{"256 'A' 0x42 'C'"}, {{0x100, 0x41}, {0x101, 0x42}, {0x102, 0x43}}, true},
                    ParseCase{{"1 ' 9"}, {{2, 9}}, true}, // a lone apostrophe is 0
                    ParseCase{{"  300   300 -1   "}, {{300, 0x2C}, {301, 0xFF}}, true},
                    ParseCase{{"-1 3 4"}, {{3, 4}}, true}, // a negative address is none
                    ParseCase{{"0x010", "0x011 ", "12G"}, {}, true}, ParseCase{{"12G "}, {}, false},
                    ParseCase{{" [x] 5"}, {}, false}, ParseCase{{"1\t2\t3"}, {}, true}, ParseCase{{"1 2\t3"}, {}, false},
                    ParseCase{{"1 5", "1 0x0000000000000FF"}, {}, true}, // cut to 15 characters
                    ParseCase{{"1 2147483648"}, {}, false}, ParseCase{{"1 0x100000000"}, {}, false},
                    ParseCase{{"1 1", "2 2", "3 3", "4 4", "5 x", "6 6"}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}, false}));

// The lines after the header, the help block and the empty line that ends it.
Lines data_lines(const Bytes &buffer)
{
    // An all-zero buffer yields exactly 13 lines, so skipping 13 leaves only the data lines.
    const Lines lines = dpcd_file_lines(buffer.data());
    return Lines(lines.begin() + 13, lines.end());
}

TEST(DpcdFileWriter, RunsOfNonZeroBytes)
{
    Bytes buffer(dpcd_buffer_size, 0);
    const Lines empty = dpcd_file_lines(buffer.data());
    ASSERT_EQ(empty.size(), 13u);
    EXPECT_EQ(empty[0] + empty[1] + empty[12], "[DisplayPort DPCD Data File]");
    EXPECT_EQ(empty[11], "[  - Data values of zero do not need to be explicity saved ]");

    // Zero bytes split runs: 0x000 and 0x001 share a line, and 0x100 stands alone. The 20 bytes
    // 0x205..0x218 make a 16-value line at 0x205 and then a line at 0x205 + 16 = 0x215 with the
    // other four.
    buffer[0] = 0x11, buffer[1] = 0x0A, buffer[0x100] = 0x01;
    std::fill(buffer.begin() + 0x205, buffer.begin() + 0x219, 0xC8);
    std::string sixteen = "0x205";
    for (int i = 0; i < 16; ++i)
        sixteen += " 0xC8";
    EXPECT_EQ(data_lines(buffer), (Lines{"0x000 0x11 0x0A", "0x100 0x01", sixteen, "0x215 0xC8 0xC8 0xC8 0xC8"}));

    // With no zero byte, 0x800 bytes at 16 per line give 128 lines. The last line is "0x7F0" plus
    // 16 times " 0xFF", 5 + 80 = 85 characters.
    std::fill(buffer.begin(), buffer.end(), 0xFF);
    const Lines full = data_lines(buffer);
    ASSERT_EQ(full.size(), 128u);
    EXPECT_EQ(full.back().substr(0, 11) + std::to_string(full.back().size()), "0x7F0 0xFF 85");
}

TEST(DpcdFileWriter, WrittenLinesReadBackIntoTheSameBuffer)
{
    // The fixed seed keeps the rounds repeatable. About one byte in three is zero, so runs break
    // at varied places.
    std::mt19937 random(2048);
    for (int round = 0; round < 20; ++round) {
        Bytes buffer(dpcd_buffer_size), read(dpcd_buffer_size, 0);
        for (uint8_t &byte : buffer)
            byte = random() % 3 == 0 ? 0 : static_cast<uint8_t>(random());
        // The writer leaves zero bytes out, so reading into a zeroed buffer must still restore
        // them.
        ASSERT_TRUE(parse_dpcd_lines(dpcd_file_lines(buffer.data()), read.data()));
        EXPECT_EQ(read, buffer) << "round " << round;
    }
}

} // namespace
