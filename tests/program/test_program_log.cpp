/*
 * Checks how log_printf turns messages into lines of the program log pane, what the pane shows,
 * and how the verbosity radio group behaves. Text that does not end in a newline is held in
 * log_line and goes in front of the next message; a line is added when a message ends in a
 * newline, and held text that would reach 254 characters with the next message becomes a line of
 * its own first. Each fixture test reads only the lines added after SetUp noted the pane's line
 * count, so lines left by earlier tests do not matter.
 */
#include "UtilitiesLog.h"
#include "program_fixture.h"
#include "toolkit/Fonts.h"

#include <QFontInfo>
#include <QScrollBar>
#include <QTextBlock>
#include <cinttypes>
#include <gtest/gtest.h>

namespace {

class ProgramLogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Clearing log_line drops text an earlier test left held, which would otherwise begin this
        // test's first line.
        main_form();
        log_line[0] = '\0';
        first_ = Form1->ProgramLog->LineCount();
    }

    // Lines added since the test began.
    std::vector<std::string> added() const
    {
        std::vector<std::string> lines;
        for (int i = first_; i < Form1->ProgramLog->LineCount(); ++i)
            lines.push_back(Form1->ProgramLog->Line(i));
        return lines;
    }

    int first_ = 0;
};

using Lines = std::vector<std::string>;

// The distance in pixels between the tops of the pane's last two lines, as drawn.
int last_line_pitch(const TRichEdit &pane)
{
    // Needs at least two lines in the pane; the tops come from the cursor rectangles at the start
    // of each block, so the result is the drawn line pitch.
    const QTextBlock last = pane.document()->lastBlock();
    return pane.cursorRect(QTextCursor(last)).top() - pane.cursorRect(QTextCursor(last.previous())).top();
}

TEST_F(ProgramLogTest, HeldTextBeginsTheNextLine)
{
    // With no trailing newline nothing is added yet; the text waits in log_line until a message
    // that ends the line.
    log_printf("abc");
    EXPECT_EQ(added(), Lines{});
    EXPECT_STREQ(log_line, "abc");
    log_printf("def\n");
    EXPECT_EQ(added(), Lines{"abcdef"});
    EXPECT_STREQ(log_line, "");
}

TEST_F(ProgramLogTest, NewlineAloneAddsTheHeldTextOrAnEmptyLine)
{
    // A lone newline with nothing held still adds a line, an empty one.
    log_printf("\n");
    log_printf("held");
    log_printf("\n");
    EXPECT_EQ(added(), (Lines{"", "held"}));
}

TEST_F(ProgramLogTest, MessageOf253CharactersIsOneLine)
{
    // 252 characters plus the newline make 253, one below the limit, so the message is a single
    // line.
    const std::string text(252, 'x');
    log_printf("%s\n", text.c_str());
    EXPECT_EQ(added(), Lines{text});
}

TEST_F(ProgramLogTest, HeldTextGoesFirstWhenBothTogetherReach254)
{
    // 200 held plus 59 characters and the newline make 260, at least 254, so the held text is
    // added alone and the message follows.
    const std::string held(200, 'h');
    const std::string message(59, 'm');
    log_printf("%s", held.c_str());
    log_printf("%s\n", message.c_str());
    EXPECT_EQ(added(), (Lines{held, message}));

    log_printf("%s", held.c_str());
    // 200 held plus 60 is again past the limit: the held text becomes a line and the 60
    // characters, which lack a newline, are now the held text.
    log_printf("%s", std::string(60, 'n').c_str());
    EXPECT_EQ(added(), (Lines{held, message, held}));
    EXPECT_EQ(std::string(log_line), std::string(60, 'n'));
}

TEST_F(ProgramLogTest, HeldTextJustBelowTheLimitStaysOnTheLine)
{
    const std::string held(200, 'h');
    log_printf("%s", held.c_str());
    // 200 held plus 52 and the newline make 253, under the limit, so both share one line.
    log_printf("%s\n", std::string(52, 'm').c_str());
    EXPECT_EQ(added(), Lines{held + std::string(52, 'm')});
}

TEST_F(ProgramLogTest, MessageOf254CharactersWithNothingHeldAddsAnEmptyLineFirst)
{
    const std::string text(253, 'y');
    // 253 characters plus the newline reach 254 even with nothing held, and the pane gets an empty
    // line first.
    log_printf("%s\n", text.c_str());
    EXPECT_EQ(added(), (Lines{"", text}));
    // The same holds without a newline: the empty line is added and all 254 characters stay held.
    log_printf("%s", std::string(254, 'z').c_str());
    EXPECT_EQ(added(), (Lines{"", text, ""}));
    EXPECT_EQ(std::string(log_line), std::string(254, 'z'));
}

TEST_F(ProgramLogTest, LongMessageIsCutTo255Characters)
{
    log_printf("%s\n", std::string(400, 'q').c_str());
    log_printf("\n");
    // The cut message lost its newline and is held; with the next message the two
    // would pass the limit, so it becomes a line of its own before the empty line.
    EXPECT_EQ(added(), (Lines{"", std::string(255, 'q'), ""}));
}

TEST_F(ProgramLogTest, OnlyTheLastCharacterEndsALine)
{
    // Newlines inside a message stay in the line text; only a newline as its final character ends
    // the line.
    log_printf("a\nb\n");
    // A trailing carriage return does not end a line; it stays held and then appears in the line.
    log_printf("c\r");
    log_printf("\n");
    EXPECT_EQ(added(), (Lines{"a\nb", "c\r"}));
}

TEST_F(ProgramLogTest, FormatsValuesIncluding64BitTimeStamps)
{
    const int64_t stamp = 123456789012345LL;
    // The 64-bit value passed with PRId64 and with the ll and L length modifiers must all format
    // correctly.
    log_printf("qor_set_state(QOR_STATE_RUN) = 0x%08X\n", 0x80000001u);
    log_printf("start %" PRId64 " %lld\n", stamp, static_cast<long long>(-stamp));
    log_printf("end %Ld\n", static_cast<long long>(stamp));
    EXPECT_EQ(added(), (Lines{"qor_set_state(QOR_STATE_RUN) = 0x80000001", "start 123456789012345 -123456789012345",
                              "end 123456789012345"}));
}

TEST_F(ProgramLogTest, PaneKeepsItsNewestLineInView)
{
    // A 100-pixel-high pane cannot show 50 lines, so the scroll bar's maximum must be above zero
    // for the check on its value to mean anything.
    Form1->ProgramLog->resize(300, 100);
    for (int i = 0; i < 50; ++i)
        log_printf("line %d\n", i);
    QScrollBar *bar = Form1->ProgramLog->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
}

// Lines advance by the font's win ascent plus descent, as in the design: for Tahoma at 11
// pixels (2049 + 423) * 11 / 2048 = 13.3 pixels, where Qt's own line spacing gives 11 and
// descenders touch the capitals below; at 22 pixels 26.6.
TEST_F(ProgramLogTest, LinesAdvanceByTheFontsWinAscentPlusDescent)
{
    // Without Tahoma the pitch checks below would measure another font, so the test stops here.
    ASSERT_EQ(QFontInfo(Form1->ProgramLog->font()).family().toStdString(), "Tahoma") << "is fonts-wine installed?";
    log_printf("Reading gyp\nWrote EDID\n");
    EXPECT_EQ(last_line_pitch(*Form1->ProgramLog), 13);

    // A separate pane with a 22-pixel font shows the pitch scales with the size: 26.6 is drawn as
    // 27, as 13.3 is drawn as 13.
    TRichEdit pane;
    pane.setFont(sans_font(22, true));
    pane.AddLine("Reading gyp");
    pane.AddLine("Wrote EDID");
    EXPECT_EQ(last_line_pitch(pane), 27);
}

TEST(VerbosityTest, RadioGroupSetsVerbosityWithoutALogLine)
{
    TForm1 &form = main_form();
    const int lines = form.ProgramLog->LineCount();
    // Item 1 gives verbosity 2 and item 0 gives verbosity 1.
    form.VerboseRadioGroup->SetItemIndex(1);
    EXPECT_EQ(verbosity, 2);
    form.VerboseRadioGroup->SetItemIndex(0);
    EXPECT_EQ(verbosity, 1);
    // With no item selected a click keeps the verbosity it had, whether 1 or 2, as the following
    // steps check both ways.
    form.VerboseRadioGroup->SetItemIndex(-1);
    form.VerboseRadioGroupClick(form.VerboseRadioGroup);
    EXPECT_EQ(verbosity, 1);
    form.VerboseRadioGroup->SetItemIndex(1);
    EXPECT_EQ(verbosity, 2);
    form.VerboseRadioGroup->SetItemIndex(-1);
    form.VerboseRadioGroupClick(form.VerboseRadioGroup);
    EXPECT_EQ(verbosity, 2);
    form.VerboseRadioGroup->SetItemIndex(0);
    EXPECT_EQ(verbosity, 1);
    // None of the changes above may add a line to the log.
    EXPECT_EQ(form.ProgramLog->LineCount(), lines);
}

} // namespace
