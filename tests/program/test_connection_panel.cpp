// The "Ethernet Interface" panel against the scripted library: the address and port that
// reach the library as the user types, the "Test" button's version read and its texts in
// the status bar, and clear_status_labels.
#include "Displayport_api_1.h"
#include "UtilitiesLog.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;
using fake_library::Reply;

// All recorded library calls by name, in the order made, so that a test can check the exact
// sequence and that nothing else was called.
Lines call_names()
{
    Lines names;
    for (const fake_library::Call &call : fake_library::calls())
        names.push_back(call.name);
    return names;
}

// The address text of each SetDeviceIP call, in order.
Lines addresses_passed()
{
    Lines texts;
    for (const fake_library::Call &call : fake_library::calls_of("SetDeviceIP"))
        texts.push_back(call.text);
    return texts;
}

// The first numeric argument of each SetDevicePort call, in order.
std::vector<uint64_t> ports_passed()
{
    std::vector<uint64_t> ports;
    for (const fake_library::Call &call : fake_library::calls_of("SetDevicePort"))
        ports.push_back(call.args.at(0));
    return ports;
}

class ConnectionPanelTest : public testing::Test
{
protected:
    // The main window is shared by every test, so each one resets the fields and the mode choice
    // and puts sentinel texts into the status bar and the labels.
    void SetUp() override
    {
        form_ = &main_form();
        TForm1 &f = *form_;
        set_fields("127.0.0.1", "40105");
        f.ModeGroup->RestoreItemIndex(0);
        f.StatusBar1->SetPanelText(1, "panel one");
        f.StatusBar1->SetPanelText(2, "panel two");
        f.StatusLabel1->SetCaption("one");
        f.StatusLabel2->SetCaption("two");
        log_line[0] = '\0';
        // The log's current length is recorded, so that only lines the test adds are counted.
        log_start_ = f.ProgramLog->LineCount();
        // The reset comes last, so that the address and port that set_fields hands over here do
        // not count as the test's calls.
        fake_library::reset();
    }

    // Puts new texts into both fields, so that each raises its change event.
    void set_fields(const std::string &address, const std::string &port)
    {
        // The empty text in between reaches the library as nothing, as the tests below show.
        form_->SocketIPEdit->SetText("");
        form_->SocketIPEdit->SetText(address);
        form_->SocketPortEdit->SetText("");
        form_->SocketPortEdit->SetText(port);
    }

    void type_into_address(const std::string &text)
    {
        for (char c : text)
            send_key(form_->SocketIPEdit, key_code_of(c), QString(QChar(c)));
    }

    int log_lines_added() const { return form_->ProgramLog->LineCount() - log_start_; }

    // Compares against the sentinels SetUp put in and the log length it recorded.
    void expect_labels_and_log_untouched() const
    {
        EXPECT_EQ(form_->StatusLabel1->Caption(), "one");
        EXPECT_EQ(form_->StatusLabel2->Caption(), "two");
        EXPECT_EQ(log_lines_added(), 0);
    }

    TForm1 *form_ = nullptr;
    int log_start_ = 0;
};

TEST_F(ConnectionPanelTest, FieldsStartWithTheLibraryValuesAndPassNothing)
{
    // A window built here and kept for the run, like the program's own: building it
    // must not hand its default address and port to the library.
    static const TForm1 *const fresh = new TForm1();
    EXPECT_EQ(fresh->SocketIPEdit->Text(), QOR_DEFAULT_DEVICE_IP);
    EXPECT_EQ(fresh->SocketPortEdit->Text(), std::to_string(QOR_DEFAULT_DEVICE_PORT));
    EXPECT_EQ(fake_library::count_of("SetDeviceIP"), 0);
    EXPECT_EQ(fake_library::count_of("SetDevicePort"), 0);
}

TEST_F(ConnectionPanelTest, TypingHandsEachNonEmptyAddressToTheLibrary)
{
    TForm1 &f = *form_;
    f.SocketIPEdit->SetText("");
    // Emptying the field passes nothing to the library.
    EXPECT_TRUE(fake_library::calls().empty());

    type_into_address("127.0.0.1");
    EXPECT_EQ(f.SocketIPEdit->Text(), "127.0.0.1");
    // There is one call per keystroke, each carrying the whole text so far.
    EXPECT_EQ(addresses_passed(),
              (Lines{"1", "12", "127", "127.", "127.0", "127.0.", "127.0.0", "127.0.0.", "127.0.0.1"}));

    // Erasing down to nothing: every shorter text goes out, the empty one does not, so the
    // library keeps "1".
    fake_library::reset();
    // Nine backspaces leave eight non-empty texts, from "127.0.0." down to "1".
    for (int i = 0; i < 9; ++i)
        send_key(f.SocketIPEdit, Qt::Key_Backspace, "\x08");
    EXPECT_EQ(f.SocketIPEdit->Text(), "");
    const Lines passed = addresses_passed();
    ASSERT_EQ(passed.size(), 8u);
    EXPECT_EQ(passed.front(), "127.0.0.");
    EXPECT_EQ(passed.back(), "1");
    // Changing the fields only hands them over; nothing connects until the next operation.
    EXPECT_EQ(call_names(), Lines(8, "SetDeviceIP"));
}

TEST_F(ConnectionPanelTest, PortTextPassesItsDecimalPrefix)
{
    TForm1 &f = *form_;
    // Each text yields its leading, optionally signed decimal number after spaces, or 0 if it has
    // none; -1 gives 0xFFFFFFFF. 65536 passes unchanged even though it is above any 16-bit port.
    // 4295007306 is 2^32 + 40010: wrapped modulo 2^32 it would pass 40010, so the expected value
    // is 0xFFFFFFFF instead.
    const std::pair<const char *, uint64_t> ports[] = {
        {" 40010x", 40010},
        {"x40010", 0},
        {"-1", 0xFFFFFFFFu},
        {"+7", 7},
        {"  12 34", 12},
        {" ", 0},
        {"65536", 65536},
        // Far too many digits must not wrap round to a plausible port.
        {"4295007306", 0xFFFFFFFFu},
    };
    for (const auto &[text, port] : ports) {
        SCOPED_TRACE(text);
        // Emptying the field first makes the next text a change even if it repeats the last one,
        // and the reset after it keeps only that text's call.
        f.SocketPortEdit->SetText("");
        fake_library::reset();
        f.SocketPortEdit->SetText(text);
        EXPECT_EQ(ports_passed(), std::vector<uint64_t>{port});
        EXPECT_EQ(call_names(), Lines{"SetDevicePort"});
    }
    fake_library::reset();
    // An empty port passes nothing, as an empty address does.
    f.SocketPortEdit->SetText("");
    EXPECT_TRUE(fake_library::calls().empty());
}

TEST_F(ConnectionPanelTest, EmptyFieldsAreReportedWithoutTouchingTheLibrary)
{
    TForm1 &f = *form_;
    const struct {
        const char *address;
        const char *port;
        const char *message;
    } cases[] = {{"", "", "Please enter IP Address"},
                 {"", "40105", "Please enter IP Address"},
                 {"127.0.0.1", "", "Please enter a Port number"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        set_fields(c.address, c.port);
        fake_library::reset();
        // The address is checked first, so with both fields empty the message asks for the
        // address.
        EXPECT_FALSE(f.test_connection());
        EXPECT_EQ(f.StatusBar1->PanelText(1), "Firmware Version ?");
        EXPECT_EQ(f.StatusBar1->PanelText(2), c.message);
        EXPECT_TRUE(fake_library::calls().empty());
        expect_labels_and_log_untouched();
    }
}

TEST_F(ConnectionPanelTest, SuccessfulTestReadsTheVersionAtTheFieldsAddress)
{
    TForm1 &f = *form_;
    set_fields("127.0.0.1", " 40105x");
    fake_library::reset();
    Reply version;
    version.bytes = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    std::string panel1_waiting;
    std::string panel2_waiting;
    // Runs while the version read is in progress and captures the waiting texts before the result
    // replaces them.
    version.during = [&] {
        panel1_waiting = f.StatusBar1->PanelText(1);
        panel2_waiting = f.StatusBar1->PanelText(2);
    };
    fake_library::script("qor_version_read", version);

    EXPECT_TRUE(f.test_connection());

    // The reset cleared the calls set_fields made, so these show that the test itself hands
    // address and port over again before reading.
    EXPECT_EQ(call_names(), (Lines{"SetDeviceIP", "SetDevicePort", "qor_version_read"}));
    EXPECT_EQ(addresses_passed(), Lines{"127.0.0.1"});
    // The port field's " 40105x" passes 40105, by the decimal-prefix rule above.
    EXPECT_EQ(ports_passed(), std::vector<uint64_t>{40105});
    EXPECT_EQ(panel1_waiting, ". .");
    EXPECT_EQ(panel2_waiting, "Connecting . .");
    // The eight version bytes appear as sixteen capital hex digits.
    EXPECT_EQ(f.StatusBar1->PanelText(1), "Firmware Version 0123456789ABCDEF");
    EXPECT_EQ(f.StatusBar1->PanelText(2), "Connect successful");
    expect_labels_and_log_untouched();
}

TEST_F(ConnectionPanelTest, FailedTestReportsWithoutNamingTheStatus)
{
    TForm1 &f = *form_;
    Reply refused;
    refused.status = 0x80000001u;
    fake_library::script("qor_version_read", refused);
    // The button takes the same path as test_connection, using the address and port that SetUp
    // left in the fields.
    f.SocketButton->click();
    EXPECT_EQ(call_names(), (Lines{"SetDeviceIP", "SetDevicePort", "qor_version_read"}));
    EXPECT_EQ(ports_passed(), std::vector<uint64_t>{40105});
    EXPECT_EQ(f.StatusBar1->PanelText(1), "Firmware Version ?");
    // The status value itself appears in neither panel.
    EXPECT_EQ(f.StatusBar1->PanelText(2), "Connect failed");
    expect_labels_and_log_untouched();

    fake_library::reset();
    fake_library::script("qor_version_read", refused);
    // test_connection reports the same failure by returning false.
    EXPECT_FALSE(f.test_connection());
}

TEST_F(ConnectionPanelTest, TestButtonDuringAnotherActionDoesNothing)
{
    TForm1 &f = *form_;
    Reply slow_mode;
    // The Test button is clicked while the mode change's library call is still running.
    slow_mode.during = [&f] { f.SocketButton->click(); };
    fake_library::script("qor_set_mode", slow_mode);
    f.ModeGroup->SetItemIndex(2);
    // Only the mode call is recorded and the panels keep their sentinels, so the click did
    // nothing.
    EXPECT_EQ(call_names(), Lines{"qor_set_mode"});
    EXPECT_EQ(f.StatusBar1->PanelText(1), "panel one");
    EXPECT_EQ(f.StatusBar1->PanelText(2), "panel two");
}

TEST_F(ConnectionPanelTest, ClearStatusLabelsEmptiesExactlyTheFourPageLabels)
{
    TForm1 &f = *form_;
    f.EDIDStatusLabel->SetCaption("edid");
    f.DPCDStatusLabel->SetCaption("dpcd");
    f.DPCDStatusLabel2->SetCaption("dpcd io");
    f.clear_status_labels();
    EXPECT_EQ(f.StatusLabel1->Caption(), "");
    EXPECT_EQ(f.StatusLabel2->Caption(), "");
    EXPECT_EQ(f.EDIDStatusLabel->Caption(), "");
    EXPECT_EQ(f.DPCDStatusLabel->Caption(), "");
    // DPCDStatusLabel2 and the status bar are outside the four labels and keep their texts.
    EXPECT_EQ(f.DPCDStatusLabel2->Caption(), "dpcd io");
    EXPECT_EQ(f.StatusBar1->PanelText(2), "panel two");
    EXPECT_TRUE(fake_library::calls().empty());
}

} // namespace
