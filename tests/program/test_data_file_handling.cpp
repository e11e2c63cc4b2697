// The data file buttons of both pages at their edges: files that are refused before
// reading, a load that fails keeping the page, file names that are bytes; and the file
// dialogs as the toolkit readies them.
#include "Dpcd.h"
#include "Edid.h"
#include "program_fixture.h"
#include "toolkit/FileNames.h"

#include <QComboBox>
#include <QFileDialog>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstdlib>

namespace {

using Lines = std::vector<std::string>;

struct Page {
    const char *name;
    TButton *TForm1::*load;
    TButton *TForm1::*save;
    uint8_t *buffer;
    size_t size;
    const char *first_line; // stores 0x42 at address 0
    const char *bad_file;   // a good value, then one that does not convert
    const char *message;
};
const Page pages[] = {
    {"EDID", &TForm1::EDIDReadFileButton, &TForm1::EDIDWriteFileButton, edid_buffer, edid_size, "0x42\r\n",
     "1\r\nzz\r\n2\r\n", "Error encountered in EDID input file"},
    {"DPCD", &TForm1::DPCDReadFileButton, &TForm1::DPCDWriteFileButton, dpcd_buffer, dpcd_buffer_size,
     "0 0x42\r\n", "0 1 zz 2\r\n", "Error encountered in DPCD input file"}};

// Both pages filled with a pattern and shown, the DPCD page on page 3, in a fresh folder.
class DataFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!file_lines)
            file_lines = new TStringList();
        for (const Page &page : pages)
            for (size_t i = 0; i < page.size; ++i)
                page.buffer[i] = static_cast<uint8_t>(i * 7 + 3);
        show_edid_grid();
        decode_edid_sections();
        f_->DPCDTrackBar->SetPosition(3);
        show_dpcd_page(3);
        char name[] = "/tmp/data_files_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = std::string(name) + '/';
        log_.start();
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::vector<uint8_t> bytes(const Page &page) const { return {page.buffer, page.buffer + page.size}; }
    // What the two pages show of their buffers.
    std::string shown() const
    {
        return f_->EDIDGrid->Cell(1, 0) + f_->HeaderGrid->Cell(1, 0) + f_->ChecksumLabel->Caption() + " " +
               f_->DPCDGrid->Cell(2, 1) + " " + std::to_string(f_->DPCDTrackBar->Position());
    }
    void click(TButton *TForm1::*button, const std::string &answer)
    {
        seam_.answers = {answer};
        (f_->*button)->click();
    }

    TForm1 *f_ = &main_form();
    RecordingSeam seam_;
    LogWatch log_;
    std::string folder_;
};

enum class Kind { fifo, folder, device, too_large, bad_value, largest };

// Makes a file of that kind at path (a device is /dev/zero) and returns its name; the
// two sizes are a file of the page holding one value and a comment that fills it up.
std::string place(Kind kind, const std::string &path, const Page &page)
{
    if (kind == Kind::fifo)
        mkfifo(path.c_str(), 0600);
    if (kind == Kind::folder)
        mkdir(path.c_str(), 0700);
    if (kind == Kind::device)
        return "/dev/zero";
    if (kind == Kind::bad_value)
        std::ofstream(path, std::ios::binary) << page.bad_file;
    if (kind == Kind::too_large || kind == Kind::largest) {
        std::string text = std::string(page.first_line) + "[";
        text.append((1 << 20) - text.size() - 2 + (kind == Kind::too_large ? 1 : 0), 'x');
        std::ofstream(path, std::ios::binary) << text << "\r\n";
    }
    return path;
}

// Only a regular file of at most 1 MiB is read: anything else is refused before reading
// (a FIFO would block the window) with the error box naming it and the reason. A file
// with a bad value shows the parser's message box and logs that the load failed. Either
// way the buffer and what the pages show stay as they were.
TEST_F(DataFileTest, LoadThatIsRefusedOrFailsChangesNothing)
{
    const struct {
        Kind kind;
        const char *reason;
    } cases[] = {{Kind::fifo, "Not a regular file"}, {Kind::folder, "Not a regular file"},
                 {Kind::device, "Not a regular file"}, {Kind::too_large, "Larger than 1 MiB"},
                 {Kind::bad_value, nullptr}, {Kind::largest, nullptr}};
    for (const Page &page : pages)
        for (const auto &c : cases) {
            const std::string name = page.name + std::to_string(static_cast<int>(c.kind));
            SCOPED_TRACE(name);
            const std::string path = place(c.kind, folder_ + name, page);
            const std::vector<uint8_t> before = bytes(page);
            const std::string shown_before = shown();
            seam_.errors.clear();
            seam_.messages.clear();
            log_.start();
            click(page.load, path);
            const std::string read = std::string("Reading ") + page.name + " from file, ";
            if (c.kind == Kind::largest) {
                EXPECT_EQ(page.buffer[0], 0x42);
                EXPECT_EQ(log_.lines(), Lines{read + "ok"});
                continue;
            }
            EXPECT_EQ(bytes(page), before);
            EXPECT_EQ(shown(), shown_before);
            EXPECT_EQ(seam_.messages, c.reason ? Lines{} : Lines{page.message});
            EXPECT_EQ(log_.lines(), c.reason ? Lines{} : Lines{read + "failed"});
            ASSERT_EQ(seam_.errors.size(), c.reason ? 1u : 0u);
            if (c.reason) {
                EXPECT_NE(seam_.errors[0].find("\"" + path + "\""), std::string::npos) << seam_.errors[0];
                EXPECT_NE(seam_.errors[0].find(c.reason), std::string::npos) << seam_.errors[0];
            }
        }
}

// File names are bytes: a save and a load in a folder named in UTF-8 and in one whose name
// is no valid UTF-8 write and read that very file, and an error box shows the name as
// Qt's dialogs show it, in the program's 8-bit text.
TEST_F(DataFileTest, SaveAndLoadInFoldersWhoseNamesAreAnyBytes)
{
    const struct {
        const char *folder, *shown;
    } cases[] = {{"Pr\xC3\xBC" "f", "Pr\xFC" "f"}, {"\xFF\xFE", "??"}};
    const Page &page = pages[1];
    const std::vector<uint8_t> saved = bytes(page);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        const std::string folder = folder_ + c.folder + "/";
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        click(page.save, folder + "image.dpd");
        std::fill(page.buffer, page.buffer + page.size, uint8_t{0});
        click(page.load, folder + "image.dpd");
        EXPECT_EQ(bytes(page), saved);
        Lines names; // the file system's own bytes
        for (const auto &entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, Lines{"image.dpd"});

        seam_.errors.clear();
        click(page.load, folder + "none.dpd");
        ASSERT_EQ(seam_.errors.size(), 1u);
        EXPECT_NE(seam_.errors[0].find(folder_ + c.shown + "/none.dpd"), std::string::npos) << seam_.errors[0];
    }
    EXPECT_EQ(log_.lines(), (Lines{"Writing DPCD to file, ok", "Reading DPCD from file, ok", "Writing DPCD to file, ok",
                                   "Reading DPCD from file, ok"}));
}

// The dialog opens in the given folder even when the proposed name (the last choice) lies
// elsewhere, shows each filter's description, lets "All Files (*.*)" match names without
// a dot, and a save replaces a file without asking.
TEST_F(DataFileTest, FileDialogOpensInTheGivenFolderAndMatchesEveryName)
{
    const std::string folder = folder_ + "Pr\xC3\xBC" "f/";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    for (bool save : {false, true}) {
        const FileDialogRequest request{save, "Title", folder, "DP EDID  Data (*.dpe)|*.dpe|All Files (*.*)|*.*",
                                        ".dpe", "/usr/monitor.dpe"};
        QFileDialog dialog;
        prepare_file_dialog(dialog, request);
        EXPECT_EQ(stdpath(dialog.directory().path()) + '/', folder);
        EXPECT_EQ(stdpath(dialog.selectedFiles().value(0)), folder + "monitor.dpe");
        EXPECT_EQ(dialog.testOption(QFileDialog::DontConfirmOverwrite), save);
        EXPECT_EQ(dialog.nameFilters().join('|').toStdString(),
                  "DP EDID Data (*.dpe) (*.dpe)|All Files (*.*) (*)");
        const auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        ASSERT_EQ(types->count(), 2);
        EXPECT_EQ((types->itemText(0) + "|" + types->itemText(1)).toStdString(),
                  "DP EDID Data (*.dpe)|All Files (*.*)");
    }
}

} // namespace
