// The window's first show: every page prepared from the default data files beside the
// executable, without any instrument call.
#include "Unit1.h"

#include "Dpcd.h"
#include "Edid.h"
#include "UtilitiesLog.h"
#include "toolkit/Latin1.h"
#include "toolkit/Modal.h"
#include "toolkit/Platform.h"

#include <QDateTime>
#include <QLocale>
#include <exception>
#include <unistd.h>

QDateTime start_time;

namespace {

// Where no cell lies: setting it as a grid's selection shows no cell selected.
constexpr TGridRect no_selection{20, 20, 20, 20};

// A default data file is used when the path may be read; anything else (no such file,
// no access) counts as absent.
bool may_be_read(const std::string &path)
{
    return access(path.c_str(), R_OK) == 0;
}

// Loads a default data file into file_lines; false when it could not be opened or read or
// was refused (not a regular file, too large), which the error box then names with its
// reason. The page goes on with the buffer as it stands (cleared or zero) instead of
// being left unset by one unreadable file.
bool load_default_file(const std::string &path)
{
    try {
        file_lines->LoadFromFile(path);
        return true;
    } catch (const std::exception &error) {
        show_error_box(error.what());
        return false;
    }
}

} // namespace

std::string start_time_text(const QDateTime &time, const QLocale &locale)
{
    // Full weekday and month names, day and 12-hour clock hour without leading zeros,
    // then the designator as the locale writes it ("Ap" keeps its case), e.g.
    // "Wednesday December 9, 2026 4:09:51 AM". The log holds 8-bit text.
    return stdstr(locale.toString(time, QStringLiteral("dddd MMMM d, yyyy h:mm:ss Ap")));
}

void TForm1::FormShow(TObject *)
{
    if (!file_lines)
        file_lines = new TStringList();
    file_lines->Clear();

    StatusLabel1->SetCaption("");
    StatusLabel2->SetCaption("");
    EDIDStatusLabel->SetCaption("");
    DPCDStatusLabel->SetCaption("");

    MemoryGroupClick(MemoryGroup);

    const std::string folder = executable_folder();
    const std::string edid_path = folder + "defaultEDID.dpe";
    // A file that cannot be read or holds a bad value leaves the page as without it.
    if (!may_be_read(edid_path) || !load_default_file(edid_path) || !parse_edid_file())
        clear_edid_buffer();
    show_edid_grid();
    decode_edid_sections();
    EDIDGrid->SetSelection(no_selection);
    for (int section = 0; section < edid_section_count; ++section)
        edid_section_grid(section)->SetSelection(no_selection);

    init_dpcd_grid();
    const std::string dpcd_path = folder + "defaultDPCD.dpd";
    // The buffer stays zero when the file cannot be read or holds a bad value.
    if (may_be_read(dpcd_path) && load_default_file(dpcd_path))
        parse_dpcd_file();
    show_dpcd_page(0);
    DPCDGrid->SetSelection(no_selection);

    apply_mode_controls(0);

    start_time = QDateTime::currentDateTime();
    // The default locale is the system's: the program never sets another.
    log_printf("Program started %s\n", start_time_text(start_time, QLocale()).c_str());
    log_printf("\n");
}
