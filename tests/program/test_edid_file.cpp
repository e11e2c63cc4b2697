// The EDID block's plain rules: the data file's parser and writer and the text
// descriptor test.
#include "Edid.h"
#include "toolkit/StringList.h" // split_text_lines

#include <array>
#include <gtest/gtest.h>
#include <random>

namespace {

using Lines = std::vector<std::string>;
using Block = std::array<uint8_t, edid_size>;

// The lines before, then count lines "1", then the lines after.
Lines ones(Lines before, int count, const Lines &after = {})
{
    before.insert(before.end(), static_cast<size_t>(count), "1");
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

// Each case gives the bytes expected from byte 0 on, and byte 127; all others are 0.
struct ParseCase {
    const char *name;
    Lines lines;
    std::vector<uint8_t> head;
    uint8_t check = 0;
    bool ok = true;
};

class ParseEdidLines : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseEdidLines, StoresValuesInLineOrder)
{
    const ParseCase &c = GetParam();
    Block expected{}, got;
    std::copy(c.head.begin(), c.head.end(), expected.begin());
    expected[127] = c.check;
    got.fill(0xEE);
    EXPECT_EQ(parse_edid_lines(c.lines, got.data()), c.ok);
    EXPECT_EQ(got, expected);
}

const std::vector<uint8_t> all_ones(127, 1);

INSTANTIATE_TEST_SUITE_P(
    Edid, ParseEdidLines,
    testing::Values(
        ParseCase{"empty", {}, {}}, ParseCase{"comments_and_blanks", {"[x", "", "[", "'", "=c", "="}, {}},
        ParseCase{"number_forms",
                  {"  12", "+12", "$0C", "x0C", "0X0c", "0xC8", "300", "-1"},
                  {12, 12, 12, 12, 12, 0xC8, 0x2C, 0xFF}},
        ParseCase{"limits", {"0xFFFFFFFF", "2147483647", "-2147483648", "5"}, {0xFF, 0xFF, 0, 5}},
        ParseCase{"quoted", {"''", "'AB", "'", "'\xE9'"}, {0x27, 0x41, 0xE9}},
        ParseCase{"checksum_macro", ones({}, 127, {"=C"}), all_ones, 0x81},
        ParseCase{"lower_case_macro", ones({}, 127, {"=c"}), all_ones, 0},
        ParseCase{"macro_first", ones({"=C"}, 128), all_ones, 1},
        ParseCase{"130_values_and_a_late_macro", ones({}, 128, {"9", "9", "=C"}), all_ones, 1},
        ParseCase{"ten_values", Lines(10, "4"), std::vector<uint8_t>(10, 4)},
        // A bad value stops the reading: the values before it stay, the lines after it are not read.
        ParseCase{"trailing_blank", {"7", "12 ", "9"}, {7}, 0, false}, ParseCase{"comma", {"1,2"}, {}, 0, false},
        ParseCase{"prefix_alone", {"0x"}, {}, 0, false}, ParseCase{"sign_alone", {"-"}, {}, 0, false},
        ParseCase{"blanks_only", {"  "}, {}, 0, false}, ParseCase{"too_large", {"4294967295"}, {}, 0, false},
        ParseCase{"blank_before_comment", {" [Header]"}, {}, 0, false}),
    [](const testing::TestParamInfo<ParseCase> &info) { return std::string(info.param.name); });

// Text descriptors hold every byte value, 0x00, 0x0A and 0x0D included; the file read
// back through the line splitting of a loaded file gives the same block.
TEST(EdidFileText, RoundTripsRandomBlocks)
{
    std::mt19937 random(8);
    const uint8_t unquotable[] = {0x00, 0x0A, 0x0D};
    for (int run = 0; run < 300; ++run) {
        Block block{}, read{};
        for (uint8_t &b : block)
            b = static_cast<uint8_t>(random());
        for (int k = 1; k <= 4; ++k) {
            uint8_t *d = block.data() + descriptor_base(k);
            if (random() % 4 != 0)
                d[0] = d[1] = d[2] = d[4] = 0, d[3] = static_cast<uint8_t>(0xFC + random() % 4);
            d[5 + random() % 12] = unquotable[run % 3];
        }
        std::string file;
        for (const std::string &line : edid_file_text(block.data()))
            file += line + "\r\n";
        ASSERT_TRUE(parse_edid_lines(split_text_lines(file), read.data()));
        ASSERT_EQ(read, block) << "run " << run;
    }
}

// Tags FC, FE and FF with bytes 0, 1, 2 and 4 zero make a text descriptor, of the
// descriptor whose bytes they are only.
TEST(TextDescriptor, TagsAndZeroBytes)
{
    const std::pair<std::array<uint8_t, 5>, bool> cases[] = {
        {{0, 0, 0, 0xFC, 0}, true},  {{0, 0, 0, 0xFE, 0}, true},  {{0, 0, 0, 0xFF, 0}, true}, {{0, 0, 0, 0xFD, 0}, false},
        {{0, 0, 0, 0xFC, 1}, false}, {{1, 0, 0, 0xFE, 0}, false}, {{0, 0, 2, 0xFF, 0}, false}};
    for (const auto &[head, text] : cases) {
        Block block{};
        std::copy(head.begin(), head.end(), block.begin() + descriptor_base(2));
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(is_text_descriptor(block.data(), k), text && k == 2) << int{head[3]} << " " << k;
    }
}

} // namespace
