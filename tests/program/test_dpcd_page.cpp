// The DPCD page: the paged grid, its track bar and cell edits, and the data file buttons.
#include "Dpcd.h"
#include "program_fixture.h"
#include "toolkit/Handlers.h"
#include "toolkit/Platform.h"

#include <QCoreApplication>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

class DpcdPageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        form_ = &main_form();
        // The show handler creates the line list at start-up.
        if (!file_lines)
            file_lines = new TStringList();
        init_dpcd_grid();
        form_->DPCDTrackBar->SetPosition(0);
        show_dpcd_page(0);
        log_.start();
        path_ = executable_folder() + "dpcd_page_test.dpd";
    }
    void TearDown() override { std::remove(path_.c_str()); }

    // Types keys into the cell at (col, row) as the user would, then closes the editor.
    void type_in_cell(int col, int row, const std::string &keys)
    {
        TStringGrid *grid = form_->DPCDGrid;
        grid->setFocus();
        grid->setCurrentCell(row, col);
        for (char c : keys) {
            QWidget *target = grid->InplaceEditor() ? static_cast<QWidget *>(grid->InplaceEditor()) : grid;
            send_key(target, key_code_of(c), QString(QChar(static_cast<uchar>(c))));
        }
    }

    TForm1 *form_ = nullptr;
    RecordingSeam seam_;
    LogWatch log_;
    std::string path_;
};

TEST_F(DpcdPageTest, TrackBarShowsPagesWithHeadingsAndBytes)
{
    TStringGrid *grid = form_->DPCDGrid;
    dpcd_buffer[0x7FF] = 0xAB;
    dpcd_buffer[0x300] = 0x05;
    form_->DPCDTrackBar->SetPosition(7);
    EXPECT_EQ(grid->Cell(0, 0), "");
    EXPECT_EQ(grid->Cell(1, 0), "0");
    EXPECT_EQ(grid->Cell(16, 0), "F");
    EXPECT_EQ(grid->Cell(0, 1), "700");
    EXPECT_EQ(grid->Cell(0, 16), "7F0");
    EXPECT_EQ(grid->Cell(16, 16), "AB");
    EXPECT_EQ(grid->Cell(15, 16), "00");
    form_->DPCDTrackBar->SetPosition(3);
    EXPECT_EQ(grid->Cell(0, 1), "300");
    EXPECT_EQ(grid->Cell(1, 1), "05");
    // Clearing the buffer leaves the cells until the page is shown again.
    init_dpcd_grid();
    EXPECT_EQ(grid->Cell(1, 1), "05");
    show_dpcd_page(3);
    EXPECT_EQ(grid->Cell(1, 1), "00");
}

TEST_F(DpcdPageTest, TypedCellStoresItsByteAtTheTrackBarsPage)
{
    form_->DPCDTrackBar->SetPosition(3);
    type_in_cell(2, 5, "5");
    EXPECT_EQ(dpcd_buffer[0x341], 0x05);
    type_in_cell(2, 5, "a");
    EXPECT_EQ(dpcd_buffer[0x341], 0x5A);
    // The cell shows the text as typed; the page shown again shows two digits.
    EXPECT_EQ(form_->DPCDGrid->Cell(2, 5), "5A");
    send_key(form_->DPCDGrid->InplaceEditor(), Qt::Key_Return, QStringLiteral("\r"));
    QCoreApplication::processEvents();
    type_in_cell(3, 5, "7");
    send_key(form_->DPCDGrid->InplaceEditor(), Qt::Key_Return, QStringLiteral("\r"));
    QCoreApplication::processEvents();
    EXPECT_EQ(form_->DPCDGrid->Cell(3, 5), "7");
    form_->DPCDTrackBar->SetPosition(0);
    form_->DPCDTrackBar->SetPosition(3);
    EXPECT_EQ(form_->DPCDGrid->Cell(3, 5), "07");
    EXPECT_EQ(dpcd_buffer[0x342], 0x07);
    EXPECT_TRUE(seam_.errors.empty());
}

TEST_F(DpcdPageTest, PastedTextThatIsNotHexStoresNothing)
{
    dpcd_buffer[0x011] = 0x66;
    form_->DPCDGrid->OnSetEditText(form_->DPCDGrid, 2, 2, "");
    EXPECT_EQ(dpcd_buffer[0x011], 0);
    fire(form_->DPCDGrid->OnSetEditText, form_->DPCDGrid, 2, 2, std::string("G1"));
    EXPECT_EQ(seam_.errors, Lines{"'0xG1' is not a valid integer value"});
    EXPECT_EQ(dpcd_buffer[0x011], 0);
}

TEST_F(DpcdPageTest, SaveThenLoadGivesTheSameBytesAndPageZero)
{
    for (size_t i = 0; i < dpcd_buffer_size; ++i)
        dpcd_buffer[i] = static_cast<uint8_t>(i % 7 == 0 ? 0 : i * 13);
    const std::vector<uint8_t> saved(dpcd_buffer, dpcd_buffer + dpcd_buffer_size);
    seam_.answers = {path_, std::nullopt, path_};
    form_->DPCDWriteFileButton->click();
    form_->DPCDWriteFileButton->click(); // cancelled: nothing happens
    ASSERT_EQ(seam_.dialogs.size(), 2u);
    EXPECT_TRUE(seam_.dialogs[0].save);
    EXPECT_EQ(seam_.dialogs[0].initial_dir, executable_folder());
    EXPECT_EQ(seam_.dialogs[0].default_ext, ".dpd");

    init_dpcd_grid();
    form_->DPCDTrackBar->SetPosition(5);
    form_->DPCDReadFileButton->click();
    EXPECT_FALSE(seam_.dialogs[2].save);
    EXPECT_EQ(seam_.dialogs[2].initial_dir, executable_folder());
    EXPECT_EQ(std::vector<uint8_t>(dpcd_buffer, dpcd_buffer + dpcd_buffer_size), saved);
    EXPECT_EQ(form_->DPCDTrackBar->Position(), 0);
    EXPECT_EQ(form_->DPCDGrid->Cell(0, 16), "0F0");
    EXPECT_EQ(form_->DPCDGrid->Cell(2, 1), "0D");
    EXPECT_EQ(log_.lines(), (Lines{"Writing DPCD to file, ok", "Reading DPCD from file, ok"}));
    EXPECT_TRUE(seam_.messages.empty());
}

TEST_F(DpcdPageTest, BadNumberShowsTheMessageAndStillLogsTheLoad)
{
    std::ofstream(path_, std::ios::binary) << "1 1\r\n2 oops 3\r\n4 4\r\n";
    dpcd_buffer[9] = 9;
    seam_.answers = {path_};
    form_->DPCDReadFileButton->click();
    EXPECT_EQ(seam_.messages, Lines{"Error encountered in DPCD input file"});
    EXPECT_EQ(dpcd_buffer[1], 1);
    EXPECT_EQ(dpcd_buffer[4], 0);
    EXPECT_EQ(dpcd_buffer[9], 0);
    EXPECT_EQ(log_.lines(), Lines{"Reading DPCD from file, ok"});
}

TEST_F(DpcdPageTest, FilesThatCannotBeOpenedChangeNothingAndLogNothing)
{
    const std::string missing = executable_folder() + "no_such_folder/none.dpd";
    file_lines->Clear();
    file_lines->Add("kept");
    dpcd_buffer[3] = 3;
    seam_.answers = {missing, missing};
    form_->DPCDReadFileButton->click();
    EXPECT_EQ(file_lines->Lines(), Lines{"kept"});
    form_->DPCDWriteFileButton->click();
    ASSERT_EQ(seam_.errors.size(), 2u);
    EXPECT_NE(seam_.errors[0].find(missing), std::string::npos) << seam_.errors[0];
    EXPECT_NE(seam_.errors[1].find(missing), std::string::npos) << seam_.errors[1];
    EXPECT_EQ(dpcd_buffer[3], 3);
    EXPECT_TRUE(log_.lines().empty());
}

} // namespace
