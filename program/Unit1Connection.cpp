// The instrument's address and port, and the connection test of the "Ethernet
// Interface" panel.
#include "Unit1.h"

#include "Displayport_api_1.h"
#include "InstrumentGuard.h"
#include "toolkit/Platform.h"

#include <algorithm>
#include <cctype>
#include <limits>

// Traces: " 40010x" stops at 'x' and gives 40010. "-1" gives 0u - 1, which wraps to 4294967295 in
// unsigned arithmetic. "+8" gives 8.
uint32_t port_number_of(const std::string &text)
{
    // The decimal prefix: blanks skipped, one optional sign, digits up to the first other
    // character; no digits give 0. Too many digits stay at the largest value.
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    uint64_t value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
        value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(text[at] - '0'),
                                   std::numeric_limits<uint32_t>::max());
    const auto port = static_cast<uint32_t>(value);
    // A minus sign is applied after clamping, modulo 2^32, so "-0" and "" both give 0.
    return negative ? 0u - port : port;
}

// Every keystroke in the address edit passes the whole current text on at once. Clearing the edit
// leaves the address that was set last.
void TForm1::SocketIPEditChange(TObject *)
{
    const std::string address = SocketIPEdit->Text();
    if (!address.empty())
        SetDeviceIP(address.c_str());
}

// Any non-empty text is passed on, so text such as "abc" with no leading digits sets port 0.
void TForm1::SocketPortEditChange(TObject *)
{
    const std::string port = SocketPortEdit->Text();
    if (!port.empty())
        SetDevicePort(port_number_of(port));
}

// The test runs only while the guard is acquired. Otherwise the click does nothing, and the
// guard's destructor ends its hold when the handler returns.
void TForm1::SocketButtonClick(TObject *)
{
    InstrumentActionGuard guard;
    if (guard.acquired())
        test_connection();
}

// Returns true only when the firmware version could be read. Status panel 1 then shows that
// version and panel 2 the outcome. On any failure panel 1 falls back to "Firmware Version ?".
bool TForm1::test_connection()
{
    StatusBar1->SetPanelText(1, ". .");
    StatusBar1->SetPanelText(2, ". .");
    // Lets the ". ." placeholders paint before the reads and the blocking version query that
    // follow.
    process_messages();
    const std::string address = SocketIPEdit->Text();
    const std::string port = SocketPortEdit->Text();
    if (address.empty() || port.empty()) {
        StatusBar1->SetPanelText(1, "Firmware Version ?");
        StatusBar1->SetPanelText(2, address.empty() ? "Please enter IP Address" : "Please enter a Port number");
        return false;
    }
    // Both values are set again from the edits, so the test uses the text as it stands even if an
    // edit's change handler skipped it because the edit was empty then.
    SetDeviceIP(address.c_str());
    SetDevicePort(port_number_of(port));
    StatusBar1->SetPanelText(2, "Connecting . .");
    process_messages();

    // Eight bytes filled by qor_version_read and turned into panel text by firmware_version_text
    // only after a QOR_SUCCESS result.
    uint8_t version[8];
    if (qor_version_read(version) != QOR_SUCCESS) {
        StatusBar1->SetPanelText(1, "Firmware Version ?");
        StatusBar1->SetPanelText(2, "Connect failed");
        return false;
    }
    StatusBar1->SetPanelText(1, firmware_version_text(version));
    StatusBar1->SetPanelText(2, "Connect successful");
    return true;
}

// Empties the status captions of the Setup, Hardware, EDID and DPCD pages.
void TForm1::clear_status_labels()
{
    StatusLabel1->SetCaption("");
    StatusLabel2->SetCaption("");
    EDIDStatusLabel->SetCaption("");
    DPCDStatusLabel->SetCaption("");
}
