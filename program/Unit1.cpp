#include "Unit1.h"

#include "Displayport_api_1.h"
#include "HexCell.h"
#include "StatusTexts.h"
#include "toolkit/Platform.h"

#include <algorithm>
#include <cctype>

TForm1 *Form1 = nullptr;
TStringList *file_lines = nullptr;
int32_t verbosity = 1;
std::string last_status_name;

TForm1::TForm1(QWidget *parent) : TForm(parent)
{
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

// Binds the handlers that the window has so far. The page handlers still to come
// (FormShow, the EDID, DPCD and Hardware pages) are bound here as their units arrive.
void TForm1::bind_events()
{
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

    MemoryGroup->OnClick = [this](TObject *Sender) { MemoryGroupClick(Sender); };
    ListBox1->OnClick = [this](TObject *Sender) { ListBox1Click(Sender); };
    ReadButton->OnClick = [this](TObject *Sender) { ReadButtonClick(Sender); };
    WriteButton->OnClick = [this](TObject *Sender) { WriteButtonClick(Sender); };
}

namespace {

bool contains_word(const std::string &parameter, const char *word)
{
    std::string lower = parameter;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find(word) != std::string::npos;
}

} // namespace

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
    if (flags != 0)
        SetDebug(flags);
}

void TForm1::FormCreate(TObject *)
{
    apply_debug_parameters(command_line_parameters());
}

void TForm1::VerboseRadioGroupClick(TObject *)
{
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
    Key = hex_key_filter(Key);
}

void TForm1::show_transferring()
{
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
    last_status_name = library_status_name(code);
    const std::string text = library_status_label_text(code);
    StatusLabel1->SetCaption(text);
    StatusLabel2->SetCaption(text);
    return code == QOR_SUCCESS;
}

bool TForm1::show_results_status(uint32_t word)
{
    if (word & QOR_RESULT_SUCCESSFUL)
        return true;
    if (const char *phrase = results_status_phrase(word))
        StatusLabel2->SetCaption(std::string("status = ") + phrase);
    return false;
}
