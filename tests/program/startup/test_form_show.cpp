// The window's first show, in a test program of its own whose folder holds the default
// data files each test puts there. ctest runs every test in a process of its own, one at
// a time (they share the folder), so each one starts a new window.
#include "Dpcd.h"
#include "Edid.h"
#include "Utilities.h"
#include "program_fixture.h"
#include "toolkit/Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const std::string shipped = VANTOREL_DATA_DIR;

// What a default file is at start: absent, the shipped file, a file with a bad value
// after two good ones, or a folder of that name (it passes the read test but cannot be
// read as a file).
enum class Default { absent, shipped, bad_value, unreadable };

void place(const std::string &name, Default kind)
{
    const fs::path path = fs::path(executable_folder()) / name;
    fs::remove_all(path);
    switch (kind) {
    case Default::absent:
        break;
    case Default::shipped:
        fs::copy_file(fs::path(shipped) / name, path);
        break;
    case Default::bad_value:
        std::ofstream(path, std::ios::binary) << (name == "defaultEDID.dpe" ? "0x11\r\n0x22\r\nzz\r\n0x33\r\n"
                                                                           : "0x10 0x11 0x22 zz 0x33\r\n");
        break;
    case Default::unreadable:
        fs::create_directory(path);
        break;
    }
}

Lines shipped_lines(const std::string &name)
{
    TStringList lines;
    lines.LoadFromFile(shipped + "/" + name);
    return lines.Lines();
}

struct StartCase {
    const char *name;
    Default edid;
    Default dpcd;
    std::array<uint8_t, 3> edid_first; // edid_buffer bytes 0-2 after the show
    std::array<uint8_t, 3> dpcd_at_16; // dpcd_buffer bytes 0x10-0x12 (the bad-value file's)
    uint8_t dpcd_first;                // dpcd_buffer byte 0
    Lines messages;
    std::vector<const char *> errors_naming; // one error box per file named
};

class FormShowTest : public testing::TestWithParam<StartCase>
{
};

TEST_P(FormShowTest, PreparesEveryPageWithoutAnInstrumentCall)
{
    const StartCase &c = GetParam();
    place("defaultEDID.dpe", c.edid);
    place("defaultDPCD.dpd", c.dpcd);
    // Files of the same names in the current folder are never used.
    QTemporaryDir current;
    QDir::setCurrent(current.path());
    std::ofstream("defaultEDID.dpe") << "0x77\r\n";
    std::ofstream("defaultDPCD.dpd") << "0 0x77\r\n";
    fake_library::reset();
    RecordingSeam seam;

    TForm1 &form = main_form();
    form.show();

    EXPECT_EQ(std::vector<uint8_t>(edid_buffer, edid_buffer + 3),
              std::vector<uint8_t>(c.edid_first.begin(), c.edid_first.end()));
    EXPECT_EQ(form.EDIDGrid->Cell(0, 0), bytes_to_hex_text(1, &c.edid_first[0]));
    EXPECT_EQ(dpcd_buffer[0], c.dpcd_first);
    EXPECT_EQ(std::vector<uint8_t>(dpcd_buffer + 0x10, dpcd_buffer + 0x13),
              std::vector<uint8_t>(c.dpcd_at_16.begin(), c.dpcd_at_16.end()));
    EXPECT_EQ(form.DPCDGrid->Cell(1, 1), bytes_to_hex_text(1, &c.dpcd_first));
    EXPECT_EQ(form.DPCDTrackBar->Position(), 0);
    EXPECT_EQ(seam.messages, c.messages);
    ASSERT_EQ(seam.errors.size(), c.errors_naming.size());
    for (size_t i = 0; i < c.errors_naming.size(); ++i)
        EXPECT_NE(seam.errors[i].find(executable_folder() + c.errors_naming[i]), std::string::npos) << seam.errors[i];

    EXPECT_NE(file_lines, nullptr);
    for (TLabel *label : {form.StatusLabel1, form.StatusLabel2, form.EDIDStatusLabel, form.DPCDStatusLabel})
        EXPECT_EQ(label->Caption(), "") << label->objectName().toStdString();
    EXPECT_EQ(form.DPCDStatusLabel2->Caption(), "status");
    EXPECT_EQ(form.DataLabel->Caption(), "8-bit bytes");
    EXPECT_EQ(form.ListBox1->ItemCount(), 0);
    const TGridRect none{20, 20, 20, 20};
    EXPECT_EQ(form.EDIDGrid->Selection(), none);
    for (int section = 0; section < edid_section_count; ++section)
        EXPECT_EQ(edid_section_grid(section)->Selection(), none) << section;
    EXPECT_EQ(form.DPCDGrid->Selection(), none);
    EXPECT_FALSE(form.StateGroup->isEnabled()); // laid out for Offline

    ASSERT_GE(form.ProgramLog->LineCount(), 2);
    const QRegularExpression first(
        QStringLiteral("^Program started [A-Z][a-z]+day [A-Z][a-z]+ [1-9][0-9]?, [0-9]{4} "
                       "(1[0-2]|[1-9]):[0-5][0-9]:[0-5][0-9] (AM|PM)$"));
    EXPECT_TRUE(first.match(QString::fromStdString(form.ProgramLog->Line(0))).hasMatch()) << form.ProgramLog->Line(0);
    EXPECT_EQ(form.ProgramLog->Line(1), "");
    EXPECT_TRUE(fake_library::calls().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Defaults, FormShowTest,
    testing::Values(
        StartCase{"absent", Default::absent, Default::absent, {0, 0, 0}, {0, 0, 0}, 0, {}, {}},
        StartCase{"shipped", Default::shipped, Default::shipped, {0x00, 0xFF, 0xFF}, {0, 0, 0}, 0x12, {}, {}},
        StartCase{"bad_values",
                  Default::bad_value,
                  Default::bad_value,
                  {0x11, 0x22, 0},
                  {0x11, 0x22, 0},
                  0,
                  {"Error encountered in EDID input file", "Error encountered in DPCD input file"},
                  {}},
        StartCase{"edid_unreadable", Default::unreadable, Default::shipped, {0, 0, 0}, {0, 0, 0}, 0x12, {},
                  {"defaultEDID.dpe"}},
        StartCase{"dpcd_unreadable", Default::shipped, Default::unreadable, {0x00, 0xFF, 0xFF}, {0, 0, 0}, 0, {},
                  {"defaultDPCD.dpd"}}),
    [](const testing::TestParamInfo<StartCase> &info) { return std::string(info.param.name); });

TEST(StartTimeText, TwelveHourClockWithoutLeadingZeros)
{
    const struct {
        QDateTime time;
        const char *text;
    } cases[] = {{{QDate(2026, 12, 9), QTime(4, 9, 51)}, "Wednesday December 9, 2026 4:09:51 AM"},
                 {{QDate(2027, 1, 31), QTime(0, 0, 5)}, "Sunday January 31, 2027 12:00:05 AM"},
                 {{QDate(2026, 7, 4), QTime(12, 30, 0)}, "Saturday July 4, 2026 12:30:00 PM"},
                 {{QDate(2026, 11, 10), QTime(23, 59, 59)}, "Tuesday November 10, 2026 11:59:59 PM"}};
    for (const auto &c : cases)
        EXPECT_EQ(start_time_text(c.time), c.text);
}

// The shipped default files are in the writers' own form, and the EDID one is a whole
// block with a valid check byte and a monitor name.
TEST(ShippedDefaultFiles, AreInTheWritersOwnForm)
{
    const Lines edid = shipped_lines("defaultEDID.dpe");
    uint8_t block[edid_size];
    ASSERT_TRUE(parse_edid_lines(edid, block));
    EXPECT_EQ(edid_file_text(block), edid);
    EXPECT_EQ(edid_checksum_caption(block), "Check Sum = 0 (valid)");
    bool named = false;
    for (int k = 1; k <= 4; ++k)
        named = named || (is_text_descriptor(block, k) && block[descriptor_base(k) + 3] == 0xFC);
    EXPECT_TRUE(named);

    const Lines dpcd = shipped_lines("defaultDPCD.dpd");
    uint8_t image[dpcd_buffer_size] = {};
    ASSERT_TRUE(parse_dpcd_lines(dpcd, image));
    EXPECT_EQ(dpcd_file_lines(image), dpcd);
}

} // namespace
