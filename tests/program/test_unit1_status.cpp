/*
 * Checks how the main form's status helpers write StatusLabel1, StatusLabel2 and the global
 * last_status_name, and how the EDID grid filters typed keys. The form is shared through
 * main_form(), so SetUp writes known captions and a "stale" name before each test; any value a
 * test finds unchanged shows that the helper left it alone.
 */
#include "program_fixture.h"

#include <gtest/gtest.h>

namespace {

class Unit1StatusTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // main_form() hands back the same form to every test, so captions left by an earlier test
        // are overwritten here.
        form_ = &main_form();
        form_->StatusLabel1->SetCaption("one");
        form_->StatusLabel2->SetCaption("two");
        form_->DPCDStatusLabel2->SetCaption("dpcd");
        last_status_name = "stale";
    }
    TForm1 *form_ = nullptr;
};

TEST_F(Unit1StatusTest, ProgressTextsEmptyTheOtherLabel)
{
    form_->show_transferring();
    EXPECT_EQ(form_->StatusLabel2->Caption(), "transferring . .");
    EXPECT_EQ(form_->StatusLabel1->Caption(), "");
    form_->show_io_in_progress();
    EXPECT_EQ(form_->StatusLabel1->Caption(), "DP IO in progress . .");
    EXPECT_EQ(form_->StatusLabel2->Caption(), "");
}

TEST_F(Unit1StatusTest, SuccessNamesBothLabels)
{
    // Status 0 is success: it returns true, names both labels and last_status_name, and leaves
    // DPCDStatusLabel2 untouched.
    EXPECT_TRUE(form_->show_library_status(0));
    EXPECT_EQ(form_->StatusLabel1->Caption(), "status = QOR_SUCCESS");
    EXPECT_EQ(form_->StatusLabel2->Caption(), "status = QOR_SUCCESS");
    EXPECT_EQ(last_status_name, "QOR_SUCCESS");
    EXPECT_EQ(form_->DPCDStatusLabel2->Caption(), "dpcd");
}

TEST_F(Unit1StatusTest, NamedAndUnnamedFailures)
{
    EXPECT_FALSE(form_->show_library_status(0x80000001u));
    EXPECT_EQ(form_->StatusLabel1->Caption(), "status = QOR_CONNECT_ERROR");
    EXPECT_EQ(last_status_name, "QOR_CONNECT_ERROR");
    // 0x8FFFFFFF has a name, but 0x80000004 has none, so both labels show eight zero-padded hex
    // digits and last_status_name is cleared; 5 shows as 0x00000005.
    EXPECT_FALSE(form_->show_library_status(0x8FFFFFFFu));
    EXPECT_EQ(form_->StatusLabel2->Caption(), "status = QOR_UNIMPLEMENTED");
    EXPECT_FALSE(form_->show_library_status(0x80000004u));
    EXPECT_EQ(form_->StatusLabel1->Caption(), "unknown error 0x80000004");
    EXPECT_EQ(form_->StatusLabel2->Caption(), "unknown error 0x80000004");
    EXPECT_EQ(last_status_name, "");
    EXPECT_FALSE(form_->show_library_status(5));
    EXPECT_EQ(form_->StatusLabel1->Caption(), "unknown error 0x00000005");
}

TEST_F(Unit1StatusTest, ResultsStatusWritesOnlyStatusLabel2)
{
    // The results word 0xA0000000 counts as success and leaves StatusLabel2 as it was; failure
    // words write only StatusLabel2.
    EXPECT_TRUE(form_->show_results_status(0xA0000000u));
    EXPECT_EQ(form_->StatusLabel2->Caption(), "two");
    // A failed word without a phrased bit (busy or ack only, or nothing) still names a
    // failure, so the label never keeps an earlier success.
    for (uint32_t word : {0x40000000u, 0x00800000u, 0u}) {
        form_->StatusLabel2->SetCaption("status = QOR_SUCCESS");
        EXPECT_FALSE(form_->show_results_status(word));
        EXPECT_EQ(form_->StatusLabel2->Caption(), "status = unknown hardware error");
    }
    // Words with a known bit get their own phrase, while StatusLabel1 and last_status_name keep
    // their SetUp values.
    EXPECT_FALSE(form_->show_results_status(0x20010000u));
    EXPECT_EQ(form_->StatusLabel2->Caption(), "status = aux channel timed out");
    EXPECT_FALSE(form_->show_results_status(0x00020000u));
    EXPECT_EQ(form_->StatusLabel2->Caption(), "status = I2C defer");
    EXPECT_EQ(form_->StatusLabel1->Caption(), "one");
    EXPECT_EQ(last_status_name, "stale");
}

TEST(EDIDGridKeyPressTest, FiltersThroughTheHexRule)
{
    TForm1 &form = main_form();
    // Each pair gives the typed character and the key expected afterwards: hex digits pass through
    // with lower case made upper, and everything else, including backspace, return and a code
    // above 127, is set to 0.
    const std::vector<std::pair<char, char>> keys = {{'7', '7'}, {'a', 'A'}, {'f', 'F'}, {'C', 'C'}, {'G', 0},
                                                     {' ', 0},   {'-', 0},   {'\b', 0},  {'\r', 0},  {'\xE4', 0}};
    for (auto [typed, kept] : keys) {
        char key = typed;
        form.EDIDGridKeyPress(form.EDIDGrid, key);
        // The typed character is printed as its unsigned code so that control characters are
        // readable when a case fails.
        EXPECT_EQ(key, kept) << int(static_cast<unsigned char>(typed));
    }
}

} // namespace
