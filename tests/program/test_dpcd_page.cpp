// The DPCD page: the paged grid, its track bar and cell edits, and the data file buttons.
#include "Dpcd.h"
#include "program_fixture.h"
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
        if (!file_lines) // created by the show handler at start-up
            file_lines = new TStringList();
        init_dpcd_grid();
        form_->DPCDTrackBar->SetPosition(0);
        log_.start();
    }

    TForm1 *form_ = &main_form();
    RecordingSeam seam_;
    LogWatch log_;
};

TEST_F(DpcdPageTest, TrackBarPagesAndTypedCells)
{
    TStringGrid *grid = form_->DPCDGrid;
    dpcd_buffer[0x7FF] = 0xAB;
    form_->DPCDTrackBar->SetPosition(7);
    EXPECT_EQ(grid->Cell(0, 0) + grid->Cell(1, 0) + grid->Cell(16, 0), "0F");
    EXPECT_EQ(grid->Cell(0, 1) + grid->Cell(0, 16) + grid->Cell(16, 16) + grid->Cell(15, 16), "7007F0AB00");

    // Page 3, column 2, row 5 is 0x341: each keystroke stores the byte, and the cell keeps
    // the text as typed until the page is shown again.
    form_->DPCDTrackBar->SetPosition(3);
    grid->setFocus();
    grid->setCurrentCell(5, 2);
    type_into_grid(grid, "a");
    EXPECT_EQ(dpcd_buffer[0x341], 0x0A);
    send_key(grid->InplaceEditor(), Qt::Key_Return, QStringLiteral("\r"));
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->Cell(2, 5), "A");
    form_->DPCDTrackBar->SetPosition(0);
    form_->DPCDTrackBar->SetPosition(3);
    EXPECT_EQ(grid->Cell(2, 5), "0A");
}

TEST_F(DpcdPageTest, SaveAndLoadGiveTheSameBytesAndPageZero)
{
    const std::string path = executable_folder() + "dpcd_saved.dpd";
    const std::string missing = executable_folder() + "no_such_folder/none.dpd";
    for (size_t i = 0; i < dpcd_buffer_size; ++i)
        dpcd_buffer[i] = static_cast<uint8_t>(i % 7 == 0 ? 0 : i * 13);
    const std::vector<uint8_t> saved(dpcd_buffer, dpcd_buffer + dpcd_buffer_size);
    seam_.answers = {path, std::nullopt, missing, path, missing};
    form_->DPCDWriteFileButton->click();
    form_->DPCDWriteFileButton->click(); // cancelled
    form_->DPCDWriteFileButton->click(); // cannot be created
    init_dpcd_grid();
    form_->DPCDTrackBar->SetPosition(5);
    form_->DPCDReadFileButton->click();
    const Lines loaded = file_lines->Lines();
    form_->DPCDReadFileButton->click(); // cannot be opened: nothing changes
    EXPECT_EQ(file_lines->Lines(), loaded);
    EXPECT_EQ(std::vector<uint8_t>(dpcd_buffer, dpcd_buffer + dpcd_buffer_size), saved);
    EXPECT_EQ(form_->DPCDTrackBar->Position(), 0);
    EXPECT_EQ(form_->DPCDGrid->Cell(0, 16) + form_->DPCDGrid->Cell(2, 1), "0F00D");
    ASSERT_EQ(seam_.dialogs.size(), 5u);
    EXPECT_EQ(seam_.dialogs[0].initial_dir + seam_.dialogs[3].initial_dir, executable_folder() + executable_folder());
    ASSERT_EQ(seam_.errors.size(), 2u);
    for (const std::string &error : seam_.errors)
        EXPECT_NE(error.find(missing), std::string::npos) << error;
    EXPECT_EQ(log_.lines(), (Lines{"Writing DPCD to file, ok", "Reading DPCD from file, ok"}));
    std::remove(path.c_str());
}

} // namespace
