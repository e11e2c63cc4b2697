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

const char *const read_calls[] = {"qor_control_read", "qor_edid_read", "qor_dpcd_read"};
const char *const write_calls[] = {"qor_control_write", "qor_edid_write", "qor_dpcd_write"};

class HardwarePage : public testing::Test
{
protected:
    void SetUp() override
    {
        form = &main_form();
        fake_library::reset();
        Reply bytes;
        bytes.bytes.resize(256);
        std::iota(bytes.bytes.begin(), bytes.bytes.end(), uint8_t{0});
        bytes.result_status = 0x80800000u;
        fake_library::set_default("qor_results_read", bytes);
        fake_library::set_default("qor_control_read", bytes);
        form->EDIDConfigGroup->SetItemIndex(0);
        form->DataEdit->SetText("");
    }

    // The IO Group item, the edits, then one click.
    void click(QPushButton *button, int item, const std::string &address, const std::string &length)
    {
        form->MemoryGroup->SetItemIndex(item);
        form->AddressEdit->SetText(address);
        form->LengthEdit->SetText(length);
        button->click();
    }

    TForm1 *form = nullptr;
};

struct StepCase {
    int item;
    int edid_config;
    std::string address_text;
    std::string length_text;
    uint32_t first_address; // of the first request
    uint32_t length;        // in all requests together
    std::string address_after;
    std::string length_after;
};

class HardwarePageSteps : public HardwarePage, public testing::WithParamInterface<StepCase>
{
};

TEST_P(HardwarePageSteps, ReadUsesTheCorrectedRangeAndShowsIt)
{
    const StepCase &c = GetParam();
    form->EDIDConfigGroup->SetItemIndex(c.edid_config);
    click(form->ReadButton, c.item, c.address_text, c.length_text);

    const auto requests = fake_library::calls_of(read_calls[c.item]);
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().args[0], c.first_address);
    uint64_t total = 0;
    for (const auto &request : requests)
        total += request.args[1];
    EXPECT_EQ(total, c.length);
    EXPECT_EQ(form->AddressEdit->Text(), c.address_after);
    EXPECT_EQ(form->LengthEdit->Text(), c.length_after);
    EXPECT_EQ(form->StatusLabel2->Caption(), "QOR_SUCCESS");
    const std::string data = form->DataEdit->Text();
    EXPECT_EQ(data.size(), 2 * c.length);
    EXPECT_EQ(data.substr(0, 4), "0001");
}

INSTANTIATE_TEST_SUITE_P(HardwarePage, HardwarePageSteps,
                         testing::Values(StepCase{0, 0, "0x11", "3", 0x10, 4, "0x10", "4"},
                                         StepCase{0, 0, "0x10", "3", 0x10, 4, "0x10", "4"},
                                         StepCase{0, 0, "0x10", "1", 0x10, 2, "0x10", "2"},
                                         StepCase{0, 0, "0x21", "256", 0x20, 256, "0x20", "256"},
                                         StepCase{0, 0, "7", "0", 6, 2, "0x6", "2"},
                                         StepCase{1, 0, "0", "200", 0, 128, "0", "128"},
                                         StepCase{2, 0, "0", "300", 0, 256, "0", "256"},
                                         StepCase{1, 0, "0x11", "3", 0x11, 3, "0x11", "3"},
                                         StepCase{2, 0, "$20", "3", 0x20, 3, "$20", "3"},
                                         StepCase{1, 0, "", "-4", 0, 2, "0", "2"},
                                         StepCase{2, 0, "zz", "0", 0, 2, "0", "2"},
                                         StepCase{1, 1, "0x10", "2", 0x80000010u, 2, "0x10", "2"}));

TEST_F(HardwarePage, WriteSendsAndShowsExactlyTheParsedBytes)
{
    const struct {
        std::string text;
        std::string length;
        std::vector<uint8_t> sent;
        std::string shown;
    } cases[] = {{"1", "2", {0x10, 0x00}, "1000"},
                 {"aBcDeF", "2", {0xAB, 0xCD}, "ABCD"},
                 {"", "3", {0, 0, 0}, "000000"}};
    for (const auto &c : cases) {
        fake_library::reset();
        form->DataEdit->SetText(c.text);
        click(form->WriteButton, 2, "0x40", c.length);
        const auto writes = fake_library::calls_of("qor_dpcd_write");
        ASSERT_EQ(writes.size(), 1u) << c.text;
        EXPECT_EQ(writes[0].data, c.sent) << c.text;
        EXPECT_EQ(form->DataEdit->Text(), c.shown);
        EXPECT_EQ(form->StatusLabel2->Caption(), "QOR_SUCCESS");
    }
}

TEST_F(HardwarePage, FailedReadEmptiesTheDataOnlyForEdidAndDpcd)
{
    Reply busy;
    busy.result_status = 0x40000000u;
    fake_library::set_default("qor_results_read", busy);
    for (int item : {1, 2}) {
        form->DataEdit->SetText("1234");
        click(form->ReadButton, item, "0", "2");
        EXPECT_EQ(form->StatusLabel2->Caption(), "Read_Results() timeout");
        EXPECT_EQ(form->DataEdit->Text(), "");
    }
    Reply refused;
    refused.status = 0x80000001u;
    fake_library::set_default("qor_control_read", refused);
    form->DataEdit->SetText("1234");
    form->StatusLabel1->SetCaption("status");
    click(form->ReadButton, 0, "0", "2");
    EXPECT_EQ(form->StatusLabel2->Caption(), "QOR_CONNECT_ERROR");
    EXPECT_EQ(form->StatusLabel1->Caption(), "");
    EXPECT_EQ(form->DataEdit->Text(), "1234");
}

TEST_F(HardwarePage, ClickWhileAnotherActionWaitsDoesNothing)
{
    form->StatusLabel2->SetCaption("busy elsewhere");
    InstrumentActionGuard other;
    click(form->ReadButton, 2, "0x10", "0");
    click(form->WriteButton, 2, "0x10", "0");
    EXPECT_TRUE(fake_library::calls().empty());
    EXPECT_EQ(form->LengthEdit->Text(), "0");
    EXPECT_EQ(form->StatusLabel2->Caption(), "busy elsewhere");
}

TEST(RegisterHelp, PagesAndTheirLines)
{
    const int counts[] = {12, 12, 4, 3, 9, 3, 1, 1, 2, 5, 16, 25};
    for (int page = 0; page <= 11; ++page) {
        const Lines &lines = register_help_lines(page);
        ASSERT_EQ(static_cast<int>(lines.size()), counts[page]) << page;
        if (page > 0) {
            EXPECT_EQ(lines[0], register_help_lines(0)[page]);
        }
    }
    EXPECT_EQ(&register_help_lines(12), &register_help_lines(0));
    EXPECT_EQ(&register_help_lines(-1), &register_help_lines(0));
    EXPECT_EQ(register_help_lines(0)[0], "");
    EXPECT_EQ(register_help_lines(0)[11], "C0 - Read Packet");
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
    list->scrollToItem(list->item(line));
    const QPointF at = list->visualItemRect(list->item(line)).center();
    const QPointF global = list->viewport()->mapToGlobal(at);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &event);
    }
}

TEST_F(HardwarePage, RegisterHelpNavigation)
{
    TListBox *list = form->ListBox1;
    form->show();
    form->PageControl1->SetActivePage(form->TabSheet6);
    form->MemoryGroup->SetItemIndex(1);
    form->MemoryGroup->SetItemIndex(0);
    EXPECT_EQ(shown(list), register_help_lines(0));
    EXPECT_EQ(form->DataLabel->Caption(), "16-bit MSB LSB pairs");

    const struct {
        int line;
        int page_after;
    } steps[] = {{11, 11}, {4, 11}, {24, 11}, {0, 0}, {0, 0}, {1, 1}, {3, 1}, {0, 0}, {6, 6}, {0, 0}, {4, 4}};
    for (const auto &step : steps) {
        click_line(list, step.line);
        EXPECT_EQ(register_help_page, step.page_after) << step.line;
        EXPECT_EQ(shown(list), register_help_lines(step.page_after)) << step.line;
        // Thirteen lines of 13 pixels fit; only the two long pages scroll.
        QCoreApplication::processEvents();
        EXPECT_EQ(list->verticalScrollBar()->isVisible(), step.page_after >= 10) << step.line;
    }
    EXPECT_EQ(list->visualItemRect(list->item(1)).height(), 13);
    EXPECT_EQ(list->height(), 13 * 13);
    EXPECT_EQ(list->font().pixelSize(), 11);
    EXPECT_EQ(list->palette().color(QPalette::Text), clNavy.qcolor());
    EXPECT_EQ(list->palette().color(QPalette::Base), clBtnFace.qcolor());

    // Away from the register block and back: an empty list, then the list of groups.
    form->MemoryGroup->SetItemIndex(1);
    EXPECT_EQ(list->ItemCount(), 0);
    EXPECT_EQ(form->DataLabel->Caption(), "8-bit bytes");
    EXPECT_EQ(register_help_page, 4);
    form->MemoryGroup->SetItemIndex(0);
    EXPECT_EQ(register_help_page, 0);
    EXPECT_EQ(shown(list), register_help_lines(0));
    form->MemoryGroup->SetItemIndex(2);
    EXPECT_EQ(form->DataLabel->Caption(), "8-bit bytes");
    form->PageControl1->SetActivePage(form->TabSheet1);
    form->hide();
}

} // namespace
