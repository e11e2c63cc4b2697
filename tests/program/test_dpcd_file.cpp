// The DPCD data file's lines: what the writer emits and what the parser stores.
#include "Dpcd.h"

#include <gtest/gtest.h>
#include <map>
#include <random>

namespace {

using Lines = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

struct ParseCase {
    const char *what;
    Lines lines;
    std::map<uint32_t, uint8_t> stored; // every other byte stays 0
    bool ok;
};

const ParseCase parse_cases[] = {
    {"comments and empty lines", {"[DisplayPort DPCD Data File]", "", "[x 1 2"}, {}, true},
    {"nothing at all", {}, {}, true},
    {"values past 0x7FF are read but dropped", {"0x7FE 1 2 3"}, {{0x7FE, 1}, {0x7FF, 2}}, true},
    {"a bad value past 0x7FF is still an error", {"0x800 1 zz"}, {}, false},
    {"characters, also at the line end", {"256 'A' 0x42 'C'"}, {{0x100, 0x41}, {0x101, 0x42}, {0x102, 0x43}}, true},
    {"a lone apostrophe is 0", {"1 ' 9"}, {{2, 9}}, true},
    {"low 8 bits, blanks anywhere", {"  300   300 -1   "}, {{300, 0x2C}, {301, 0xFF}}, true},
    {"a negative address is no address", {"-1 3 4"}, {{3, 4}}, true},
    {"an address alone stores nothing", {"0x010", "0x011 "}, {}, true},
    {"a single bad token ending the line is ignored", {"12G"}, {}, true},
    {"the same token followed by a blank is read", {"12G "}, {}, false},
    {"a blank before [ makes a data line", {" [x] 5"}, {}, false},
    {"tabs alone make one ignored token", {"1\t2\t3"}, {}, true},
    {"a token holding a tab fails", {"1 2\t3"}, {}, false},
    {"tokens are cut to 15 characters", {"1 5", "1 0x0000000000000FF"}, {}, true},
    {"decimal beyond 32 bits", {"1 2147483648"}, {}, false},
    {"nine significant hex digits", {"1 0x100000000"}, {}, false},
    {"an error keeps the lines before it", {"1 1", "2 2", "3 3", "4 4", "5 x", "6 6"},
     {{1, 1}, {2, 2}, {3, 3}, {4, 4}}, false},
};

void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.what;
}

class ParseDpcdLines : public testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseDpcdLines, StoresWhatTheRulesSay)
{
    const ParseCase &c = GetParam();
    Bytes buffer(dpcd_buffer_size, 0);
    EXPECT_EQ(parse_dpcd_lines(c.lines, buffer.data()), c.ok);
    Bytes expected(dpcd_buffer_size, 0);
    for (auto [address, byte] : c.stored)
        expected[address] = byte;
    EXPECT_EQ(buffer, expected);
}

INSTANTIATE_TEST_SUITE_P(DpcdFile, ParseDpcdLines, testing::ValuesIn(parse_cases),
                         [](const auto &info) { return "case" + std::to_string(info.index); });

Lines data_lines(const Bytes &buffer)
{
    const Lines lines = dpcd_file_lines(buffer.data());
    return Lines(lines.begin() + 13, lines.end());
}

TEST(DpcdFileWriter, AllZeroIsHeaderAndHelpOnly)
{
    const Lines lines = dpcd_file_lines(Bytes(dpcd_buffer_size, 0).data());
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], "[DisplayPort DPCD Data File]");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[12], "");
    for (size_t i = 2; i < 12; ++i) {
        EXPECT_EQ(lines[i].size(), 60u) << lines[i];
        EXPECT_EQ(lines[i].front(), '[');
        EXPECT_EQ(lines[i].back(), ']');
    }
    EXPECT_EQ(lines[11], "[  - Data values of zero do not need to be explicity saved ]");
}

TEST(DpcdFileWriter, RunsSplitAtZerosAndAfterSixteenBytes)
{
    Bytes buffer(dpcd_buffer_size, 0);
    buffer[0] = 0x11;
    buffer[1] = 0x0A;
    buffer[2] = 0x84;
    buffer[0x100] = 0x01;
    EXPECT_EQ(data_lines(buffer), (Lines{"0x000 0x11 0x0A 0x84", "0x100 0x01"}));

    std::fill(buffer.begin(), buffer.end(), 0);
    std::fill(buffer.begin() + 0x005, buffer.begin() + 0x019, 0xC8);
    const Lines lines = data_lines(buffer);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 85u);
    EXPECT_EQ(lines[0].substr(0, 10), "0x005 0xC8");
    EXPECT_EQ(lines[1], "0x015 0xC8 0xC8 0xC8 0xC8");

    std::fill(buffer.begin(), buffer.end(), 0xFF);
    const Lines full = data_lines(buffer);
    ASSERT_EQ(full.size(), 128u);
    EXPECT_EQ(full.front().substr(0, 11), "0x000 0xFF ");
    EXPECT_EQ(full.back().substr(0, 6), "0x7F0 ");
    EXPECT_EQ(full.back().size(), 85u);
}

TEST(DpcdFileWriter, WrittenLinesReadBackIntoTheSameBuffer)
{
    std::mt19937 random(2048);
    for (int round = 0; round < 20; ++round) {
        Bytes buffer(dpcd_buffer_size);
        for (uint8_t &byte : buffer)
            byte = random() % 3 == 0 ? 0 : static_cast<uint8_t>(random());
        Bytes read(dpcd_buffer_size, 0);
        ASSERT_TRUE(parse_dpcd_lines(dpcd_file_lines(buffer.data()), read.data()));
        EXPECT_EQ(read, buffer) << "round " << round;
    }
}

} // namespace
