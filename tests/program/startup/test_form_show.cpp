// The window's first show, in a test program of its own whose folder holds the default
// data files each test puts there. ctest runs every test in a process of its own, one at
// a time (they share the folder), so each one starts a new window.
#include "Dpcd.h"
#include "Edid.h"
#include "Utilities.h"
#include "program_fixture.h"
#include "toolkit/Platform.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const std::string shipped = VANTOREL_DATA_DIR;

// What a default file is at start: absent, the shipped file, a file with a bad value
// after two good ones, a folder of that name (it passes the read test but is no file),
// or a FIFO with no writer (reading it would wait for one).
enum class Default { absent, shipped, bad_value, unreadable, fifo };

void place(const std::string &name, Default kind)
{
    const fs::path path = fs::path(executable_folder()) / name;
    fs::remove_all(path);
    if (kind == Default::shipped)
        fs::copy_file(fs::path(shipped) / name, path);
    if (kind == Default::bad_value)
        std::ofstream(path, std::ios::binary) << (name == "defaultEDID.dpe" ? "0x11\r\n0x22\r\nzz\r\n0x33\r\n"
                                                                           : "0x10 0x11 0x22 zz 0x33\r\n");
    if (kind == Default::unreadable)
        fs::create_directory(path);
    if (kind == Default::fifo)
        mkfifo(path.c_str(), 0600);
}

struct StartCase {
    const char *name;
    Default edid, dpcd;
    // edid_buffer bytes 0-2, the EDID grid's first cell, dpcd_buffer byte 0, the DPCD
    // grid's first cell, dpcd_buffer bytes 0x10-0x12 (the bad-value file's).
    const char *bytes;
    Lines messages;
    const char *error_naming; // the file the one error box names, if any
};

class FormShowTest : public testing::TestWithParam<StartCase>
{
protected:
    // No FIFO or folder is left under a default file's name.
    void TearDown() override
    {
        place("defaultEDID.dpe", Default::absent);
        place("defaultDPCD.dpd", Default::absent);
    }
};

TEST_P(FormShowTest, PreparesEveryPageWithoutTheInstrument)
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
    const QLocale german(QLocale::German, QLocale::Germany);
    QLocale::setDefault(german); // the program's default locale is the system's

    TForm1 &form = main_form();
    form.show();

    EXPECT_EQ(bytes_to_hex_text(3, edid_buffer) + " " + form.EDIDGrid->Cell(0, 0) + " " +
                  bytes_to_hex_text(1, dpcd_buffer) + " " + form.DPCDGrid->Cell(1, 1) + " " +
                  bytes_to_hex_text(3, dpcd_buffer + 0x10),
              c.bytes);
    EXPECT_EQ(seam.messages, c.messages);
    ASSERT_EQ(seam.errors.size(), c.error_naming ? 1u : 0u);
    if (c.error_naming) {
        EXPECT_NE(seam.errors[0].find(executable_folder() + c.error_naming), std::string::npos) << seam.errors[0];
    }

    EXPECT_NE(file_lines, nullptr);
    std::string labels;
    for (TLabel *label : {form.StatusLabel1, form.StatusLabel2, form.EDIDStatusLabel, form.DPCDStatusLabel,
                          form.DPCDStatusLabel2, form.DataLabel})
        labels += label->Caption() + "|";
    EXPECT_EQ(labels, "||||status|8-bit bytes|");
    EXPECT_EQ(form.ListBox1->ItemCount(), 0);
    const TGridRect none{20, 20, 20, 20};
    EXPECT_EQ(form.EDIDGrid->Selection(), none);
    EXPECT_EQ(form.DPCDGrid->Selection(), none);
    for (int section = 0; section < edid_section_count; ++section)
        EXPECT_EQ(edid_section_grid(section)->Selection(), none) << section;
    EXPECT_FALSE(form.StateGroup->isEnabled()); // laid out for Offline

    // The start time is taken during the show; the form of its text is tested below.
    ASSERT_GE(form.ProgramLog->LineCount(), 2);
    EXPECT_LE(std::abs(start_time.secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_EQ(form.ProgramLog->Line(0), "Program started " + start_time_text(start_time, german));
    EXPECT_EQ(form.ProgramLog->Line(1), "");
    EXPECT_TRUE(fake_library::calls().empty());
}

const Lines bad_value_messages{"Error encountered in EDID input file", "Error encountered in DPCD input file"};
const StartCase start_cases[] = {
    {"absent", Default::absent, Default::absent, "000000 00 00 00 000000", {}, nullptr},
    {"shipped", Default::shipped, Default::shipped, "00FFFF 00 12 12 000000", {}, nullptr},
    {"bad_values", Default::bad_value, Default::bad_value, "000000 00 00 00 000000", bad_value_messages, nullptr},
    {"edid_unreadable", Default::unreadable, Default::shipped, "000000 00 12 12 000000", {}, "defaultEDID.dpe"},
    {"dpcd_unreadable", Default::shipped, Default::unreadable, "00FFFF 00 00 00 000000", {}, "defaultDPCD.dpd"},
    {"dpcd_fifo", Default::shipped, Default::fifo, "00FFFF 00 00 00 000000", {}, "defaultDPCD.dpd"}};
INSTANTIATE_TEST_SUITE_P(Defaults, FormShowTest, testing::ValuesIn(start_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(StartTimeText, TwelveHourClockWithoutLeadingZerosInTheLocalesWords)
{
    const QLocale c = QLocale::c(), german("de_DE"), british("en_GB"), french("fr_FR");
    for (const auto &[date, time, locale, text] :
         {std::tuple{QDate(2026, 12, 9), QTime(4, 9, 51), c, "Wednesday December 9, 2026 4:09:51 AM"},
          {QDate(2027, 1, 31), QTime(0, 0, 5), c, "Sunday January 31, 2027 12:00:05 AM"},
          {QDate(2026, 7, 4), QTime(12, 30, 0), c, "Saturday July 4, 2026 12:30:00 PM"},
          {QDate(2026, 11, 10), QTime(23, 59, 59), c, "Tuesday November 10, 2026 11:59:59 PM"},
          // The locale's names, and its designator as it writes it; 8-bit text for the log.
          {QDate(2026, 12, 9), QTime(16, 9, 51), german, "Mittwoch Dezember 9, 2026 4:09:51 PM"},
          {QDate(2026, 12, 9), QTime(16, 9, 51), british, "Wednesday December 9, 2026 4:09:51 pm"},
          {QDate(2026, 12, 9), QTime(16, 9, 51), french, "mercredi d\xE9""cembre 9, 2026 4:09:51 PM"}})
        EXPECT_EQ(start_time_text(QDateTime(date, time), locale), text);
}

// The shipped default files are in the writers' own form, and the EDID one is a whole
// block with a valid check byte and a monitor name.
TEST(ShippedDefaultFiles, AreInTheWritersOwnForm)
{
    TStringList edid, dpcd;
    edid.LoadFromFile(shipped + "/defaultEDID.dpe");
    dpcd.LoadFromFile(shipped + "/defaultDPCD.dpd");
    uint8_t block[edid_size];
    uint8_t image[dpcd_buffer_size] = {};
    ASSERT_TRUE(parse_edid_lines(edid.Lines(), block));
    ASSERT_TRUE(parse_dpcd_lines(dpcd.Lines(), image));
    EXPECT_EQ(edid_file_text(block), edid.Lines());
    EXPECT_EQ(dpcd_file_lines(image), dpcd.Lines());
    EXPECT_EQ(edid_checksum_caption(block), "Check Sum = 0 (valid)");
    bool named = false;
    for (int k = 1; k <= 4; ++k)
        named = named || (is_text_descriptor(block, k) && block[descriptor_base(k) + 3] == 0xFC);
    EXPECT_TRUE(named);
}

} // namespace
