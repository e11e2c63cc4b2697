/*
 * Checks the main window TForm1 against its design values: captions, sizes, fonts, page order,
 * radio groups, buttons, labels, edits, grid shapes and the parents of grouped controls. Most
 * tests read a separate form from design_form, so state that other tests change on main_form
 * cannot shift the expected defaults. The file-dialog test uses main_form together with a
 * RecordingSeam that scripts the dialog answers. Controls are found by object name through find,
 * which yields null for an unknown name, so each lookup is asserted before it is used.
 */
#include "program_fixture.h"
#include "Displayport_api_1.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// A window of its own, which no other test changes, shows the design values.
TForm1 &design_form()
{
    // The form is built on first use and never deleted, so every test in this file sees the same
    // instance for the rest of the process.
    static TForm1 *form = new TForm1();
    return *form;
}

template <typename Control>
Control *find(const char *name)
{
    // findChild searches all descendants, not only direct children, and returns null when no child
    // of that type has the name.
    return design_form().findChild<Control *>(QString::fromLatin1(name));
}

TEST(MainWindow, FormDesignValues)
{
    TForm1 &form = design_form();
    EXPECT_EQ(form.Caption(), "Orvane");
    EXPECT_EQ(form.width(), 719);
    EXPECT_EQ(form.height(), 498);
    // pixelSize is -1 for a font sized in points, so this also checks that the form font is set in
    // pixels.
    EXPECT_EQ(form.font().pixelSize(), 11);
    EXPECT_FALSE(form.font().bold());
}

TEST(MainWindow, PagesInOrderWithFourBlanksAroundTheirNames)
{
    TForm1 &form = design_form();
    // The pages are TabSheet1, 2, 3, 5 and 6 in this order. PageCount is asserted first so that
    // the loop's five indices stay in range.
    const std::vector<std::pair<TTabSheet *, std::string>> pages = {{form.TabSheet1, "    Setup    "},
                                                                    {form.TabSheet2, "    EDID    "},
                                                                    {form.TabSheet3, "    DPCD    "},
                                                                    {form.TabSheet5, "    Log    "},
                                                                    {form.TabSheet6, "    Hardware    "}};
    ASSERT_EQ(form.PageControl1->PageCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(form.PageControl1->Pages(i), pages[static_cast<size_t>(i)].first);
        EXPECT_EQ(form.PageControl1->PageCaption(i), pages[static_cast<size_t>(i)].second);
    }
    EXPECT_EQ(form.PageControl1->ActivePage(), form.TabSheet1);
    // The page control is 479 pixels high, which leaves 19 of the form's 498 pixels for the
    // 19-pixel status bar checked below.
    EXPECT_EQ(form.PageControl1->geometry(), QRect(0, 0, 719, 479));
}

TEST(MainWindow, StatusBarTimerAndDialogs)
{
    TForm1 &form = design_form();
    ASSERT_EQ(form.StatusBar1->PanelCount(), 3);
    EXPECT_EQ(form.StatusBar1->height(), 19);
    EXPECT_EQ(form.StatusBar1->PanelText(0), "GUI Version 1.4");
    EXPECT_EQ(form.StatusBar1->PanelText(1), "Firmware Version x");
    EXPECT_EQ(form.StatusBar1->PanelText(2), "");
    EXPECT_EQ(form.StatusBar1->PanelWidth(0), 200);
    EXPECT_EQ(form.StatusBar1->PanelWidth(1), 240);

    // The timer starts disabled, so its 1500 ms ticks only begin once code enables it.
    EXPECT_FALSE(form.Timer1->Enabled());
    EXPECT_EQ(form.Timer1->Interval(), 1500);

    // Open and save filters differ: the open dialogs have two spaces before 'Data' and the save
    // dialogs have one. Every string is compared exactly.
    EXPECT_EQ(form.OpenDialog1->DefaultExt, ".dpe");
    EXPECT_EQ(form.OpenDialog1->Filter, "DP EDID  Data (*.dpe)|*.dpe|All Files (*.*)|*.*");
    EXPECT_EQ(form.SaveDialog1->DefaultExt, ".dpe");
    EXPECT_EQ(form.SaveDialog1->Filter, "DP EDID Data (*.dpe)|*.dpe|All Files (*.*)|*.*");
    EXPECT_EQ(form.OpenDialog2->DefaultExt, ".dpd");
    EXPECT_EQ(form.OpenDialog2->Filter, "DP DPCD  Data (*.dpd)|*.dpd|All Files (*.*)|*.*");
    EXPECT_EQ(form.SaveDialog2->DefaultExt, ".dpd");
    EXPECT_EQ(form.SaveDialog2->Filter, "DP DPCD Data (*.dpd)|*.dpd|All Files (*.*)|*.*");
}

TEST(MainWindow, FileDialogsAskThroughTheSeam)
{
    // This test uses the shared main_form, not design_form, and leaves OpenDialog1's FileName
    // empty at the end.
    TForm1 &form = main_form();
    RecordingSeam seam;
    // Answers are used in call order. The first Execute gets nullopt and must return false; the
    // second gets a path, must return true and must store the path in FileName.
    seam.answers = {std::nullopt, std::string("/tmp/chosen.dpe")};
    form.OpenDialog1->InitialDir = "/tmp/";
    EXPECT_FALSE(form.OpenDialog1->Execute());
    EXPECT_TRUE(form.OpenDialog1->Execute());
    EXPECT_EQ(form.OpenDialog1->FileName, "/tmp/chosen.dpe");
    // Each Execute records one dialog request, so two calls leave two records. The first record
    // must carry the open dialog's directory, extension and filter.
    ASSERT_EQ(seam.dialogs.size(), 2u);
    EXPECT_FALSE(seam.dialogs[0].save);
    EXPECT_EQ(seam.dialogs[0].initial_dir, "/tmp/");
    EXPECT_EQ(seam.dialogs[0].default_ext, ".dpe");
    EXPECT_EQ(seam.dialogs[0].filter, form.OpenDialog1->Filter);
    // New answers give the save dialog one path. Its record is the last one appended and must be
    // flagged as a save.
    seam.answers = {std::string("/tmp/x.dpd")};
    EXPECT_TRUE(form.SaveDialog2->Execute());
    EXPECT_TRUE(seam.dialogs.back().save);
    form.OpenDialog1->FileName.clear();
}

// Expected design of one radio group: object name, caption, item texts and chosen index, where -1
// means no item is chosen.
struct GroupCase {
    const char *name;
    const char *caption;
    std::vector<std::string> items;
    int item_index;
};

class RadioGroupDefaults : public testing::TestWithParam<GroupCase>
{
};

TEST_P(RadioGroupDefaults, CaptionItemsAndChosenItem)
{
    const GroupCase &expected = GetParam();
    // ASSERT ends the case when no group has the name, so the checks below never dereference null.
    auto *group = find<TRadioGroup>(expected.name);
    ASSERT_NE(group, nullptr) << expected.name;
    EXPECT_EQ(group->Caption(), expected.caption);
    EXPECT_EQ(group->Items(), expected.items);
    EXPECT_EQ(group->ItemIndex(), expected.item_index);
}

// Two groups have no items and index -1, and only MemoryGroup starts on its second item. The
// lambda names each case after the object name, so these names must be unique and contain only
// letters, digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(
    AllGroups, RadioGroupDefaults,
    testing::Values(GroupCase{"ModeGroup", "Mode", {"Offline", "Snoop", "Sink", "Source"}, 0},
                    GroupCase{"StateGroup", "State", {"Halt", "Run"}, 0},
                    GroupCase{"HotPlugGroup", "Hot Plug", {"Unplug", "Plugin"}, 0},
                    GroupCase{"EDIDConfigGroup", "EDID Config", {"Method 1", "Method 2"}, 0},
                    GroupCase{"DPPowerGroup", "DP Power", {}, -1}, GroupCase{"RadioGroup3", "DPCD IO", {}, -1},
                    GroupCase{"VerboseRadioGroup", "Verboseness", {"Normal", "Detailed"}, 0},
                    GroupCase{"MemoryGroup", "IO Group", {"DP Controller HW", "EDID", "DPCD"}, 1},
                    GroupCase{"RadioGroup1", "Trigger In", {" x", " x", " x"}, -1},
                    GroupCase{"RadioGroup2", "Trigger Out", {" x", " x", " x"}, -1}),
    [](const testing::TestParamInfo<GroupCase> &info) { return std::string(info.param.name); });

// Object name and expected caption of one button or label.
struct CaptionCase {
    const char *name;
    const char *caption;
};

class ButtonCaptions : public testing::TestWithParam<CaptionCase>
{
};

TEST_P(ButtonCaptions, NamedButtonShowsCaption)
{
    auto *button = find<TButton>(GetParam().name);
    ASSERT_NE(button, nullptr) << GetParam().name;
    EXPECT_EQ(button->Caption(), GetParam().caption);
    // Each button must also start enabled.
    EXPECT_TRUE(button->isEnabled());
    // The name that accessibility tools read (the accessible name if set, otherwise the button
    // text) must equal the caption.
    EXPECT_EQ(button->accessibleName().isEmpty() ? button->text() : button->accessibleName(),
              QString::fromLatin1(GetParam().caption));
}

INSTANTIATE_TEST_SUITE_P(
    AllButtons, ButtonCaptions,
    testing::Values(CaptionCase{"SendHPDButton", "Send HPD"}, CaptionCase{"RefreshButton", "Refresh"},
                    CaptionCase{"EDIDReadFileButton", "Load from File"}, CaptionCase{"EDIDUploadButton", "Read from DP"},
                    CaptionCase{"EDIDWriteFileButton", "Save to File"},
                    CaptionCase{"EDIDDownloadButton", "Write to DP"},
                    CaptionCase{"DPCDReadFileButton", "Load from File"},
                    CaptionCase{"DPCDWriteFileButton", "Save to File"},
                    CaptionCase{"DPCDUploadButton", "Read from DP"}, CaptionCase{"DPCDDownloadButton", "Write to DP"},
                    CaptionCase{"DPCDReadButton", "Read"}, CaptionCase{"DPCDWriteButton", "Write"},
                    CaptionCase{"ReadButton", "Read"}, CaptionCase{"WriteButton", "Write"},
                    CaptionCase{"SocketButton", "Test"}),
    [](const testing::TestParamInfo<CaptionCase> &info) { return std::string(info.param.name); });

class LabelCaptions : public testing::TestWithParam<CaptionCase>
{
};

TEST_P(LabelCaptions, NamedLabelShowsCaption)
{
    auto *label = find<TLabel>(GetParam().name);
    ASSERT_NE(label, nullptr) << GetParam().name;
    EXPECT_EQ(label->Caption(), GetParam().caption);
}

// Four labels read 'status', and ChecksumLabel and EDIDStatusLabel show their own object names as
// captions.
INSTANTIATE_TEST_SUITE_P(
    AllLabels, LabelCaptions,
    testing::Values(CaptionCase{"StatusLabel1", "status"}, CaptionCase{"ChecksumLabel", "ChecksumLabel"},
                    CaptionCase{"EDIDStatusLabel", "EDIDStatusLabel"}, CaptionCase{"DPCDStatusLabel", "status"},
                    CaptionCase{"DPCDStatusLabel2", "status"}, CaptionCase{"StatusLabel2", "status"},
                    CaptionCase{"DataLabel", "16-bit MSB LSB pairs"}, CaptionCase{"PlugLabel", "Plugged In"},
                    CaptionCase{"IRQLabel", "IRQ Pulse"}, CaptionCase{"ChangeLabel", "HPD Changed"}),
    [](const testing::TestParamInfo<CaptionCase> &info) { return std::string(info.param.name); });

TEST(MainWindow, EditsHoldTheirDefaultsAndAreFoundByTheirLabels)
{
    // Each row holds an object name, a default text and a label text. The last row's default comes
    // from QOR_DEFAULT_DEVICE_IP instead of a literal.
    const std::vector<std::tuple<const char *, const char *, const char *>> edits = {
        {"DPCDAddressEdit", "0x0000", "Address"}, {"DPCDLengthEdit", "2", "Length"},
        {"DPCDDataEdit", "", "Data"},             {"AddressEdit", "0x0000", "Address"},
        {"LengthEdit", "2", "Length"},            {"DataEdit", "", "Data"},
        {"SocketPortEdit", "40010", "Target Port"}, {"SocketIPEdit", QOR_DEFAULT_DEVICE_IP, "Target IP Address"}};
    for (const auto &[name, text, label] : edits) {
        auto *edit = find<TEdit>(name);
        ASSERT_NE(edit, nullptr) << name;
        EXPECT_EQ(edit->Text(), text) << name;
        EXPECT_EQ(edit->accessibleName().toStdString(), label) << name;
        // An edit passes only if its accessible name is the label text and some label on the form
        // has the edit as buddy and shows exactly that text.
        bool has_buddy = false;
        for (const QLabel *buddy_label : design_form().findChildren<QLabel *>())
            has_buddy = has_buddy || (buddy_label->buddy() == edit && buddy_label->text() == QString::fromLatin1(label));
        EXPECT_TRUE(has_buddy) << name;
    }
}

TEST(MainWindow, SetupPageDefaults)
{
    TForm1 &form = design_form();
    // There are sixteen items with the seventh chosen, and the drop-down count of 17 is one more
    // than the item count.
    EXPECT_EQ(form.PulseWidthComboBox->ItemCount(), 16);
    EXPECT_EQ(form.PulseWidthComboBox->ItemIndex(), 6);
    EXPECT_EQ(form.PulseWidthComboBox->Text(), "1.00ms IRQ");
    EXPECT_EQ(form.PulseWidthComboBox->Item(0), "0.25ms");
    EXPECT_EQ(form.PulseWidthComboBox->Item(15), "10 ms unplug");
    EXPECT_EQ(form.PulseWidthComboBox->DropDownCount(), 17);

    // Panel30 is hidden, and so are the DP Power group and panel nested inside it; their design
    // values are still checked.
    EXPECT_TRUE(form.Panel30->isHidden());
    EXPECT_EQ(form.DPPowerPanel->parentWidget(), form.DPPowerGroup);
    EXPECT_EQ(form.DPPowerGroup->parentWidget(), form.Panel30);
    EXPECT_EQ(form.DPPowerPanel->Caption(), "Off");
    EXPECT_EQ(form.DPPowerPanel->Color(), clNavy);
    EXPECT_EQ(form.DPPowerPanel->BevelOuter(), TBevelCut::bvNone);
    EXPECT_EQ(form.DPPowerPanel->BevelWidth(), 4);
    EXPECT_TRUE(form.DPPowerPanel->font().bold());

    EXPECT_EQ(form.RefreshButton->font().pixelSize(), 13);
    EXPECT_TRUE(form.RefreshButton->font().bold());
    for (TShape *lamp : {form.PlugShape, form.IRQShape, form.ChangeShape})
        EXPECT_EQ(lamp->BrushColor(), clBtnFace);
    // The three lamp labels draw bold white text on the button-face colour.
    for (TLabel *label : {form.PlugLabel, form.IRQLabel, form.ChangeLabel}) {
        EXPECT_EQ(label->Color(), clBtnFace);
        EXPECT_TRUE(label->font().bold());
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    }
    EXPECT_FALSE(form.AutoUpdateCheckBox->Checked());
    EXPECT_EQ(form.ModeGroup->parentWidget(), form.Panel2);
    EXPECT_EQ(form.StateGroup->parentWidget(), form.Panel2);
    EXPECT_EQ(form.HotPlugGroup->parentWidget(), form.Panel17);
    EXPECT_EQ(form.SendHPDButton->parentWidget(), form.Panel17);
    EXPECT_EQ(form.EDIDConfigGroup->parentWidget(), form.Panel29);
    EXPECT_EQ(form.AutoUpdateCheckBox->parentWidget(), form.Panel27);
    EXPECT_TRUE(form.StatusLabel1->font().bold());
}

TEST(MainWindow, GridShapes)
{
    TForm1 &form = design_form();
    // The EDID grid is 16 columns by 8 rows, 128 cells in all.
    EXPECT_EQ(form.EDIDGrid->ColCount(), 16);
    EXPECT_EQ(form.EDIDGrid->RowCount(), 8);
    EXPECT_EQ(form.EDIDGrid->ColWidth(0), 16);
    EXPECT_EQ(form.EDIDGrid->RowHeight(7), 14);
    EXPECT_FALSE(form.EDIDGrid->DefaultDrawing());

    // The DPCD grid adds one fixed heading column and one heading row to a 16 by 16 body, which
    // gives 256 cells per page.
    EXPECT_EQ(form.DPCDGrid->ColCount(), 17);
    EXPECT_EQ(form.DPCDGrid->RowCount(), 17);
    EXPECT_EQ(form.DPCDGrid->FixedCols(), 1);
    EXPECT_EQ(form.DPCDGrid->FixedRows(), 1);
    EXPECT_EQ(form.DPCDGrid->ColWidth(0), 22);
    EXPECT_EQ(form.DPCDGrid->ColWidth(16), 20);
    EXPECT_EQ(form.DPCDGrid->RowHeight(0), 18);

    // Each section grid is a single row without fixed cells. Their column counts add up to 128:
    // 8+10+2+5+10+3+16+4×18+1+1.
    const std::vector<std::pair<TStringGrid *, int>> sections = {
        {form.HeaderGrid, 8},   {form.ProductIDGrid, 10}, {form.VersionGrid, 2},  {form.FeaturesGrid, 5},
        {form.ColorGrid, 10},   {form.ETimingGrid, 3},    {form.STimingGrid, 16}, {form.Timing1Grid, 18},
        {form.Timing2Grid, 18}, {form.Timing3Grid, 18},   {form.Timing4Grid, 18}, {form.ExtensionGrid, 1},
        {form.ChecksumGrid, 1}};
    for (const auto &[grid, columns] : sections) {
        EXPECT_EQ(grid->ColCount(), columns) << grid->objectName().toStdString();
        EXPECT_EQ(grid->RowCount(), 1);
        EXPECT_EQ(grid->FixedCols() + grid->FixedRows(), 0);
        // Every grid lies inside its page.
        EXPECT_TRUE(QRect(0, 0, 711, 452).contains(grid->geometry())) << grid->objectName().toStdString();
    }
    EXPECT_EQ(form.HeaderGrid->accessibleName(), QStringLiteral("Header"));
    EXPECT_EQ(form.ETimingGrid->accessibleName(), QStringLiteral("Established Timings 1-3"));

    // The track bar has eight positions, 0 to 7, and eight pages of 256 cells make the 0x800
    // addresses walked in the heading test below.
    EXPECT_EQ(form.DPCDTrackBar->minimum(), 0);
    EXPECT_EQ(form.DPCDTrackBar->maximum(), 7);
    EXPECT_EQ(form.DPCDTrackBar->Position(), 0);
    EXPECT_EQ(form.DPCDTrackBar->orientation(), Qt::Vertical);
}

// The pages are laid out for Tahoma (installed by scripts/install-deps); in the wider
// default face the DPCD row headings lose their last digit.
TEST(MainWindow, DpcdHeadingsAndCellsFitInTheDesignFont)
{
    TForm1 &form = design_form();
    // QFontInfo reports the family that was actually matched, not the one requested, so a
    // substituted face fails here with the hint.
    EXPECT_EQ(QFontInfo(form.DPCDGrid->font()).family().toStdString(), "Tahoma") << "is fonts-wine installed?";
    // Cell text starts 2 pixels in; the grid line takes the cell's last pixel.
    const QFontMetrics metrics(form.DPCDGrid->font());
    // Headings are three zero-padded upper-case hex digits, so address 0x7F0 gives '7F0'. Stepping
    // by 0x10 covers every row heading from 000 to 7F0, and each must fit in column 0.
    for (int address = 0; address < 0x800; address += 0x10) {
        const QString heading = QStringLiteral("%1").arg(address, 3, 16, QLatin1Char('0')).toUpper();
        EXPECT_LE(2 + metrics.horizontalAdvance(heading), form.DPCDGrid->ColWidth(0) - 1) << heading.toStdString();
    }
    // A two-digit sample must fit in column 1 in the same way.
    EXPECT_LE(2 + metrics.horizontalAdvance(QStringLiteral("DD")), form.DPCDGrid->ColWidth(1) - 1);
}

TEST(MainWindow, LogAndHardwarePages)
{
    TForm1 &form = design_form();
    EXPECT_EQ(form.Panel24->Caption(), "Program Log");
    EXPECT_EQ(form.Panel24->height(), 49);
    EXPECT_EQ(form.Panel24->font().pixelSize(), 13);
    EXPECT_EQ(form.VerboseRadioGroup->parentWidget(), form.Panel24);
    // The log shows bold navy text and always keeps a vertical scroll bar.
    EXPECT_TRUE(form.ProgramLog->font().bold());
    EXPECT_EQ(form.ProgramLog->palette().color(QPalette::Text), clNavy.qcolor());
    EXPECT_EQ(form.ProgramLog->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // Both trigger groups, whose three items all read ' x', start disabled.
    EXPECT_FALSE(form.RadioGroup1->isEnabled());
    EXPECT_FALSE(form.RadioGroup2->isEnabled());
    EXPECT_EQ(form.ListBox1->ItemCount(), 0);
    EXPECT_EQ(form.ListBox1->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(form.PanelEthernet->Caption(), "Ethernet Interface");
    EXPECT_EQ(form.SocketIPEdit->parentWidget(), form.PanelEthernet);
}

TEST(MainWindow, EveryFieldIsANamedChild)
{
    TForm1 &form = design_form();
    // Each pair ties a form member to the object name it must carry. A search by that name must
    // return this same member and not another object with the same name.
    const std::vector<std::pair<QObject *, const char *>> fields = {
        {form.PageControl1, "PageControl1"}, {form.StatusBar1, "StatusBar1"}, {form.Timer1, "Timer1"},
        {form.Panel2, "Panel2"},             {form.Panel17, "Panel17"},       {form.Panel27, "Panel27"},
        {form.Panel29, "Panel29"},           {form.Panel30, "Panel30"},       {form.PlugShape, "PlugShape"},
        {form.DPCDGrid, "DPCDGrid"},         {form.ProgramLog, "ProgramLog"}, {form.ListBox1, "ListBox1"},
        {form.Timing3Grid, "Timing3Grid"},   {form.TabSheet6, "TabSheet6"}};
    for (const auto &[field, name] : fields) {
        ASSERT_NE(field, nullptr) << name;
        EXPECT_EQ(field->objectName().toStdString(), name);
        EXPECT_EQ(design_form().findChild<QObject *>(QString::fromLatin1(name)), field) << name;
    }
}

} // namespace
