// The main window's design: every control with its name, caption, items, form default,
// font, colour and place. Handlers are bound in Unit1.cpp.
#include "Unit1.h"

#include "Displayport_api_1.h"
#include "Edid.h"

#include "toolkit/Fonts.h"
#include "toolkit/Latin1.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Client area in pixels. The page control gets 498 - 19 = 479 of the height and the status bar the
// rest.
constexpr int client_width = 719;
constexpr int client_height = 498;
constexpr int status_bar_height = 19;

// Sets the Qt object name from a Latin-1 string and returns the same control, so calls can be
// chained as place(named(new ...)).
template <typename Control>
Control *named(Control *control, const char *name)
{
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// Sets position and size and returns the control for chaining.
template <typename Control>
Control *place(Control *control, int x, int y, int width, int height)
{
    control->setGeometry(x, y, width, height);
    return control;
}

// A static label at (x, y), sized to its text unless a width is given; with a buddy,
// the labelled control takes the label's text as its accessible name.
TLabel *caption_label(QWidget *parent, const std::string &text, int x, int y, QWidget *buddy = nullptr,
                      int width = 0, bool centred = false, bool bold = false)
{
    auto *label = new TLabel(parent, text);
    label->SetBold(bold);
    // The label is sized to its text first, so an unset width (0) keeps that text width and the
    // height always comes from the font.
    label->adjustSize();
    label->setGeometry(x, y, width > 0 ? width : label->width(), label->height());
    label->SetCentred(centred);
    if (buddy) {
        label->setBuddy(buddy);
        // The buddy's accessible name is the label text exactly, so the leading and trailing text
        // of the caption carries over.
        buddy->setAccessibleName(qstr(text));
    }
    return label;
}

// Status captions have a fixed height of 16 pixels with centred text. Only the given width varies.
TLabel *status_label(QWidget *parent, const char *name, const std::string &caption, int x, int y, int width,
                     bool bold)
{
    auto *label = named(new TLabel(parent, caption), name);
    label->setGeometry(x, y, width, 16);
    label->SetCentred(true);
    label->SetBold(bold);
    return label;
}

// Buttons default to 75 x 25 pixels unless a width or height is passed.
TButton *button(QWidget *parent, const char *name, const std::string &caption, int x, int y, int width = 75,
                int height = 25)
{
    return place(named(new TButton(parent, caption), name), x, y, width, height);
}

// Every edit made here is 21 pixels high.
TEdit *edit(QWidget *parent, const char *name, const std::string &text, int x, int y, int width)
{
    return place(named(new TEdit(parent, text), name), x, y, width, 21);
}

// Byte grids allow range selection and in-place editing. The EDID highlighting depends on range
// selection to select whole grids.
TStringGrid *byte_grid(QWidget *parent, const char *name, int cols, int rows, int fixed_cols = 0, int fixed_rows = 0)
{
    auto *grid = named(new TStringGrid(parent, cols, rows, fixed_cols, fixed_rows), name);
    grid->SetGridLines(true);
    grid->SetRangeSelect(true);
    grid->SetEditing(true);
    return grid;
}

} // namespace

// Builds the window, then each page. The page-building calls at the end need the tab sheets
// created and added first, since each page function places its controls on its TabSheet.
void TForm1::create_form()
{
    SetCaption("Orvane");
    SetClientSize(client_width, client_height);
    setFont(sans_font(11));
    set_font_colour(this, clWindowText);
    // Only the Window role of the form's palette is changed, giving the button-face background.
    // The other roles keep the style's colours.
    QPalette face = palette();
    face.setColor(QPalette::Window, clBtnFace.qcolor());
    setPalette(face);

    // The absolute geometry here is overridden once the layout below takes the page control.
    PageControl1 = place(named(new TPageControl(this), "PageControl1"), 0, 0, client_width,
                         client_height - status_bar_height);
    TabSheet1 = named(new TTabSheet(), "TabSheet1");
    TabSheet2 = named(new TTabSheet(), "TabSheet2");
    TabSheet3 = named(new TTabSheet(), "TabSheet3");
    TabSheet5 = named(new TTabSheet(), "TabSheet5");
    TabSheet6 = named(new TTabSheet(), "TabSheet6");
    // Tab captions carry padding spaces to widen the tabs.
    PageControl1->AddPage(TabSheet1, "    Setup    ");
    PageControl1->AddPage(TabSheet2, "    EDID    ");
    PageControl1->AddPage(TabSheet3, "    DPCD    ");
    PageControl1->AddPage(TabSheet5, "    Log    ");
    PageControl1->AddPage(TabSheet6, "    Hardware    ");
    PageControl1->SetActivePage(TabSheet1);

    StatusBar1 = place(named(new TStatusBar(this), "StatusBar1"), 0, client_height - status_bar_height, client_width,
                       status_bar_height);
    // Panel 0 holds the GUI version. Panels 1 and 2 are overwritten by the connection test with
    // the firmware version and the connection status.
    StatusBar1->AddPanel("GUI Version 1.4", 200);
    StatusBar1->AddPanel("Firmware Version x", 240);
    StatusBar1->AddPanel("", 50);

    // The pages fill the client area above the status bar, also when the window grows.
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    frame->addWidget(PageControl1, 1);
    StatusBar1->setFixedHeight(status_bar_height);
    frame->addWidget(StatusBar1);

    // Created stopped with a 1500 ms interval. Nothing here starts it.
    Timer1 = named(new TTimer(this), "Timer1");
    Timer1->SetEnabled(false);
    Timer1->SetInterval(1500);

    // Each filter string alternates description and pattern separated by '|'. The EDID dialogs use
    // .dpe files and the DPCD dialogs .dpd.
    OpenDialog1 = new TOpenDialog();
    OpenDialog1->DefaultExt = ".dpe";
    OpenDialog1->Filter = "DP EDID  Data (*.dpe)|*.dpe|All Files (*.*)|*.*";
    SaveDialog1 = new TSaveDialog();
    SaveDialog1->DefaultExt = ".dpe";
    SaveDialog1->Filter = "DP EDID Data (*.dpe)|*.dpe|All Files (*.*)|*.*";
    OpenDialog2 = new TOpenDialog();
    OpenDialog2->DefaultExt = ".dpd";
    OpenDialog2->Filter = "DP DPCD  Data (*.dpd)|*.dpd|All Files (*.*)|*.*";
    SaveDialog2 = new TSaveDialog();
    SaveDialog2->DefaultExt = ".dpd";
    SaveDialog2->Filter = "DP DPCD Data (*.dpd)|*.dpd|All Files (*.*)|*.*";

    create_setup_page();
    create_edid_page();
    create_dpcd_page();
    create_log_page();
    create_hardware_page();
}

void TForm1::create_setup_page()
{
    // Setup page: mode, state, hot plug and EDID config radio groups, a hidden DP power panel, the
    // refresh button, and three status lamps with an auto-refresh check box.
    QWidget *page = TabSheet1;

    Panel2 = place(named(new TPanel(page), "Panel2"), 8, 8, 268, 176);
    ModeGroup = place(named(new TRadioGroup(Panel2, "Mode", {"Offline", "Snoop", "Sink", "Source"}), "ModeGroup"), 8,
                      6, 124, 162);
    ModeGroup->SetItemIndex(0);
    StateGroup = place(named(new TRadioGroup(Panel2, "State", {"Halt", "Run"}), "StateGroup"), 138, 6, 122, 162);
    StateGroup->SetItemIndex(0);

    Panel17 = place(named(new TPanel(page), "Panel17"), 284, 8, 250, 176);
    HotPlugGroup =
        place(named(new TRadioGroup(Panel17, "Hot Plug", {"Unplug", "Plugin"}), "HotPlugGroup"), 8, 6, 104, 162);
    HotPlugGroup->SetItemIndex(0);
    SendHPDButton = button(Panel17, "SendHPDButton", "Send HPD", 122, 36, 118, 27);
    // The sixteen pulse widths are listed in display text only. Callers read the chosen index, not
    // a number from the text.
    PulseWidthComboBox = place(named(new TComboBox(Panel17,
                                                   {"0.25ms", "0.45ms", "0.50ms IRQ", "0.55ms IRQ", "0.75ms IRQ",
                                                    "0.95ms IRQ", "1.00ms IRQ", "1.05ms", "1.50ms", "1.75ms", "1.95ms",
                                                    "2.00ms unplug", "2.05ms unplug", "2.50ms unplug", "3.00ms unplug",
                                                    "10 ms unplug"}),
                                     "PulseWidthComboBox"),
                               122, 112, 118, 22);
    // A drop-down count of 17 exceeds the 16 items, so the whole list shows without scrolling.
    PulseWidthComboBox->SetDropDownCount(17);
    // Index 6 selects "1.00ms IRQ" as the default.
    PulseWidthComboBox->SetItemIndex(6);
    caption_label(Panel17, "Pulse Width", 122, 95, PulseWidthComboBox);

    Panel29 = place(named(new TPanel(page), "Panel29"), 8, 192, 268, 84);
    EDIDConfigGroup = place(named(new TRadioGroup(Panel29, "EDID Config", {"Method 1", "Method 2"}), "EDIDConfigGroup"),
                            8, 6, 252, 72);
    EDIDConfigGroup->SetItemIndex(0);

    Panel30 = place(named(new TPanel(page), "Panel30"), 8, 284, 268, 76);
    DPPowerGroup = place(named(new TRadioGroup(Panel30, "DP Power"), "DPPowerGroup"), 8, 6, 252, 64);
    DPPowerPanel = place(named(new TPanel(DPPowerGroup, "Off"), "DPPowerPanel"), 16, 22, 90, 32);
    DPPowerPanel->SetColor(clNavy);
    DPPowerPanel->setFont(sans_font(11, true));
    DPPowerPanel->SetFontColour(clWhite);
    DPPowerPanel->SetBevelOuter(TBevelCut::bvNone);
    DPPowerPanel->SetBevelWidth(4);
    // The DP power group is built but kept hidden.
    Panel30->setVisible(false);

    RefreshButton = button(page, "RefreshButton", "Refresh", 284, 192, 250, 84);
    RefreshButton->setFont(sans_font(13, true));

    Panel27 = place(named(new TPanel(page), "Panel27"), 542, 8, 161, 268);
    // Each entry points at the form fields that receive the created shape and label, so one loop
    // builds all three lamps.
    const struct {
        TShape **shape;
        TLabel **label;
        const char *shape_name;
        const char *label_name;
        const char *caption;
    } lamps[] = {{&PlugShape, &PlugLabel, "PlugShape", "PlugLabel", "Plugged In"},
                 {&IRQShape, &IRQLabel, "IRQShape", "IRQLabel", "IRQ Pulse"},
                 {&ChangeShape, &ChangeLabel, "ChangeShape", "ChangeLabel", "HPD Changed"}};
    int lamp_y = 14;
    // Lamps sit 56 pixels apart at y = 14, 70 and 126. After the loop lamp_y is 182, so the check
    // box lands at 206.
    for (const auto &lamp : lamps) {
        *lamp.shape = place(named(new TShape(Panel27), lamp.shape_name), 14, lamp_y, 133, 36);
        // The label is inset 8 pixels from the shape's left and 9 from its top, lying over the 133
        // x 36 shape.
        TLabel *label = place(named(new TLabel(Panel27, lamp.caption), lamp.label_name), 22, lamp_y + 9, 117, 18);
        label->SetCentred(true);
        label->setFont(sans_font(11, true));
        label->SetFontColour(clWhite);
        label->SetColor(clBtnFace);
        *lamp.label = label;
        lamp_y += 56;
    }
    AutoUpdateCheckBox = place(named(new TCheckBox(Panel27, "Auto Refresh"), "AutoUpdateCheckBox"), 24, lamp_y + 24,
                               120, 20);

    StatusLabel1 = status_label(page, "StatusLabel1", "status", 8, 420, 695, true);
}

void TForm1::create_edid_page()
{
    QWidget *page = TabSheet2;
    constexpr int grid_x = 30;
    constexpr int grid_y = 40;
    constexpr int cell_w = 16;
    constexpr int cell_h = 14;

    EDIDGrid = byte_grid(page, "EDIDGrid", 16, 8);
    EDIDGrid->SetDefaultColWidth(cell_w);
    EDIDGrid->SetDefaultRowHeight(cell_h);
    // Default drawing is off, so the grid's own draw-cell handler paints every cell. That handler
    // chooses highlight colours from the section range or the selection.
    EDIDGrid->SetDefaultDrawing(false);
    // The grid is sized to its 16 x 8 cells before its width, height and frame are read for the
    // labels and buttons below.
    EDIDGrid->FitToCells();
    EDIDGrid->move(grid_x, grid_y);
    const int frame = EDIDGrid->frameWidth();
    caption_label(page, "EDID Raw", grid_x, 6, EDIDGrid, 0, false, true);
    static const char digits[] = "0123456789ABCDEF";
    // Column headings are one hex digit each, centred over a 17-pixel step (cell width plus grid
    // line). Column 3, for example, starts at 30 + frame + 51.
    for (int c = 0; c < 16; ++c)
        caption_label(page, std::string(1, digits[c]), grid_x + frame + c * (cell_w + 1), grid_y - 16, nullptr,
                      cell_w + 1, true);
    // Row headings read "00" to "70", the offset of each row's first byte in hex, placed 15 pixels
    // apart (cell height plus line).
    for (int r = 0; r < 8; ++r)
        caption_label(page, std::string(1, digits[r]) + "0", 6, grid_y + frame + r * (cell_h + 1), nullptr, 22);

    const int grid_w = EDIDGrid->width();
    const int below = grid_y + EDIDGrid->height();
    ChecksumLabel = status_label(page, "ChecksumLabel", "ChecksumLabel", grid_x, below + 10, grid_w, false);
    // Two buttons share the grid width with an 8-pixel gap. A grid 280 wide gives half = 136, and
    // the second button starts at 30 + 144.
    const int half = (grid_w - 8) / 2;
    EDIDReadFileButton = button(page, "EDIDReadFileButton", "Load from File", grid_x, below + 36, half);
    EDIDWriteFileButton = button(page, "EDIDWriteFileButton", "Save to File", grid_x + half + 8, below + 36, half);
    EDIDUploadButton = button(page, "EDIDUploadButton", "Read from DP", grid_x, below + 68, half);
    EDIDDownloadButton = button(page, "EDIDDownloadButton", "Write to DP", grid_x + half + 8, below + 68, half);
    EDIDStatusLabel = status_label(page, "EDIDStatusLabel", "EDIDStatusLabel", grid_x, below + 102, grid_w, false);

    // The section grids, titled above, several to a row where they fit; each row lists
    // its section numbers from left to right.
    const std::vector<std::vector<int>> rows = {{0, 1}, {2, 3, 4}, {6}, {7}, {8}, {9}, {10}, {5, 11, 12}};
    // Section grids stack from y = 8 in a column starting at x = 322, right of the raw grid.
    int y = 8;
    for (const auto &row : rows) {
        int x = 322;
        for (const int number : row) {
            const EdidSection &section = edid_sections[number];
            // Each section grid is one row with as many columns as the section has bytes.
            TStringGrid *grid = byte_grid(page, section.grid_name, section.size(), 1);
            grid->SetDefaultColWidth(cell_w);
            grid->SetDefaultRowHeight(cell_h);
            grid->FitToCells();
            grid->move(x, y + 15);
            TLabel *title = caption_label(page, section.title, x, y, grid);
            // The section table names the form field through a pointer to member, so the grid
            // created here becomes reachable as that field.
            this->*section.grid = grid;
            // The next grid in the row starts after the wider of its title and grid, plus a
            // 14-pixel gap.
            x += std::max(title->width(), grid->width()) + 14;
        }
        // Row height is taken from the first grid of the row: 15 for the title, the grid's height,
        // and a 14-pixel gap.
        y += 15 + (this->*edid_sections[row.front()].grid)->height() + 14;
    }
}

void TForm1::create_dpcd_page()
{
    QWidget *page = TabSheet3;

    // One fixed header column and row leave 16 x 16 = 256 byte cells. With track bar positions 0
    // to 7 that makes the 2048 bytes in the caption.
    DPCDGrid = byte_grid(page, "DPCDGrid", 17, 17, 1, 1);
    DPCDGrid->SetColWidth(0, 22);
    for (int c = 1; c < 17; ++c)
        DPCDGrid->SetColWidth(c, 20);
    DPCDGrid->SetDefaultRowHeight(18);
    DPCDGrid->FitToCells();
    DPCDGrid->move(8, 26);
    caption_label(page, "DPCD data (2048 bytes)", 8, 6, DPCDGrid, DPCDGrid->width(), true, true);

    const int grid_right = 8 + DPCDGrid->width();
    const int grid_bottom = 26 + DPCDGrid->height();
    // The track bar runs 0 to 7, one position per 256-byte page, and spans the grid's full height.
    DPCDTrackBar = place(named(new TTrackBar(page, 0, 7), "DPCDTrackBar"), grid_right + 6, 26, 32, DPCDGrid->height());
    DPCDTrackBar->SetPageSize(1);
    DPCDTrackBar->SetPosition(0);

    // Two legend lines per page, beside the track bar's positions.
    static const char *const legend[8][2] = {
        {"0  Receiver", "Capability"}, {"1  Link", "Configuration"}, {"2  Link / Sink", "Status"},
        {"3  Source", "Device"},       {"4  Sink", "Device"},        {"5  Branch", "Device"},
        {"6  Sink", "Control"},        {"7  Reserved", ""}};
    const int legend_x = grid_right + 40;
    const int first_tick = 26 + 8;
    // Spreads the eight legend entries over the grid height less 16. A 322-pixel grid gives (322 -
    // 16) / 7 = 43 pixels per step.
    const int tick_step = (DPCDGrid->height() - 16) / 7;
    for (int p = 0; p < 8; ++p) {
        const int tick_y = first_tick + p * tick_step;
        for (int line = 0; line < 2; ++line) {
            // Empty legend text is skipped. Only page 7 has an empty second line.
            if (!*legend[p][line])
                continue;
            // The second line is indented 12 pixels and set 13 below the first, which sits 8 above
            // its tick.
            TLabel *label = caption_label(page, legend[p][line], legend_x + (line ? 12 : 0), tick_y - 8 + line * 13);
            label->SetFontColour(clNavy);
        }
    }

    const int grid_w = DPCDGrid->width();
    DPCDStatusLabel = status_label(page, "DPCDStatusLabel", "status", 8, grid_bottom + 6, grid_w, false);
    const int half = (grid_w - 8) / 2;
    DPCDReadFileButton = button(page, "DPCDReadFileButton", "Load from File", 8, grid_bottom + 28, half);
    DPCDWriteFileButton = button(page, "DPCDWriteFileButton", "Save to File", 16 + half, grid_bottom + 28, half);
    DPCDUploadButton = button(page, "DPCDUploadButton", "Read from DP", 8, grid_bottom + 60, half);
    DPCDDownloadButton = button(page, "DPCDDownloadButton", "Write to DP", 16 + half, grid_bottom + 60, half);

    const int io_x = legend_x + 108;
    // The IO group ends 8 pixels inside a 711-pixel right edge, so its width follows from where
    // the legend ends.
    const int io_w = 711 - 8 - io_x;
    RadioGroup3 = place(named(new TRadioGroup(page, "DPCD IO"), "RadioGroup3"), io_x, 20, io_w, 250);
    QWidget *io = RadioGroup3;
    // The address and length edits start with "0x0000" and "2". They stretch to the group width
    // less 74 pixels.
    DPCDAddressEdit = edit(io, "DPCDAddressEdit", "0x0000", 62, 24, io_w - 74);
    caption_label(io, "Address", 12, 27, DPCDAddressEdit);
    DPCDLengthEdit = edit(io, "DPCDLengthEdit", "2", 62, 52, io_w - 74);
    caption_label(io, "Length", 12, 55, DPCDLengthEdit);
    DPCDDataEdit = edit(io, "DPCDDataEdit", "", 30, 104, io_w - 42);
    caption_label(io, "Data", 12, 86, DPCDDataEdit);
    caption_label(io, "8-bit bytes", 62, 86);
    caption_label(io, "0x", 12, 107);
    // Read and Write split the group width with an 8-pixel gap between 12-pixel margins.
    const int io_half = (io_w - 32) / 2;
    DPCDReadButton = button(io, "DPCDReadButton", "Read", 12, 142, io_half);
    DPCDWriteButton = button(io, "DPCDWriteButton", "Write", 20 + io_half, 142, io_half);
    DPCDStatusLabel2 = status_label(io, "DPCDStatusLabel2", "status", 8, 186, io_w - 16, false);
}

void TForm1::create_log_page()
{
    // The log page uses a layout, so the log text fills the tab as the window resizes.
    auto *layout = new QVBoxLayout(TabSheet5);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel24 = named(new TPanel(TabSheet5, "Program Log"), "Panel24");
    // The header panel keeps a fixed 49-pixel height, and the log below takes the stretch.
    Panel24->setFixedHeight(49);
    Panel24->setFont(sans_font(13, true));
    Panel24->SetCaptionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(Panel24);
    VerboseRadioGroup = place(
        named(new TRadioGroup(Panel24, "Verboseness", {"Normal", "Detailed"}, 2), "VerboseRadioGroup"), 480, 4, 220, 40);
    VerboseRadioGroup->setFont(sans_font(11));
    VerboseRadioGroup->SetItemIndex(0);

    ProgramLog = named(new TRichEdit(TabSheet5), "ProgramLog");
    ProgramLog->setFont(sans_font(11, true));
    set_font_colour(ProgramLog, clNavy);
    ProgramLog->setAccessibleName(QStringLiteral("Program Log"));
    layout->addWidget(ProgramLog, 1);
}

void TForm1::create_hardware_page()
{
    QWidget *page = TabSheet6;

    // The IO group starts at index 1, "EDID".
    MemoryGroup = place(named(new TRadioGroup(page, "IO Group", {"DP Controller HW", "EDID", "DPCD"}), "MemoryGroup"),
                        8, 8, 150, 88);
    MemoryGroup->SetItemIndex(1);

    AddressEdit = edit(page, "AddressEdit", "0x0000", 170, 26, 90);
    caption_label(page, "Address", 170, 10, AddressEdit);
    LengthEdit = edit(page, "LengthEdit", "2", 270, 26, 60);
    caption_label(page, "Length", 270, 10, LengthEdit);
    ReadButton = button(page, "ReadButton", "Read", 350, 24);
    WriteButton = button(page, "WriteButton", "Write", 434, 24);
    DataEdit = edit(page, "DataEdit", "", 188, 72, 321);
    caption_label(page, "Data", 170, 56, DataEdit);
    // The label is created through caption_label and then renamed, so code can find it as
    // DataLabel and change its text.
    DataLabel = named(caption_label(page, "16-bit MSB LSB pairs", 204, 56, nullptr, 300), "DataLabel");
    caption_label(page, "0x", 170, 75);

    StatusLabel2 = status_label(page, "StatusLabel2", "status", 8, 104, 501, true);

    // Thirteen whole lines of 13 pixels; the longer help pages scroll.
    constexpr int help_line_height = 13;
    // Height is 13 lines x 13 pixels = 169, matching the item height set below.
    ListBox1 = place(named(new TListBox(page), "ListBox1"), 8, 126, 501, 13 * help_line_height);
    ListBox1->setFrameShape(QFrame::NoFrame);
    ListBox1->setFont(sans_font(11));
    ListBox1->SetItemHeight(help_line_height);
    QPalette list_palette = ListBox1->palette();
    // The list's Base colour is set to the button face so it blends with the page.
    list_palette.setColor(QPalette::Base, clBtnFace.qcolor());
    ListBox1->setPalette(list_palette);
    set_font_colour(ListBox1, clNavy);
    ListBox1->setAccessibleName(QStringLiteral("Register help"));

    RadioGroup1 = place(named(new TRadioGroup(page, "Trigger In", {" x", " x", " x"}), "RadioGroup1"), 522, 8, 88, 88);
    RadioGroup2 = place(named(new TRadioGroup(page, "Trigger Out", {" x", " x", " x"}), "RadioGroup2"), 616, 8, 88, 88);
    // Both trigger groups are built with placeholder items and left disabled.
    RadioGroup1->setEnabled(false);
    RadioGroup2->setEnabled(false);

    PanelEthernet = place(named(new TPanel(page, "Ethernet Interface"), "PanelEthernet"), 522, 104, 182, 168);
    PanelEthernet->SetCaptionAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The address edit starts with the library's default device address and the port edit with
    // 40010. Their change handlers pass edits on to the device settings.
    SocketIPEdit = edit(PanelEthernet, "SocketIPEdit", QOR_DEFAULT_DEVICE_IP, 12, 48, 158);
    caption_label(PanelEthernet, "Target IP Address", 12, 32, SocketIPEdit);
    SocketPortEdit = edit(PanelEthernet, "SocketPortEdit", "40010", 12, 96, 80);
    caption_label(PanelEthernet, "Target Port", 12, 80, SocketPortEdit);
    SocketButton = button(PanelEthernet, "SocketButton", "Test", 12, 130, 158);
}
