/*
 * Tests the toolkit's wrappers around Qt widgets by driving each one through its code setters and
 * through simulated user input, and checking when its OnClick, OnChange or OnShow handler fires. A
 * RecordingSeam on the stack collects the error and message boxes that would otherwise be shown,
 * so the text of handler exceptions can be asserted. Across the controls, code setters raise their
 * event only when the value really changes, Restore calls never raise one, and the list box
 * reports only user-driven moves. The colour tests tie the fixed colours to RGB values and the
 * system colours to the application palette.
 */
#include "program_fixture.h"
#include "toolkit/Button.h"
#include "toolkit/CheckBox.h"
#include "toolkit/ComboBox.h"
#include "toolkit/Form.h"
#include "toolkit/Handlers.h"
#include "toolkit/ListBox.h"
#include "toolkit/Panel.h"
#include "toolkit/RadioGroup.h"
#include "toolkit/TrackBar.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScreen>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(ErrorBox, HandlerExceptionShowsItsMessage)
{
    // The seam is built before the click so that the error box raised when the handler throws
    // lands in seam.errors, and the exception does not escape click().
    RecordingSeam seam;
    TButton button(nullptr, "Go");
    // The runtime_error's what() text becomes the error box text word for word, quotes included.
    button.OnClick = [](TObject *) { throw std::runtime_error("'0xG1' is not a valid integer value"); };
    button.click();
    ASSERT_EQ(seam.errors.size(), 1u);
    EXPECT_EQ(seam.errors[0], "'0xG1' is not a valid integer value");
}

TEST(ErrorBox, NonStandardExceptionShowsAnEmptyMessage)
{
    RecordingSeam seam;
    // A thrown int carries no what(), yet it still yields one error with empty text; the second,
    // non-throwing call adds nothing, so the count stays 1.
    run_handler([] { throw 42; });
    run_handler([] {});
    ASSERT_EQ(seam.errors.size(), 1u);
    EXPECT_EQ(seam.errors[0], "");
}

TEST(ErrorBox, MessageBoxGoesThroughTheSeam)
{
    RecordingSeam seam;
    // Plain message boxes are recorded in messages, separately from errors, which must stay empty.
    show_message_box("Error encountered in EDID input file");
    EXPECT_EQ(seam.messages, std::vector<std::string>{"Error encountered in EDID input file"});
    EXPECT_TRUE(seam.errors.empty());
}

TEST(RadioGroupControl, ItemIndexFromCodeRaisesClickOnlyOnChange)
{
    TRadioGroup group(nullptr, "Mode", {"Offline", "Snoop", "Sink"});
    std::vector<int> clicks;
    group.OnClick = [&](TObject *sender) {
        EXPECT_EQ(sender, &group);
        clicks.push_back(group.ItemIndex());
    };
    // Trace of the expected clicks: 2 changes from no selection and clicks; 2 again is silent; 0
    // clicks; -1 unchecks every button without a click; 7 is out of range, so the index stays -1
    // with no click, leaving {2, 0}.
    group.SetItemIndex(2);
    group.SetItemIndex(2);
    group.SetItemIndex(0);
    group.SetItemIndex(-1);
    EXPECT_EQ(group.ItemIndex(), -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(group.Button(i)->isChecked());
    group.SetItemIndex(7);
    EXPECT_EQ(group.ItemIndex(), -1);
    EXPECT_EQ(clicks, (std::vector<int>{2, 0}));
}

TEST(RadioGroupControl, UserClickRaisesClickOnceAndRestoreIsSilent)
{
    TRadioGroup group(nullptr, "State", {"Halt", "Run"});
    group.SetItemIndex(0);
    int clicks = 0;
    group.OnClick = [&](TObject *) { ++clicks; };
    // Clicking the unchecked button fires once; clicking the already checked button fires nothing;
    // RestoreItemIndex moves the selection back without firing, so the next real click counts
    // again.
    group.Button(1)->click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(group.ItemIndex(), 1);
    group.Button(1)->click();
    EXPECT_EQ(clicks, 1);
    group.RestoreItemIndex(0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(group.ItemIndex(), 0);
    EXPECT_TRUE(group.Button(0)->isChecked());
    group.Button(1)->click();
    EXPECT_EQ(clicks, 2);
}

// A handler that refuses the user's choice (another instrument action is running) puts
// the group back on its former item from inside the click.
TEST(RadioGroupControl, HandlerCanRestoreTheFormerItem)
{
    TRadioGroup group(nullptr, "Mode", {"Offline", "Snoop", "Sink", "Source"});
    group.SetItemIndex(0);
    int clicks = 0;
    group.OnClick = [&](TObject *) {
        ++clicks;
        // Restoring from inside the handler must not re-enter it, so clicks stays 1 and button 2
        // ends up unchecked.
        group.RestoreItemIndex(0);
    };
    group.Button(2)->click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(group.ItemIndex(), 0);
    EXPECT_TRUE(group.Button(0)->isChecked());
    EXPECT_FALSE(group.Button(2)->isChecked());
    group.Button(3)->click();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(group.ItemIndex(), 0);
}

TEST(RadioGroupControl, CaptionColourFollowsTheSetting)
{
    TRadioGroup group(nullptr, "State", {"Halt", "Run"});
    // The default caption colour is clWindowText, and SetCaptionColour writes the WindowText role
    // of the group's own palette.
    EXPECT_EQ(group.CaptionColour(), clWindowText);
    group.SetCaptionColour(clBtnShadow);
    EXPECT_EQ(group.CaptionColour(), clBtnShadow);
    EXPECT_EQ(group.palette().color(QPalette::WindowText), clBtnShadow.qcolor());
}

TEST(CheckBoxControl, ChangeFromCodeRaisesClick)
{
    TCheckBox box(nullptr, "Auto Refresh");
    std::vector<bool> seen;
    box.OnClick = [&](TObject *) { seen.push_back(box.Checked()); };
    // The repeated true is not a change, so only true and false are recorded.
    box.SetChecked(true);
    box.SetChecked(true);
    box.SetChecked(false);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(TrackBarControl, PositionFromCodeRaisesChangeWhenItChanges)
{
    TTrackBar bar(nullptr, 0, 7);
    std::vector<int> positions;
    bar.OnChange = [&](TObject *) { positions.push_back(bar.Position()); };
    bar.SetPosition(3);
    bar.SetPosition(3);
    // 9 lies above the 0..7 range and is clamped to 7, which differs from 3, so the handler sees
    // 7.
    bar.SetPosition(9);
    EXPECT_EQ(positions, (std::vector<int>{3, 7}));
    EXPECT_TRUE(bar.invertedAppearance());
}

TEST(ComboBoxControl, ItemIndexFollowsTypedText)
{
    TComboBox combo(nullptr, {"0.25ms", "1.00ms IRQ", "10 ms unplug"});
    combo.SetItemIndex(1);
    EXPECT_EQ(combo.Text(), "1.00ms IRQ");
    QLineEdit *line = combo.lineEdit();
    ASSERT_NE(line, nullptr);
    // Typed text selects an item only on a full, case-sensitive match: the prefix "10 ms" and
    // "0.25MS" give -1 while keeping the typed Text, and typing never adds items, so the count
    // stays 3.
    line->setText("10 ms");
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(combo.Text(), "10 ms");
    line->setText("10 ms unplug");
    EXPECT_EQ(combo.ItemIndex(), 2);
    line->setText("0.25MS");
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(combo.Text(), "0.25MS");
    EXPECT_EQ(combo.ItemCount(), 3);
}

TEST(PanelControl, ClickBevelAndColour)
{
    TPanel panel(nullptr, "Off");
    panel.resize(80, 30);
    int clicks = 0;
    panel.OnClick = [&](TObject *) { ++clicks; };
    const QPointF inside(10, 10);
    // A press and release at the same inside point make one click; the two position arguments are
    // local and scene coordinates.
    QMouseEvent press(QEvent::MouseButtonPress, inside, inside, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&panel, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, inside, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&panel, &release);
    EXPECT_EQ(clicks, 1);
    panel.SetBevelOuter(TBevelCut::bvLowered);
    panel.SetColor(clGreen);
    panel.SetCaption("On");
    EXPECT_EQ(panel.BevelOuter(), TBevelCut::bvLowered);
    EXPECT_EQ(panel.Color(), clGreen);
    EXPECT_FALSE(panel.Color() == clNavy);
    // The rendered panel is sampled near its top edge, midway across, where the green set by
    // SetColor must show as RGB 0,128,0.
    const QImage image = panel.grab().toImage();
    EXPECT_EQ(image.pixelColor(40, 4), QColor(0, 128, 0));
}

TEST(ListBoxControl, UserChoiceRaisesClickButCodeDoesNot)
{
    TListBox list(nullptr);
    list.AddItem("0x00 Mode");
    list.AddItem("0x02 State");
    int clicks = 0;
    list.OnClick = [&](TObject *) { ++clicks; };
    list.SetItemIndex(0);
    EXPECT_EQ(clicks, 0);
    // Down from item 0 is a user move to item 1 and raises one click; a second Down at the last
    // item moves nothing and raises nothing.
    send_key(&list, Qt::Key_Down, QString());
    EXPECT_EQ(list.ItemIndex(), 1);
    EXPECT_EQ(clicks, 1);
    send_key(&list, Qt::Key_Down, QString());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(list.Item(1), "0x02 State");
}

TEST(FormControl, ShowRaisesTheShowEventAndCentresOnlyAtTheFirstShow)
{
    TForm form;
    form.SetCaption("Orvane");
    form.SetClientSize(300, 200);
    int shows = 0;
    form.OnShow = [&](TObject *sender) {
        EXPECT_EQ(sender, &form);
        ++shows;
    };
    // Only the first show raises OnShow, even after hide and show again.
    form.show();
    form.hide();
    form.show();
    EXPECT_EQ(shows, 1);
    // size() is the client size, with no frame added, and the minimum size is pinned to it; the
    // frame centre may differ from the screen centre by at most 2 pixels, counting both axes.
    EXPECT_EQ(form.size(), QSize(300, 200));
    const QPoint centre = form.screen()->availableGeometry().center();
    EXPECT_LE((form.frameGeometry().center() - centre).manhattanLength(), 2);
    EXPECT_EQ(form.minimumSize(), QSize(300, 200));
}

TEST(Colours, FixedAndSystemColours)
{
    // Fixed colours have set RGB values, while clBtnFace and clHighlight follow the application
    // palette, so their values depend on the platform style.
    EXPECT_EQ(clGreen.qcolor(), QColor(0, 128, 0));
    EXPECT_EQ(clNavy.qcolor(), QColor(0, 0, 128));
    EXPECT_EQ(clWhite.qcolor(), QColor(255, 255, 255));
    EXPECT_EQ(clBtnFace.qcolor(), QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(clHighlight.qcolor(), QApplication::palette().color(QPalette::Highlight));
    EXPECT_FALSE(clBtnFace == clHighlight);
    EXPECT_TRUE(clBtnFace == clBtnFace);
}

} // namespace
