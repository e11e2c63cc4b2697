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
        form_ = &main_form();
        if (!file_lines) // created by the show handler at start-up
            file_lines = new TStringList();
        init_dpcd_grid();
        form_->DPCDTrackBar->SetPosition(0);
        log_.start();
    }
    void TearDown() override { std::remove(path_.c_str()); }

    TForm1 *form_ = nullptr;
    RecordingSeam seam_;
    LogWatch log_;
    // One file per test: ctest runs the tests in parallel processes.
    const std::string path_ =
        executable_folder() + testing::UnitTest::GetInstance()->current_test_info()->name() + ".dpd";
};

TEST_F(DpcdPageTest, TrackBarPagesAndTypedCells)
{
    TStringGrid *grid = form_->DPCDGrid;
    dpcd_buffer[0x7FF] = 0xAB;
    form_->DPCDTrackBar->SetPosition(7);
    EXPECT_EQ(grid->Cell(0, 0) + grid->Cell(1, 0) + grid->Cell(16, 0), "0F");
    EXPECT_EQ(grid->Cell(0, 1) + grid->Cell(0, 16) + grid->Cell(16, 16) + grid->Cell(15, 16), "7007F0AB00");

    // Page 3, column 2, row 5 is 0x341; the cell keeps the text as typed until shown again.
    form_->DPCDTrackBar->SetPosition(3);
    grid->setFocus();
    grid->setCurrentCell(5, 2);
    send_key(grid, Qt::Key_5, QStringLiteral("5"));
    EXPECT_EQ(dpcd_buffer[0x341], 0x05);
    send_key(grid->InplaceEditor(), Qt::Key_A, QStringLiteral("a"));
    send_key(grid->InplaceEditor(), Qt::Key_Return, QStringLiteral("\r"));
    QCoreApplication::processEvents();
    EXPECT_EQ(dpcd_buffer[0x341], 0x5A);
    grid->OnSetEditText(grid, 3, 5, "7");
    EXPECT_EQ(grid->Cell(2, 5) + grid->Cell(3, 5), "5A00");
    form_->DPCDTrackBar->SetPosition(0);
    form_->DPCDTrackBar->SetPosition(3);
    EXPECT_EQ(grid->Cell(3, 5), "07");
}

TEST_F(DpcdPageTest, SaveAndLoadGiveTheSameBytesAndPageZero)
{
    for (size_t i = 0; i < dpcd_buffer_size; ++i)
        dpcd_buffer[i] = static_cast<uint8_t>(i % 7 == 0 ? 0 : i * 13);
    const std::vector<uint8_t> saved(dpcd_buffer, dpcd_buffer + dpcd_buffer_size);
    seam_.answers = {path_, std::nullopt, path_};
    form_->DPCDWriteFileButton->click();
    form_->DPCDWriteFileButton->click(); // cancelled
    init_dpcd_grid();
    form_->DPCDTrackBar->SetPosition(5);
    form_->DPCDReadFileButton->click();
    ASSERT_EQ(seam_.dialogs.size(), 3u);
    EXPECT_EQ(seam_.dialogs[0].initial_dir + seam_.dialogs[2].initial_dir, executable_folder() + executable_folder());
    EXPECT_EQ(std::vector<uint8_t>(dpcd_buffer, dpcd_buffer + dpcd_buffer_size), saved);
    EXPECT_EQ(form_->DPCDTrackBar->Position(), 0);
    EXPECT_EQ(form_->DPCDGrid->Cell(0, 16) + form_->DPCDGrid->Cell(2, 1), "0F00D");
    EXPECT_EQ(log_.lines(), (Lines{"Writing DPCD to file, ok", "Reading DPCD from file, ok"}));

    // A bad number: the message box, the bytes before it, and the load still logged.
    std::ofstream(path_, std::ios::binary) << "1 1\r\n2 oops 3\r\n4 4\r\n";
    seam_.answers = {path_};
    form_->DPCDReadFileButton->click();
    EXPECT_EQ(seam_.messages, Lines{"Error encountered in DPCD input file"});
    EXPECT_EQ(dpcd_buffer[1] + dpcd_buffer[4] + dpcd_buffer[5], 1);
    EXPECT_EQ(log_.lines().back(), "Reading DPCD from file, ok");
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
