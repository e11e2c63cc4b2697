// The Hardware page's Read and Write buttons and the register help, against the
// scripted library.
#include "Hardware.h"
#include "InstrumentGuard.h"
#include "RegisterHelp.h"
#include "program_fixture.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <numeric>

namespace {

using fake_library::Reply;
using Lines = std::vector<std::string>;

class HardwarePage : public testing::Test
{
protected:
    // Every results read and register read answers bytes 00, 01, 02 and so on with the results
    // word the layer tests call done.
    void SetUp() override
    {
        fake_library::reset();
        Reply bytes; // every read answers 00 01 02 ...
        bytes.bytes.resize(256);
        std::iota(bytes.bytes.begin(), bytes.bytes.end(), uint8_t{0});
        bytes.result_status = 0x80800000u;
        fake_library::set_default("qor_results_read", bytes);
        fake_library::set_default("qor_control_read", bytes);
        form->EDIDConfigGroup->SetItemIndex(0);
    }

    // The IO Group item, the edits, then one click.
    void click(QPushButton *button, int item, const std::string &address, const std::string &length)
    {
        form->MemoryGroup->SetItemIndex(item);
        form->AddressEdit->SetText(address);
        form->LengthEdit->SetText(length);
        button->click();
    }

    TForm1 *form = &main_form();
};

struct StepCase {
    int item, edid_config;
    std::string address_text, length_text;
    // first_address is the address of the first request. length is the sum of all request lengths.
    uint32_t first_address, length; // of the first request; of all requests together
    std::string edits_after;         // "address length"
};

class HardwarePageSteps : public HardwarePage, public testing::WithParamInterface<StepCase>
{
};

TEST_P(HardwarePageSteps, ReadUsesTheCorrectedRangeAndShowsIt)
{
    const StepCase &c = GetParam();
    form->EDIDConfigGroup->SetItemIndex(c.edid_config);
    click(form->ReadButton, c.item, c.address_text, c.length_text);

    // The read_calls array is indexed by the IO Group item.
    const char *const read_calls[] = {"qor_control_read", "qor_edid_read", "qor_dpcd_read"};
    const auto requests = fake_library::calls_of(read_calls[c.item]);
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().args[0], c.first_address);
    uint64_t total = 0;
    for (const auto &request : requests)
        total += request.args[1];
    EXPECT_EQ(total, c.length);
    EXPECT_EQ(form->AddressEdit->Text() + " " + form->LengthEdit->Text(), c.edits_after);
    EXPECT_EQ(form->StatusLabel2->Caption(), "QOR_SUCCESS");
    // The data edit holds two hex characters per byte, starting "0001" from the reply bytes 00,
    // 01.
    EXPECT_EQ(form->DataEdit->Text().size(), 2 * c.length);
    EXPECT_EQ(form->DataEdit->Text().substr(0, 4), "0001");
}

INSTANTIATE_TEST_SUITE_P(HardwarePage, HardwarePageSteps,
                         testing::Values(StepCase{0, 0, "0x11", "3", 0x10, 4, "0x10 4"},
                                         StepCase{0, 0, "0x10", "3", 0x10, 4, "0x10 4"},
                                         StepCase{0, 0, "0x21", "256", 0x20, 256, "0x20 256"},
                                         StepCase{0, 0, "7", "0", 6, 2, "0x6 2"},
                                         StepCase{1, 0, "0", "200", 0, 128, "0 128"},
                                         StepCase{2, 0, "0", "300", 0, 256, "0 256"},
                                         StepCase{1, 0, "0x11", "3", 0x11, 3, "0x11 3"},
                                         StepCase{2, 0, "$20", "3", 0x20, 3, "$20 3"},
                                         StepCase{1, 0, "", "-4", 0, 2, "0 2"},
                                         StepCase{2, 0, "zz", "0", 0, 2, "0 2"},
                                         StepCase{1, 1, "0x10", "2", 0x80000010u, 2, "0x10 2"}));

// A write sends and shows exactly the parsed bytes; a failed read empties the data for
// EDID and DPCD only.
TEST_F(HardwarePage, WriteAndFailedReadShowTheirOutcome)
{
    Reply busy, refused;
    busy.result_status = 0x40000000u;
    // Every results read stays busy, so EDID and DPCD reads time out. The register read is refused
    // by its status.
    refused.status = 0x80000001u;
    const struct {
        QPushButton *button;
        int item;
        const char *data, *shown; // the data typed; "StatusLabel1|StatusLabel2|DataEdit" after
        std::vector<uint8_t> sent;
    } cases[] = {{form->WriteButton, 0, "1", "|QOR_SUCCESS|1000", {0x10, 0x00}},
                 {form->WriteButton, 0, "aBcDeF", "|QOR_SUCCESS|ABCD", {0xAB, 0xCD}},
                 {form->ReadButton, 1, "1234", "|Read_Results() timeout|", {}},
                 {form->ReadButton, 2, "1234", "|Read_Results() timeout|", {}},
                 {form->ReadButton, 0, "1234", "|QOR_CONNECT_ERROR|1234", {}}};
    for (const auto &c : cases) {
        fake_library::reset();
        fake_library::set_default("qor_results_read", busy);
        fake_library::set_default("qor_control_read", refused);
        // A failed EDID or DPCD read empties the data edit; a failed register read leaves it as
        // typed. Every case empties StatusLabel1.
        form->DataEdit->SetText(c.data);
        form->StatusLabel1->SetCaption("status");
        click(c.button, c.item, "0x40", "2");
        const auto writes = fake_library::calls_of("qor_control_write");
        ASSERT_EQ(writes.size(), c.sent.empty() ? 0u : 1u) << c.shown;
        EXPECT_EQ(writes.empty() ? std::vector<uint8_t>{} : writes[0].data, c.sent) << c.shown;
        EXPECT_EQ(form->StatusLabel1->Caption() + "|" + form->StatusLabel2->Caption() + "|" + form->DataEdit->Text(),
                  c.shown);
    }
}

// The IO Group item is taken after the click's first message pump.
TEST_F(HardwarePage, ItemChosenDuringTheFirstPumpDecidesTheTarget)
{
    // The queued call runs during the click's first event pump and switches to item 0. The read
    // then goes to the registers, with the range corrected for registers.
    QMetaObject::invokeMethod(form->MemoryGroup, [this] { form->MemoryGroup->SetItemIndex(0); }, Qt::QueuedConnection);
    click(form->ReadButton, 1, "0x11", "3");
    EXPECT_EQ(fake_library::count_of("qor_edid_read"), 0);
    ASSERT_EQ(fake_library::count_of("qor_control_read"), 1);
    EXPECT_EQ(fake_library::calls_of("qor_control_read")[0].args, (std::vector<uint64_t>{0x10, 4}));
}

TEST_F(HardwarePage, ClickWhileAnotherActionWaitsDoesNothing)
{
    form->StatusLabel2->SetCaption("busy elsewhere");
    // While another guard is held, both clicks return early: the library is not called, the zero
    // length is not corrected, and the status is left unchanged.
    InstrumentActionGuard other;
    click(form->ReadButton, 2, "0x10", "0");
    click(form->WriteButton, 2, "0x10", "0");
    EXPECT_TRUE(fake_library::calls().empty());
    EXPECT_EQ(form->LengthEdit->Text() + " " + form->StatusLabel2->Caption(), "0 busy elsewhere");
}

TEST(RegisterHelp, PagesAndTheirLines)
{
    // Page 0 lists the titles of the others, each of which begins with its title.
    const Lines titles = {"",
                          "00 - Mode",
                          "02 - State",
                          "04 - Debug",
                          "06 - DPHotPlug",
                          "08 - DPPower",
                          "10 - Error Inject",
                          "20 - Error Summary",
                          "40 - Timestamp",
                          "50 - Version",
                          "80 - Write Packet",
                          "C0 - Read Packet"};
    EXPECT_EQ(register_help_lines(0), titles);
    // counts[page] is the number of lines on that page; index 0 is unused.
    const int counts[] = {12, 12, 4, 3, 9, 3, 1, 1, 2, 5, 16, 25};
    for (int page = 1; page <= 11; ++page) {
        ASSERT_EQ(static_cast<int>(register_help_lines(page).size()), counts[page]) << page;
        EXPECT_EQ(register_help_lines(page)[0], titles[static_cast<size_t>(page)]);
    }
    // Pages out of range return the same vector object as page 0, so the test compares addresses.
    EXPECT_EQ(&register_help_lines(12), &register_help_lines(0));
    EXPECT_EQ(&register_help_lines(-1), &register_help_lines(0));
    EXPECT_EQ(register_help_lines(4)[4], "  bit  8 = HPD output");
    EXPECT_EQ(register_help_lines(8)[1], " 8-bytes, time in usec.");
    EXPECT_EQ(register_help_lines(10)[4], "    0 = DP");
    EXPECT_EQ(register_help_lines(11)[4], "   bit 30 = busy");
}

Lines shown(const TListBox *list)
{
    Lines lines;
    for (int i = 0; i < list->ItemCount(); ++i)
        lines.push_back(list->Item(i));
    return lines;
}

// Clicks a line of the list as the user does, with the mouse.
void click_line(TListBox *list, int line)
{
    // The item is scrolled into view first, so its rectangle lies inside the viewport and the
    // press and release land on it.
    list->scrollToItem(list->item(line));
    const QPointF at = list->visualItemRect(list->item(line)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &event);
    }
}

TEST_F(HardwarePage, RegisterHelpNavigation)
{
    TListBox *list = form->ListBox1;
    form->show();
    form->PageControl1->SetActivePage(form->TabSheet6);
    // The item is set to 1 and then back to 0, so a change to 0 happens and the help list is
    // filled.
    form->MemoryGroup->SetItemIndex(1);
    form->MemoryGroup->SetItemIndex(0);
    EXPECT_EQ(shown(list), register_help_lines(0));
    EXPECT_EQ(form->DataLabel->Caption(), "16-bit MSB LSB pairs");

    // {line clicked, page shown after}: on a group's page only its title leads back.
    for (auto [line, page] :
         {std::pair{11, 11}, {24, 11}, {0, 0}, {0, 0}, {1, 1}, {3, 1}, {0, 0}, {6, 6}, {0, 0}, {4, 4}}) {
        click_line(list, line);
        EXPECT_EQ(register_help_page, page) << line;
        EXPECT_EQ(shown(list), register_help_lines(page)) << line;
        // Thirteen lines of 13 pixels fit; only the two long pages scroll.
        QCoreApplication::processEvents();
        // Pages 10 and 11 have 16 and 25 lines, more than the 13 rows that fit, so only those two
        // show a scroll bar.
        EXPECT_EQ(list->verticalScrollBar()->isVisible(), page >= 10) << line;
    }
    EXPECT_EQ(list->visualItemRect(list->item(1)).height(), 13);
    EXPECT_EQ(list->height(), 13 * 13);

    // Away from the register block and back: an empty list, then the list of groups.
    for (auto [item, label, page] :
         {std::tuple{1, "8-bit bytes", 4}, {0, "16-bit MSB LSB pairs", 0}, {2, "8-bit bytes", 0}}) {
        form->MemoryGroup->SetItemIndex(item);
        EXPECT_EQ(form->DataLabel->Caption(), label);
        EXPECT_EQ(shown(list), item ? Lines{} : register_help_lines(0));
        EXPECT_EQ(register_help_page, page);
    }
    // The page is reset to the first page and the form is hidden so later tests start from the
    // same state.
    form->PageControl1->SetActivePage(form->TabSheet1);
    form->hide();
}

} // namespace
