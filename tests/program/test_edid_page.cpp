// The EDID page in the real window: display of the block, the data file buttons, hover
// and highlighting driven by mouse events, and editing driven by keys.
#include "Edid.h"
#include "Utilities.h"
#include "file_size_limit.h"
#include "program_fixture.h"
#include "toolkit/Platform.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <array>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;
// The reference data file. SetUp loads it before every test, and the save test compares written
// files against it line by line.
const std::string golden_file = PROGRAM_TEST_DATA "/edid_writer_golden.dpe";

// Reads the file through TStringList, so both sides of a comparison split lines the same way and
// differences in line ends do not count.
Lines lines_of(const std::string &path)
{
    TStringList lines;
    lines.LoadFromFile(path);
    return lines.Lines();
}

// A mouse event of type on the cell (a point on no cell for col -1) of grid.
void mouse(TStringGrid *grid, QEvent::Type type, int col, int row)
{
    // A col of -1 gives the point (-3, -3), which lies outside the viewport. Otherwise the point
    // is the centre of the cell's rectangle.
    const TRect r = grid->CellRect(col, row);
    const QPoint at = col < 0 ? QPoint(-3, -3) : QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    // A move reports no button. A press reports LeftButton as both the button and the held
    // buttons. A release reports LeftButton as the button but no held buttons, as Qt does after
    // the button comes up.
    QMouseEvent event(type, at, grid->viewport()->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    // The event goes to the viewport, not the grid, because the viewport is the widget that
    // receives the grid's mouse events.
    QApplication::sendEvent(grid->viewport(), &event);
}

void click(TStringGrid *grid, int col, int row)
{
    // The move comes first so the hover handling sees the pointer on the cell before the press, as
    // it would for a real user.
    for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        mouse(grid, type, col, row);
}

void enter(QWidget *grid)
{
    const QPointF at(3, 3);
    // The enter event is sent straight to the widget, so the hover handlers run without moving the
    // real cursor.
    QEnterEvent event(at, at, grid->mapToGlobal(at));
    QApplication::sendEvent(grid, &event);
}

void leave(QWidget *grid)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(grid, &event);
}

// The page shows a monitor's block (the golden file: monitor name in descriptor 3, range
// limits in descriptor 2), with no highlight and no section selected.
class EdidPageTest : public testing::Test
{
protected:
    // file_lines is created once and then reused by every later test.
    void SetUp() override
    {
        if (!file_lines)
            file_lines = new TStringList;
        // The EDID page is made active and the form is shown, so the grab in raw_highlighted sees
        // painted cells.
        f_->PageControl1->SetActivePage(f_->TabSheet2);
        f_->show();
        file_lines->LoadFromFile(golden_file);
        parse_edid_file();
        // monitor_ keeps the block as loaded, so tests can check later which bytes an action left
        // unchanged.
        std::copy(std::begin(edid_buffer), std::end(edid_buffer), monitor_.begin());
        show_edid_grid();
        decode_edid_sections();
        // These calls clear any highlight, hover selection and clicked timing cell left by an
        // earlier test.
        f_->clear_edid_highlight();
        f_->EDIDGridMouseLeave(nullptr);
        clicked_timing_cell = 0;
        // The log watch starts last, so lines logged during setup do not count.
        log_.start();
    }
    // An editor left open would take the next test's keys.
    void TearDown() override
    {
        // An s of -1 stands for the raw grid; each other s is a section grid. Return commits the
        // open editor and closes it.
        for (int s = -1; s < edid_section_count; ++s)
            if (TStringGrid *grid = s < 0 ? f_->EDIDGrid : edid_section_grid(s); grid->InplaceEditor())
                send_key(grid->InplaceEditor(), Qt::Key_Return, QStringLiteral("\r"));
        // The pending events are processed so the editors are closed before the page is switched.
        QCoreApplication::processEvents();
        f_->PageControl1->SetActivePage(f_->TabSheet1);
    }

    // A grid counts as selected only when its selection is exactly {0, 0, 20, 20}; any other
    // selection, including a partial one, does not count.
    Lines selected_section_grids() const
    {
        Lines names;
        for (int s = 0; s < edid_section_count; ++s)
            if (edid_section_grid(s)->Selection() == TGridRect{0, 0, 20, 20})
                names.push_back(edid_section_grid(s)->objectName().toStdString());
        return names;
    }
    bool raw_highlighted(int index) const
    {
        // The pixel read is inside the cell, one pixel in from its bottom-right corner. The index
        // maps to a column and row in the 16-wide grid; for example, index 72 is column 8, row 4.
        const QImage image = f_->EDIDGrid->viewport()->grab().toImage();
        const TRect r = f_->EDIDGrid->CellRect(index % 16, index / 16);
        return image.pixelColor(r.Right - 1, r.Bottom - 1) == clHighlight.qcolor();
    }

    TForm1 *f_ = &main_form();
    RecordingSeam seam_;
    LogWatch log_;
    std::array<uint8_t, edid_size> monitor_{};
};

TEST_F(EdidPageTest, ShowsTheBlockRawAndBySectionWithTextAsCharacters)
{
    // Each raw cell holds the hex text of one byte. Byte i is at column i % 16, row i / 16.
    for (int i = 0; i < edid_size; ++i)
        ASSERT_EQ(f_->EDIDGrid->Cell(i % 16, i / 16), bytes_to_hex_text(1, &edid_buffer[i])) << i;
    std::string name;
    // Columns 5 to 17 of the descriptor are joined with '|' so that empty cells and a newline
    // character stay visible in the expected text.
    for (int c = 5; c <= 17; ++c)
        name += f_->Timing3Grid->Cell(c, 0) + "|";
    EXPECT_EQ(name, "K|X|M| |F|2|4|-|S|\n| | |20|");
    EXPECT_EQ(f_->ProductIDGrid->Cell(0, 0) + f_->Timing2Grid->Cell(5, 0), "2F32");
    EXPECT_EQ(f_->ChecksumLabel->Caption(), "Check Sum = 0 (valid)");
    // Timing3Grid starts at byte 90, so its column 15 is byte 105. Zeroing that byte must empty
    // the cell.
    edid_buffer[105] = 0;
    decode_edid_sections();
    EXPECT_EQ(f_->Timing3Grid->Cell(15, 0), "");
}

TEST_F(EdidPageTest, LoadFromFileReadsDisplaysAndLogs)
{
    const std::string short_file = executable_folder() + "edid_short.dpe";
    const std::string missing = executable_folder() + "no_such_edid.dpe";
    // The file holds three lines ending in CR LF, LF and CR.
    std::ofstream(short_file, std::ios::binary) << "1\r\n2\n3\r";
    // The first answer cancels the dialog. The second answer names a file that does not exist; it
    // yields one error naming that file and leaves the lines, the block and the log unchanged.
    seam_.answers = {std::nullopt, missing};
    f_->EDIDReadFileButton->click();
    f_->EDIDReadFileButton->click(); // cannot be opened: nothing changes
    ASSERT_EQ(seam_.errors.size(), 1u);
    EXPECT_NE(seam_.errors[0].find(missing), std::string::npos);
    EXPECT_EQ(file_lines->Count(), 153);
    EXPECT_TRUE(std::equal(monitor_.begin(), monitor_.end(), edid_buffer));
    EXPECT_TRUE(log_.lines().empty());

    seam_.answers = {short_file};
    f_->EDIDReadFileButton->click();
    // The file is removed before the assertions, so a failed check does not leave it behind.
    std::remove(short_file.c_str());
    // Each of the three clicks opened a dialog, including the cancelled one.
    ASSERT_EQ(seam_.dialogs.size(), 3u);
    EXPECT_EQ(seam_.dialogs[2].initial_dir, executable_folder());
    EXPECT_EQ(f_->EDIDGrid->Cell(1, 0) + f_->HeaderGrid->Cell(2, 0) + f_->HeaderGrid->Cell(3, 0), "020300");
    // The file gives bytes 1, 2, 3 and zeros after them. Their sum, 6, is not zero, so the label
    // reads 0x06 (invalid).
    EXPECT_EQ(f_->ChecksumLabel->Caption(), "Check Sum = 0x06 (invalid)");
    EXPECT_EQ(log_.lines(), Lines{"Reading EDID from file, ok"});
}

TEST_F(EdidPageTest, SaveToFileWritesTheBlockAndAFailedSaveKeepsTheOldFile)
{
    const std::string path = executable_folder() + "edid_saved.dpe";
    // The first click is cancelled, the second saves to path, and the third save runs under the
    // size limit.
    seam_.answers = {std::nullopt, path, path};
    f_->EDIDWriteFileButton->click();
    f_->EDIDWriteFileButton->click();
    ASSERT_EQ(seam_.dialogs.size(), 2u);
    EXPECT_EQ(seam_.dialogs[1].initial_dir, executable_folder());
    EXPECT_EQ(lines_of(path), lines_of(golden_file)); // the writer's golden file of the monitor
    // The block is changed first, so a partial write would show up as a difference from the golden
    // file.
    edid_buffer[0] = 0x42;
    {
        // 100 bytes is less than the saved file. The limit is lifted when the braces close.
        const FileSizeLimit limit(100);
        f_->EDIDWriteFileButton->click();
    }
    ASSERT_EQ(seam_.errors.size(), 1u);
    EXPECT_NE(seam_.errors[0].find("File too large"), std::string::npos) << seam_.errors[0]; // the system's reason
    EXPECT_EQ(lines_of(path), lines_of(golden_file));
    // Only the successful save logs a line; the cancelled save and the failed save add nothing.
    EXPECT_EQ(log_.lines(), Lines{"Writing EDID to file, ok"});
    std::remove(path.c_str());
}

TEST_F(EdidPageTest, PointerOverTheRawGridSelectsTheSectionGridOfItsByte)
{
    // For index -1, the integer division gives row 0 and the column is -1, so the pointer is on no
    // cell. The expected grid for that point is HeaderGrid.
    const std::pair<int, const char *> path[] = {
        {53, "STimingGrid"}, {54, "Timing1Grid"}, {126, "ExtensionGrid"}, {127, "ChecksumGrid"}, {-1, "HeaderGrid"}};
    for (const auto &[index, grid] : path) {
        mouse(f_->EDIDGrid, QEvent::MouseMove, index < 0 ? -1 : index % 16, index / 16);
        EXPECT_EQ(selected_section_grids(), Lines{grid}) << index;
    }
    // Moves within one section's bytes leave the section grids as they are.
    mouse(f_->EDIDGrid, QEvent::MouseMove, 6, 3);
    f_->Timing1Grid->SetSelection({2, 0, 3, 0});
    mouse(f_->EDIDGrid, QEvent::MouseMove, 7, 4);
    EXPECT_EQ(f_->Timing1Grid->Selection(), (TGridRect{2, 0, 3, 0}));
    leave(f_->EDIDGrid);
    EXPECT_TRUE(selected_section_grids().empty());
}

TEST_F(EdidPageTest, SectionGridUnderThePointerHighlightsItsBytes)
{
    // Columns 2 to 3 of row 0 are bytes 2 and 3.
    f_->EDIDGrid->SetSelection({2, 0, 3, 0});
    EXPECT_TRUE(raw_highlighted(3));
    // Every cell is painted again when the range changes.
    int drawn = 0;
    const TDrawCellEvent draw = f_->EDIDGrid->OnDrawCell;
    // The draw handler is wrapped to count calls. The events processed first flush the paints that
    // are already pending, and the counter is reset only after that.
    f_->EDIDGrid->OnDrawCell = [&](auto &&...args) { ++drawn, draw(args...); };
    QCoreApplication::processEvents();
    drawn = 0;
    enter(f_->Timing2Grid);
    QCoreApplication::processEvents();
    // The handler is restored before the checks, so a failing check does not leave the wrapper in
    // place.
    f_->EDIDGrid->OnDrawCell = draw;
    EXPECT_GE(drawn, edid_size);
    // Bytes 71 and 90 sit just outside Timing2Grid's range of 72 to 89. Byte 3 shows that entering
    // the section grid replaced the earlier selection highlight.
    for (int index : {3, 71, 72, 89, 90, 125, 126})
        EXPECT_EQ(raw_highlighted(index), index >= 72 && index <= 89) << index;
    enter(f_->ExtensionGrid);
    EXPECT_TRUE(raw_highlighted(126));
    leave(f_->ExtensionGrid);
    EXPECT_FALSE(raw_highlighted(126));
}

// One edit per row (keys typed into a grid's cell at byte index) and what it refreshes:
// before the edit the checksum label and a ColorGrid cell hold stale texts, so that what
// is not redrawn shows.
struct EditCase {
    const char *name;
    // For a section grid, col counts within that section's single row.
    int section, col; // section -1: EDIDGrid
    std::string keys;
    int index;
    uint8_t value;
    std::string edited_cell;
    // If highlighted is set, the pointer moves over section grids before the keys are typed. If
    // click_first is set, the cell is clicked before typing.
    bool highlighted = false, click_first = false;
};

class EdidEditTest : public EdidPageTest, public testing::WithParamInterface<EditCase> {};

TEST_P(EdidEditTest, StoresTheByteAndRefreshesItsTable)
{
    const EditCase &c = GetParam();
    TStringGrid *grid = c.section < 0 ? f_->EDIDGrid : edid_section_grid(c.section);
    // The raw grid has 16 bytes per row. Each section grid has a single row.
    const int row = c.section < 0 ? c.index / 16 : 0;
    if (c.click_first)
        click(grid, c.col, row);
    // setCurrentCell takes the row first, while Cell takes the column first.
    grid->setCurrentCell(row, c.col);
    if (c.highlighted) { // the pointer then passes from one section grid onto another
        enter(f_->HeaderGrid);
        leave(f_->HeaderGrid);
        enter(f_->ProductIDGrid);
    }
    // Stale texts are set here, so only a refresh done by the edit replaces them.
    f_->ChecksumLabel->SetCaption("stale");
    f_->ColorGrid->SetCell(0, 0, "??");
    type_into_grid(grid, c.keys);

    // While a section grid is under the pointer, an edit in the raw grid is not stored. The byte
    // keeps its value from monitor_, the checksum label stays stale, and the raw cell keeps the
    // typed text.
    const bool stored = !c.highlighted;
    EXPECT_EQ(edid_buffer[c.index], stored ? c.value : monitor_[static_cast<size_t>(c.index)]);
    EXPECT_EQ(grid->Cell(c.col, row), c.edited_cell);
    EXPECT_EQ(f_->ChecksumLabel->Caption() != "stale", stored);
    // ColorGrid is refreshed only by edits made in the raw grid.
    EXPECT_EQ(f_->ColorGrid->Cell(0, 0) != "??", stored && c.section < 0);
    EXPECT_EQ(f_->EDIDGrid->Cell(c.index % 16, c.index / 16), stored ? bytes_to_hex_text(1, &c.value) : c.edited_cell);
}

INSTANTIATE_TEST_SUITE_P(
    Edid, EdidEditTest,
    testing::Values(EditCase{"raw", -1, 3, "ab", 19, 0xAB, "AB"},
                    EditCase{"raw_while_highlighted", -1, 3, "ab", 19, 0xAB, "AB", true},
                    EditCase{"header_filter", 0, 2, "g -\b7", 2, 0x07, "7"},
                    EditCase{"timing_hex_cell", 7, 0, "123", 54, 0x12, "123"},
                    EditCase{"text_cell", 9, 5, "Ab", 95, 0x41, "A", false, true},
                    EditCase{"text_cell_emptied", 9, 6, "Q\b", 96, 0x20, "", false, true},
                    EditCase{"text_cell_any_key", 9, 7, "\xE9", 97, 0xE9, "\xE9", false, true},
                    EditCase{"range_limits_hex", 8, 5, "Gc", 77, 0x0C, "C", false, true},
                    EditCase{"checksum_byte", 12, 0, "0", 127, 0x00, "0"}),
    [](const testing::TestParamInfo<EditCase> &info) { return std::string(info.param.name); });

TEST_F(EdidPageTest, DescriptorBecomingTextSwitchesItsDisplayWhenThePointerLeaves)
{
    // Bytes 54 to 58 are zeroed and bytes 60 to 71 are set to 'z', leaving byte 59 for the typed
    // character.
    std::fill(edid_buffer + 54, edid_buffer + 59, uint8_t{0});
    std::fill(edid_buffer + 60, edid_buffer + 72, uint8_t{'z'});
    decode_edid_sections();
    // Column 3 is byte 57. Typing FC there while the pointer stays over the grid leaves the grid
    // in its hex layout, so cell 6 still shows 7A, the hex for 'z'.
    click(f_->Timing1Grid, 3, 0);
    type_into_grid(f_->Timing1Grid, "FC");
    click(f_->Timing1Grid, 5, 0);
    type_into_grid(f_->Timing1Grid, "Q");
    EXPECT_EQ(edid_buffer[59], 'Q');
    EXPECT_EQ(f_->Timing1Grid->Cell(6, 0), "7A");
    send_key(f_->Timing1Grid->InplaceEditor(), Qt::Key_Return, QStringLiteral("\r"));
    QCoreApplication::processEvents();
    // Only once the pointer leaves does cell 6 show the character 'z'. Cell 17 still shows hex, as
    // the last text cell does in the golden block.
    leave(f_->Timing1Grid);
    EXPECT_EQ(f_->Timing1Grid->Cell(6, 0) + f_->Timing1Grid->Cell(17, 0), "z7A");
}

TEST_F(EdidPageTest, PastedTextThatIsNotHexStoresNothing)
{
    f_->ColorGrid->setCurrentCell(0, 4);
    // Column 4 of ColorGrid is byte 29. Typing "1" stores 0x01 there.
    type_into_grid(f_->ColorGrid, "1");
    f_->ChecksumLabel->SetCaption("stale");
    f_->ColorGrid->InplaceEditor()->selectAll();
    // The inserted text does not pass through the key filter, so the non-hex digit reaches the
    // parse. That gives one error, the byte keeps 0x01, and the label stays stale because nothing
    // is refreshed.
    f_->ColorGrid->InplaceEditor()->insert(QStringLiteral("G1"));
    EXPECT_EQ(seam_.errors, Lines{"'0xG1' is not a valid integer value"});
    EXPECT_EQ(edid_buffer[29], 0x01);
    EXPECT_EQ(f_->ChecksumLabel->Caption(), "stale");
}

} // namespace
