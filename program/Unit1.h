#pragma once
// The main window TForm1 and the process-wide state of its unit.
#include "toolkit/Button.h"
#include "toolkit/CheckBox.h"
#include "toolkit/ComboBox.h"
#include "toolkit/Edit.h"
#include "toolkit/FileDialog.h"
#include "toolkit/Form.h"
#include "toolkit/Label.h"
#include "toolkit/ListBox.h"
#include "toolkit/PageControl.h"
#include "toolkit/Panel.h"
#include "toolkit/RadioGroup.h"
#include "toolkit/RichEdit.h"
#include "toolkit/Shape.h"
#include "toolkit/StatusBar.h"
#include "toolkit/StringGrid.h"
#include "toolkit/StringList.h"
#include "toolkit/Timer.h"
#include "toolkit/TrackBar.h"

#include <QDateTime>
#include <QLocale>
#include <cstdint>
#include <string>
#include <vector>

class TForm1 : public TForm
{
public:
    // Builds every control with its design values, binds the handlers and runs FormCreate.
    explicit TForm1(QWidget *parent = nullptr);
    // The file dialogs are no widgets of the window, so the window frees them itself.
    ~TForm1() override;

    TPageControl *PageControl1;
    TTabSheet *TabSheet1;
    TTabSheet *TabSheet2;
    TTabSheet *TabSheet3;
    TTabSheet *TabSheet5;
    TTabSheet *TabSheet6;
    TStatusBar *StatusBar1;
    TTimer *Timer1;
    TOpenDialog *OpenDialog1;
    TSaveDialog *SaveDialog1;
    TOpenDialog *OpenDialog2;
    TSaveDialog *SaveDialog2;

    // Setup page
    TPanel *Panel2;
    TRadioGroup *ModeGroup;
    TRadioGroup *StateGroup;
    TPanel *Panel17;
    TRadioGroup *HotPlugGroup;
    TButton *SendHPDButton;
    TComboBox *PulseWidthComboBox;
    TPanel *Panel29;
    TRadioGroup *EDIDConfigGroup;
    TPanel *Panel30;
    TRadioGroup *DPPowerGroup;
    TPanel *DPPowerPanel;
    TButton *RefreshButton;
    TPanel *Panel27;
    TShape *PlugShape;
    TShape *IRQShape;
    TShape *ChangeShape;
    TLabel *PlugLabel;
    TLabel *IRQLabel;
    TLabel *ChangeLabel;
    TCheckBox *AutoUpdateCheckBox;
    TLabel *StatusLabel1;

    // EDID page
    TStringGrid *EDIDGrid;
    TLabel *ChecksumLabel;
    TButton *EDIDReadFileButton;
    TButton *EDIDUploadButton;
    TButton *EDIDWriteFileButton;
    TButton *EDIDDownloadButton;
    TLabel *EDIDStatusLabel;
    TStringGrid *HeaderGrid;
    TStringGrid *ProductIDGrid;
    TStringGrid *VersionGrid;
    TStringGrid *FeaturesGrid;
    TStringGrid *ColorGrid;
    TStringGrid *ETimingGrid;
    TStringGrid *STimingGrid;
    TStringGrid *Timing1Grid;
    TStringGrid *Timing2Grid;
    TStringGrid *Timing3Grid;
    TStringGrid *Timing4Grid;
    TStringGrid *ExtensionGrid;
    TStringGrid *ChecksumGrid;

    // DPCD page
    TStringGrid *DPCDGrid;
    TTrackBar *DPCDTrackBar;
    TLabel *DPCDStatusLabel;
    TButton *DPCDReadFileButton;
    TButton *DPCDWriteFileButton;
    TButton *DPCDUploadButton;
    TButton *DPCDDownloadButton;
    TRadioGroup *RadioGroup3;
    TEdit *DPCDAddressEdit;
    TEdit *DPCDLengthEdit;
    TEdit *DPCDDataEdit;
    TButton *DPCDReadButton;
    TButton *DPCDWriteButton;
    TLabel *DPCDStatusLabel2;

    // Log page
    TPanel *Panel24;
    TRadioGroup *VerboseRadioGroup;
    TRichEdit *ProgramLog;

    // Hardware page
    TRadioGroup *MemoryGroup;
    TEdit *AddressEdit;
    TEdit *LengthEdit;
    TEdit *DataEdit;
    TLabel *DataLabel;
    TButton *ReadButton;
    TButton *WriteButton;
    TLabel *StatusLabel2;
    TListBox *ListBox1;
    TRadioGroup *RadioGroup1;
    TRadioGroup *RadioGroup2;
    TPanel *PanelEthernet;
    TEdit *SocketPortEdit;
    TEdit *SocketIPEdit;
    TButton *SocketButton;

    void FormCreate(TObject *Sender);
    // The first show: file_lines, the labels, the Hardware page's layout, the default
    // data files into the EDID and DPCD pages, the Setup page for Offline and the first
    // log lines. No instrument call.
    void FormShow(TObject *Sender);
    void VerboseRadioGroupClick(TObject *Sender);
    void EDIDGridKeyPress(TObject *Sender, char &Key);

    // Setup page.
    void ModeGroupClick(TObject *Sender);
    void StateGroupClick(TObject *Sender);
    void HotPlugGroupClick(TObject *Sender);
    void SendHPDButtonClick(TObject *Sender);
    void DPPowerPanelClick(TObject *Sender);
    void RefreshButtonClick(TObject *Sender);
    void Timer1Timer(TObject *Sender);
    void AutoUpdateCheckBoxClick(TObject *Sender);
    // Reads version, mode, state, hot plug and DP power back into the page; logs nothing.
    void refresh_setup_page();
    // Enables and disables the page's groups for mode index 0 Offline, 1 Snoop, 2 Sink,
    // 3 Source; any other value changes nothing.
    void apply_mode_controls(int mode);
    // Lights the lamps: bit 0 plugged in, bit 1 IRQ pulse, bit 2 HPD changed.
    void show_hotplug_indicators(uint8_t bits);

    // Instrument address and connection test (Hardware page, "Ethernet Interface").
    void SocketIPEditChange(TObject *Sender);
    void SocketPortEditChange(TObject *Sender);
    void SocketButtonClick(TObject *Sender);
    // Reads the firmware version to prove the connection; true when it was read.
    bool test_connection();
    void clear_status_labels();

    // EDID page (Unit1Edid.cpp): the data file buttons.
    void EDIDReadFileButtonClick(TObject *Sender);
    void EDIDWriteFileButtonClick(TObject *Sender);
    // Highlighting and hover: a section grid under the pointer highlights its bytes in
    // EDIDGrid; the pointer over EDIDGrid selects the section grid of the byte under it.
    void clear_edid_highlight();
    void HeaderGridMouseEnter(TObject *Sender);
    void ProductIDGridMouseEnter(TObject *Sender);
    void VersionGridMouseEnter(TObject *Sender);
    void FeaturesGridMouseEnter(TObject *Sender);
    void ColorGridMouseEnter(TObject *Sender);
    void ETimingGridMouseEnter(TObject *Sender);
    void STimingGridMouseEnter(TObject *Sender);
    void Timing1GridMouseEnter(TObject *Sender);
    void Timing2GridMouseEnter(TObject *Sender);
    void Timing3GridMouseEnter(TObject *Sender);
    void Timing4GridMouseEnter(TObject *Sender);
    void ExtensionGridMouseEnter(TObject *Sender);
    void ChecksumGridMouseEnter(TObject *Sender);
    void HeaderGridMouseLeave(TObject *Sender);
    void Timing1GridMouseLeave(TObject *Sender);
    void Timing2GridMouseLeave(TObject *Sender);
    void Timing3GridMouseLeave(TObject *Sender);
    void Timing4GridMouseLeave(TObject *Sender);
    void EDIDGridDrawCell(TObject *Sender, int ACol, int ARow, const TRect &Rect, TGridDrawState State);
    void EDIDGridMouseMove(TObject *Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    void EDIDGridMouseLeave(TObject *Sender);
    void clear_section_selection();
    // Shows every cell of the section's grid selected; a number above 12 does nothing.
    void select_section_grid(uint32_t section);
    // Editing: every change of a cell editor's text stores its byte at once.
    void EDIDGridSetEditText(TObject *Sender, int ACol, int ARow, const std::string &Value);
    void HeaderGridSetEditText(TObject *Sender, int ACol, int ARow, const std::string &Value);
    void ProductIDGridSetEditText(TObject *Sender, int ACol, int ARow, const std::string &Value);
    void VersionGridSetEditText(TObject *Sender, int ACol, int ARow, const std::string &Value);
    void FeaturesGridSetEditText(TObject *Sender, int ACol, int ARow, const std::string &Value);
    void ColorGridSetEditText(TObject *Sender, int ACol, int ARow, const std::string &Value);
    void ETimingGridSetEditText(TObject *Sender, int ACol, int ARow, const std::string &Value);
    void STimingGridSetEditText(TObject *Sender, int ACol, int ARow, const std::string &Value);
    void ExtensionGridSetEditText(TObject *Sender, int ACol, int ARow, const std::string &Value);
    void ChecksumGridSetEditText(TObject *Sender, int ACol, int ARow, const std::string &Value);
    void Timing1GridSetEditText(TObject *Sender, int ACol, int ARow, const std::string &Value);
    void Timing2GridSetEditText(TObject *Sender, int ACol, int ARow, const std::string &Value);
    void Timing3GridSetEditText(TObject *Sender, int ACol, int ARow, const std::string &Value);
    void Timing4GridSetEditText(TObject *Sender, int ACol, int ARow, const std::string &Value);
    void Timing1GridKeyPress(TObject *Sender, char &Key);
    void Timing2GridKeyPress(TObject *Sender, char &Key);
    void Timing3GridKeyPress(TObject *Sender, char &Key);
    void Timing4GridKeyPress(TObject *Sender, char &Key);
    void Timing1GridClick(TObject *Sender);
    void Timing1GridMouseMove(TObject *Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    void Timing2GridMouseMove(TObject *Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    void Timing3GridMouseMove(TObject *Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    void Timing4GridMouseMove(TObject *Sender, Qt::KeyboardModifiers Shift, int X, int Y);

    // DPCD page.
    void DPCDTrackBarChange(TObject *Sender);
    void DPCDGridSetEditText(TObject *Sender, int ACol, int ARow, const std::string &Value);
    void DPCDWriteFileButtonClick(TObject *Sender);
    void DPCDReadFileButtonClick(TObject *Sender);
    void DPCDReadButtonClick(TObject *Sender);
    void DPCDWriteButtonClick(TObject *Sender);

    // "Read from DP" and "Write to DP" of the EDID and DPCD pages (Unit1Transfers.cpp):
    // the whole buffer in 8-byte requests, each result polled, up to the first failure.
    void EDIDUploadButtonClick(TObject *Sender);
    void EDIDDownloadButtonClick(TObject *Sender);
    void DPCDUploadButtonClick(TObject *Sender);
    void DPCDDownloadButtonClick(TObject *Sender);

    // The EDID method flag: bit 31 when the Setup page's "EDID Config" selects
    // "Method 2", which EDID requests carry in their address; otherwise 0.
    uint32_t edid_method_flag() const;

    // Status texts of the main window's labels.
    void show_transferring();
    void show_io_in_progress();
    bool show_library_status(uint32_t code);
    bool show_results_status(uint32_t word);

    // Hardware page: registers, EDID and DPCD by address, and the register help.
    void ReadButtonClick(TObject *Sender);
    void WriteButtonClick(TObject *Sender);
    // DataEdit := the first length bytes of data as upper-case hexadecimal digits.
    void show_register_data(uint32_t length, const uint8_t *data);
    // Fills the first length bytes of data from DataEdit and shows exactly those bytes.
    void parse_register_data(uint32_t length, uint8_t *data);
    void MemoryGroupClick(TObject *Sender);
    void ListBox1Click(TObject *Sender);
    // Fills ListBox1 with help page 1-11, or the list of groups for any other page.
    void show_register_help(int page);

private:
    // Control construction, one page each (Unit1Form.cpp).
    void create_form();
    void create_setup_page();
    void create_edid_page();
    void create_dpcd_page();
    void create_log_page();
    void create_hardware_page();
    void bind_events();
    uint32_t read_setup_page();
    // The DP power panel showing on or off: caption, colour and, when asked, the bevel.
    void show_dp_power(bool on, bool with_bevel);
    // The EDID page's shared steps: entering section grid s, storing a section grid's
    // byte base + column, and a Timing grid's edit and key filter for descriptor k.
    void highlight_section(int section);
    void edit_section_byte(int base, int ACol, int ARow, const std::string &Value);
    void edit_timing_byte(int k, int ACol, int ARow, const std::string &Value);
    void filter_timing_key(TObject *Sender, int k, char &Key);
    void track_timing_pointer(TStringGrid *grid, int X, int Y);

    // What a Hardware page click moves: the IO Group item, the address handed to the
    // access layer and the byte count.
    struct RegisterRange {
        int target;
        uint32_t address;
        uint32_t length;
    };
    // Takes the address and length from their edits, brought into the target's shape
    // with every correction written back; false when no IO Group item is chosen.
    bool take_register_range(RegisterRange &range);
};

// The one main window.
extern TForm1 *Form1;
// The list of text lines every data file is loaded into and saved from; created by the
// show handler and never freed.
extern TStringList *file_lines;
// 1 "Normal", 2 "Detailed"; gates the hardware access layer's log lines.
extern int32_t verbosity;
// Name found by the last show_library_status, or empty.
extern std::string last_status_name;
// Set while refresh_setup_page runs: the radio groups it moves must not write back.
extern bool refreshing;
// The byte range highlighted in EDIDGrid while a section grid is under the pointer;
// both -1 when none is.
extern int32_t highlight_first;
extern int32_t highlight_last;
// Section whose grid shows selected while the pointer is over EDIDGrid; -1 outside it.
extern int32_t hovered_section;
// The Timing grid cell under the pointer, as (row << 4) | column, -1 on no cell; and its
// value at the last click on a Timing grid, which decides the Timing grids' key filter.
extern int32_t hovered_timing_cell;
extern int32_t clicked_timing_cell;

// The register help page shown while the register block is chosen: 1-11 a group's
// page, anything else the list of groups.
extern int32_t register_help_page;

// Local time of the window's first show, for the first log line.
extern QDateTime start_time;
// A time as the first log line shows it, with the locale's day and month names and its
// morning or afternoon designator: "Wednesday December 9, 2026 4:09:51 AM".
std::string start_time_text(const QDateTime &time, const QLocale &locale);

// "Firmware Version " and the 8 version bytes as 16 upper-case hex digits.
std::string firmware_version_text(const uint8_t *version);
// The decimal prefix of a port text: blanks skipped, an optional sign, then digits up to
// the first other character; no digits give 0.
uint32_t port_number_of(const std::string &text);

// DebugFlags of the command-line parameters (the program's own path excluded): bit 0
// "debug", bit 1 "packet", bit 2 "socket", bit 31 "keep", each found anywhere in a
// parameter without regard to case.
uint32_t debug_flags_of(const std::vector<std::string> &parameters);
// Hands the parameters' DebugFlags to the library, only when any bit is set.
void apply_debug_parameters(const std::vector<std::string> &parameters);
