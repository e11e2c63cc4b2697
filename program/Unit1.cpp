/*
 * Builds the main window and binds every control's event to its TForm1 handler. It also holds the
 * window's shared status helpers: the grids' hex key filter, the EDID method flag and the texts of
 * StatusLabel1 and StatusLabel2. When the window is created, words on the command line turn on the
 * library's debug flags. The name of the library status shown last is kept in last_status_name,
 * and the Log page's choice is kept in verbosity.
 */
#include "Unit1.h"

#include "Displayport_api_1.h"
#include "Edid.h"
#include "HexCell.h"
#include "StatusTexts.h"
#include "toolkit/Platform.h"

#include <algorithm>
#include <cctype>

TForm1 *Form1 = nullptr;
TStringList *file_lines = nullptr;
// Starts at 1, "Normal", until the Log page changes it.
int32_t verbosity = 1;
std::string last_status_name;

TForm1::TForm1(QWidget *parent) : TForm(parent)
{
    // Order matters: bind_events dereferences the controls that create_form builds, and FormCreate
    // runs last, once every handler is bound.
    create_form();
    bind_events();
    FormCreate(this);
}

TForm1::~TForm1()
{
    delete OpenDialog1;
    delete SaveDialog1;
    delete OpenDialog2;
    delete SaveDialog2;
}

// Binds every handler of the window's controls, page by page.
void TForm1::bind_events()
{
    OnShow = [this](TObject *Sender) { FormShow(Sender); };
    VerboseRadioGroup->OnClick = [this](TObject *Sender) { VerboseRadioGroupClick(Sender); };

    ModeGroup->OnClick = [this](TObject *Sender) { ModeGroupClick(Sender); };
    StateGroup->OnClick = [this](TObject *Sender) { StateGroupClick(Sender); };
    HotPlugGroup->OnClick = [this](TObject *Sender) { HotPlugGroupClick(Sender); };
    SendHPDButton->OnClick = [this](TObject *Sender) { SendHPDButtonClick(Sender); };
    DPPowerPanel->OnClick = [this](TObject *Sender) { DPPowerPanelClick(Sender); };
    RefreshButton->OnClick = [this](TObject *Sender) { RefreshButtonClick(Sender); };
    Timer1->OnTimer = [this](TObject *Sender) { Timer1Timer(Sender); };
    AutoUpdateCheckBox->OnClick = [this](TObject *Sender) { AutoUpdateCheckBoxClick(Sender); };

    SocketIPEdit->OnChange = [this](TObject *Sender) { SocketIPEditChange(Sender); };
    SocketPortEdit->OnChange = [this](TObject *Sender) { SocketPortEditChange(Sender); };
    SocketButton->OnClick = [this](TObject *Sender) { SocketButtonClick(Sender); };

    // EDID page.
    EDIDReadFileButton->OnClick = [this](TObject *Sender) { EDIDReadFileButtonClick(Sender); };
    EDIDWriteFileButton->OnClick = [this](TObject *Sender) { EDIDWriteFileButtonClick(Sender); };
    // Generic lambdas forward whatever arguments the grid's event passes, so the handler's own
    // parameter list has to accept them.
    EDIDGrid->OnDrawCell = [this](auto &&...a) { EDIDGridDrawCell(a...); };
    EDIDGrid->OnMouseMove = [this](auto &&...a) { EDIDGridMouseMove(a...); };
    EDIDGrid->OnMouseLeave = [this](TObject *Sender) { EDIDGridMouseLeave(Sender); };
    EDIDGrid->OnSetEditText = [this](auto &&...a) { EDIDGridSetEditText(a...); };
    EDIDGrid->OnKeyPress = [this](TObject *Sender, char &Key) { EDIDGridKeyPress(Sender, Key); };
    // The descriptors' Timing grids have key and leave handlers of their own, below.
    for (int number = 0; number < edid_section_count; ++number) {
        // Sections in the descriptor range are skipped, so their grids keep only the Timing
        // handlers bound below.
        if (number >= first_descriptor_section && number <= last_descriptor_section)
            continue;
        // edid_sections holds, for each section, a pointer to the TForm1 member that holds its
        // grid, read here through this.
        TStringGrid *grid = this->*edid_sections[number].grid;
        // Every section grid outside the descriptors takes the same hex key filter as EDIDGrid and
        // shares HeaderGridMouseLeave as its leave handler.
        grid->OnKeyPress = [this](TObject *Sender, char &Key) { EDIDGridKeyPress(Sender, Key); };
        grid->OnMouseLeave = [this](TObject *Sender) { HeaderGridMouseLeave(Sender); };
    }
    HeaderGrid->OnMouseEnter = [this](TObject *Sender) { HeaderGridMouseEnter(Sender); };
    ProductIDGrid->OnMouseEnter = [this](TObject *Sender) { ProductIDGridMouseEnter(Sender); };
    VersionGrid->OnMouseEnter = [this](TObject *Sender) { VersionGridMouseEnter(Sender); };
    FeaturesGrid->OnMouseEnter = [this](TObject *Sender) { FeaturesGridMouseEnter(Sender); };
    ColorGrid->OnMouseEnter = [this](TObject *Sender) { ColorGridMouseEnter(Sender); };
    ETimingGrid->OnMouseEnter = [this](TObject *Sender) { ETimingGridMouseEnter(Sender); };
    STimingGrid->OnMouseEnter = [this](TObject *Sender) { STimingGridMouseEnter(Sender); };
    Timing1Grid->OnMouseEnter = [this](TObject *Sender) { Timing1GridMouseEnter(Sender); };
    Timing2Grid->OnMouseEnter = [this](TObject *Sender) { Timing2GridMouseEnter(Sender); };
    Timing3Grid->OnMouseEnter = [this](TObject *Sender) { Timing3GridMouseEnter(Sender); };
    Timing4Grid->OnMouseEnter = [this](TObject *Sender) { Timing4GridMouseEnter(Sender); };
    ExtensionGrid->OnMouseEnter = [this](TObject *Sender) { ExtensionGridMouseEnter(Sender); };
    ChecksumGrid->OnMouseEnter = [this](TObject *Sender) { ChecksumGridMouseEnter(Sender); };
    Timing1Grid->OnMouseLeave = [this](TObject *Sender) { Timing1GridMouseLeave(Sender); };
    Timing2Grid->OnMouseLeave = [this](TObject *Sender) { Timing2GridMouseLeave(Sender); };
    Timing3Grid->OnMouseLeave = [this](TObject *Sender) { Timing3GridMouseLeave(Sender); };
    Timing4Grid->OnMouseLeave = [this](TObject *Sender) { Timing4GridMouseLeave(Sender); };
    HeaderGrid->OnSetEditText = [this](auto &&...a) { HeaderGridSetEditText(a...); };
    ProductIDGrid->OnSetEditText = [this](auto &&...a) { ProductIDGridSetEditText(a...); };
    VersionGrid->OnSetEditText = [this](auto &&...a) { VersionGridSetEditText(a...); };
    FeaturesGrid->OnSetEditText = [this](auto &&...a) { FeaturesGridSetEditText(a...); };
    ColorGrid->OnSetEditText = [this](auto &&...a) { ColorGridSetEditText(a...); };
    ETimingGrid->OnSetEditText = [this](auto &&...a) { ETimingGridSetEditText(a...); };
    STimingGrid->OnSetEditText = [this](auto &&...a) { STimingGridSetEditText(a...); };
    ExtensionGrid->OnSetEditText = [this](auto &&...a) { ExtensionGridSetEditText(a...); };
    ChecksumGrid->OnSetEditText = [this](auto &&...a) { ChecksumGridSetEditText(a...); };
    Timing1Grid->OnSetEditText = [this](auto &&...a) { Timing1GridSetEditText(a...); };
    Timing2Grid->OnSetEditText = [this](auto &&...a) { Timing2GridSetEditText(a...); };
    Timing3Grid->OnSetEditText = [this](auto &&...a) { Timing3GridSetEditText(a...); };
    Timing4Grid->OnSetEditText = [this](auto &&...a) { Timing4GridSetEditText(a...); };
    Timing1Grid->OnKeyPress = [this](TObject *Sender, char &Key) { Timing1GridKeyPress(Sender, Key); };
    Timing2Grid->OnKeyPress = [this](TObject *Sender, char &Key) { Timing2GridKeyPress(Sender, Key); };
    Timing3Grid->OnKeyPress = [this](TObject *Sender, char &Key) { Timing3GridKeyPress(Sender, Key); };
    Timing4Grid->OnKeyPress = [this](TObject *Sender, char &Key) { Timing4GridKeyPress(Sender, Key); };
    Timing1Grid->OnMouseMove = [this](auto &&...a) { Timing1GridMouseMove(a...); };
    Timing2Grid->OnMouseMove = [this](auto &&...a) { Timing2GridMouseMove(a...); };
    Timing3Grid->OnMouseMove = [this](auto &&...a) { Timing3GridMouseMove(a...); };
    Timing4Grid->OnMouseMove = [this](auto &&...a) { Timing4GridMouseMove(a...); };
    // All four Timing grids share Timing1GridClick, which receives the clicked grid as Sender.
    for (TStringGrid *grid : {Timing1Grid, Timing2Grid, Timing3Grid, Timing4Grid})
        grid->OnClick = [this](TObject *Sender) { Timing1GridClick(Sender); };

    // DPCD page.
    DPCDGrid->OnKeyPress = [this](TObject *Sender, char &Key) { EDIDGridKeyPress(Sender, Key); };
    DPCDGrid->OnSetEditText = [this](TObject *Sender, int ACol, int ARow, const std::string &Value) {
        DPCDGridSetEditText(Sender, ACol, ARow, Value);
    };
    DPCDTrackBar->OnChange = [this](TObject *Sender) { DPCDTrackBarChange(Sender); };
    DPCDReadFileButton->OnClick = [this](TObject *Sender) { DPCDReadFileButtonClick(Sender); };
    DPCDWriteFileButton->OnClick = [this](TObject *Sender) { DPCDWriteFileButtonClick(Sender); };
    DPCDReadButton->OnClick = [this](TObject *Sender) { DPCDReadButtonClick(Sender); };
    DPCDWriteButton->OnClick = [this](TObject *Sender) { DPCDWriteButtonClick(Sender); };

    // EDID and DPCD page transfers.
    EDIDUploadButton->OnClick = [this](TObject *Sender) { EDIDUploadButtonClick(Sender); };
    EDIDDownloadButton->OnClick = [this](TObject *Sender) { EDIDDownloadButtonClick(Sender); };
    DPCDUploadButton->OnClick = [this](TObject *Sender) { DPCDUploadButtonClick(Sender); };
    DPCDDownloadButton->OnClick = [this](TObject *Sender) { DPCDDownloadButtonClick(Sender); };

    // Hardware page.
    MemoryGroup->OnClick = [this](TObject *Sender) { MemoryGroupClick(Sender); };
    ListBox1->OnClick = [this](TObject *Sender) { ListBox1Click(Sender); };
    ReadButton->OnClick = [this](TObject *Sender) { ReadButtonClick(Sender); };
    WriteButton->OnClick = [this](TObject *Sender) { WriteButtonClick(Sender); };
}

namespace {

// Lower-cases a copy of the parameter and searches it for word as a substring, so "-DEBUG" and
// "nodebug" both match "debug". word itself must be lower case, since only the parameter is
// lowered.
bool contains_word(const std::string &parameter, const char *word)
{
    std::string lower = parameter;
    // Each char goes through unsigned char because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find(word) != std::string::npos;
}

} // namespace

// ORs in the bit of every word found in any parameter, so repeated words are harmless. E.g.
// {"-Debug", "packets"} gives the debug and packet bits, bits 0 and 1, which is 0x3; no parameters
// give 0.
uint32_t debug_flags_of(const std::vector<std::string> &parameters)
{
    struct Word {
        const char *text;
        uint32_t bit;
    };
    static constexpr Word words[] = {
        {"debug", QOR_DEBUG_CALLS}, {"packet", QOR_DEBUG_PACKETS}, {"socket", QOR_DEBUG_SOCKET}, {"keep", QOR_DEBUG_KEEP}};
    uint32_t flags = 0;
    for (const std::string &parameter : parameters)
        for (const Word &word : words)
            if (contains_word(parameter, word.text))
                flags |= word.bit;
    return flags;
}

void apply_debug_parameters(const std::vector<std::string> &parameters)
{
    const uint32_t flags = debug_flags_of(parameters);
    // When no word is found, SetDebug is not called, so the library keeps whatever debug setting
    // it has.
    if (flags != 0)
        SetDebug(flags);
}

void TForm1::FormCreate(TObject *)
{
    apply_debug_parameters(command_line_parameters());
}

void TForm1::VerboseRadioGroupClick(TObject *)
{
    // Item 0 sets 1 and item 1 sets 2; no selection (-1) or any other index leaves verbosity as it
    // was.
    switch (VerboseRadioGroup->ItemIndex()) {
    case 0:
        verbosity = 1;
        break;
    case 1:
        verbosity = 2;
        break;
    default:
        break;
    }
}

void TForm1::EDIDGridKeyPress(TObject *, char &Key)
{
    // hex_key_filter returns 0 for a key to drop and upper-cases a-f; e.g. 'b' becomes 'B' and 'g'
    // becomes 0.
    Key = hex_key_filter(Key);
}

uint32_t TForm1::edid_method_flag() const
{
    // Only item 1 sets the flag; item 0 and no selection (-1) give 0.
    return EDIDConfigGroup->ItemIndex() == 1 ? 0x80000000u : 0;
}

void TForm1::show_transferring()
{
    // Each progress text clears the other label, so a status from the previous action is not left
    // beside it.
    StatusLabel2->SetCaption("transferring . .");
    StatusLabel1->SetCaption("");
}

void TForm1::show_io_in_progress()
{
    StatusLabel1->SetCaption("DP IO in progress . .");
    StatusLabel2->SetCaption("");
}

bool TForm1::show_library_status(uint32_t code)
{
    // A code without a name stores an empty name here, while the labels show its "unknown error"
    // text.
    last_status_name = library_status_name(code);
    const std::string text = library_status_label_text(code);
    StatusLabel1->SetCaption(text);
    StatusLabel2->SetCaption(text);
    // Both labels get the same text whichever page is showing; the result is true only for
    // QOR_SUCCESS.
    return code == QOR_SUCCESS;
}

bool TForm1::show_results_status(uint32_t word)
{
    // The successful bit decides alone: a word with bit 31 and error bits set is still a success,
    // and neither label changes.
    if (word & QOR_RESULT_SUCCESSFUL)
        return true;
    // Only StatusLabel2 is written. E.g. a word with bits 19 and 18 set but not 31 shows "status =
    // aux channel nack", the nack taking precedence over the defer.
    StatusLabel2->SetCaption("status = " + results_failure_cause(word));
    return false;
}
