// The EDID page: loading and saving EDID data files, the highlighting that ties the raw
// grid to the section grids under the mouse pointer, and the editing of every byte in
// place, in the raw grid, in the section grids and as characters in text descriptors.
#include "Unit1.h"

#include "Edid.h"
#include "HexCell.h"
#include "Utilities.h"
#include "UtilitiesLog.h"
#include "toolkit/Platform.h"

int32_t highlight_first = -1;
int32_t highlight_last = -1;
int32_t hovered_section = -1;
int32_t hovered_timing_cell = 0;
int32_t clicked_timing_cell = 0;

namespace {

// A selection of one cell at column 20, row 20 lies outside every grid of the page, so
// that no cell shows selected.
constexpr TGridRect no_cell{20, 20, 20, 20};
constexpr TGridRect all_raw_cells{0, 0, 15, 7};
constexpr TGridRect all_section_cells{0, 0, 20, 20};

// The hover index of a cell, (row << 4) | column; a point on no cell gives -1.
int32_t cell_index(int col, int row)
{
    return col < 0 || row < 0 ? -1 : (row << 4) | col;
}

// EDIDGrid's current cell, on which a typed key opens the editor. The highlight's
// selections move the current cell (off the grid, then to the first cell), so the
// highlight keeps the user's cell here and puts it back while a section grid is under the
// pointer: text typed then shows in that cell, not in cell (0, 0).
int kept_raw_col = -1;
int kept_raw_row = -1;

// EDIDGrid's cell of byte index shows the byte in hex.
void show_raw_byte(TStringGrid *grid, int index)
{
    grid->SetCell(index % 16, index / 16, bytes_to_hex_text(1, &edid_buffer[index]));
}

} // namespace

void TForm1::EDIDReadFileButtonClick(TObject *)
{
    OpenDialog1->InitialDir = executable_folder();
    if (!OpenDialog1->Execute())
        return;
    file_lines->LoadFromFile(OpenDialog1->FileName);
    // A file with a bad value has shown its message box; the page keeps what it showed.
    if (!parse_edid_file()) {
        log_printf("Reading EDID from file, failed\n");
        return;
    }
    show_edid_grid();
    decode_edid_sections();
    log_printf("Reading EDID from file, ok\n");
}

void TForm1::EDIDWriteFileButtonClick(TObject *)
{
    file_lines->Clear();
    for (const std::string &line : edid_file_text(edid_buffer))
        file_lines->Add(line);
    SaveDialog1->InitialDir = executable_folder();
    if (!SaveDialog1->Execute())
        return;
    file_lines->SaveToFile(SaveDialog1->FileName);
    log_printf("Writing EDID to file, ok\n");
}

void TForm1::clear_edid_highlight()
{
    highlight_first = -1;
    highlight_last = -1;
    if (EDIDGrid->currentColumn() >= 0 && EDIDGrid->currentRow() >= 0) {
        kept_raw_col = EDIDGrid->currentColumn();
        kept_raw_row = EDIDGrid->currentRow();
    }
    EDIDGrid->SetSelection(no_cell);
}

// Selecting every cell of EDIDGrid makes it paint all of them again, now with the
// section's range highlighted (the draw handler ignores the selection while a range is set).
void TForm1::highlight_section(int section)
{
    clear_edid_highlight();
    highlight_first = edid_sections[section].first;
    highlight_last = edid_sections[section].last;
    EDIDGrid->SetSelection(all_raw_cells);
    if (kept_raw_col >= 0)
        EDIDGrid->setCurrentCell(kept_raw_row, kept_raw_col, QItemSelectionModel::NoUpdate);
}

void TForm1::HeaderGridMouseEnter(TObject *) { highlight_section(0); }
void TForm1::ProductIDGridMouseEnter(TObject *) { highlight_section(1); }
void TForm1::VersionGridMouseEnter(TObject *) { highlight_section(2); }
void TForm1::FeaturesGridMouseEnter(TObject *) { highlight_section(3); }
void TForm1::ColorGridMouseEnter(TObject *) { highlight_section(4); }
void TForm1::ETimingGridMouseEnter(TObject *) { highlight_section(5); }
void TForm1::STimingGridMouseEnter(TObject *) { highlight_section(6); }
void TForm1::Timing1GridMouseEnter(TObject *) { highlight_section(7); }
void TForm1::Timing2GridMouseEnter(TObject *) { highlight_section(8); }
void TForm1::Timing3GridMouseEnter(TObject *) { highlight_section(9); }
void TForm1::Timing4GridMouseEnter(TObject *) { highlight_section(10); }
void TForm1::ExtensionGridMouseEnter(TObject *) { highlight_section(11); }
void TForm1::ChecksumGridMouseEnter(TObject *) { highlight_section(12); }

void TForm1::HeaderGridMouseLeave(TObject *)
{
    clear_edid_highlight();
}

// Leaving a Timing grid shows its descriptor afresh, as characters or hex by what its
// bytes now hold: the point at which edits made in it get their final display.
void TForm1::Timing1GridMouseLeave(TObject *)
{
    clear_edid_highlight();
    decode_detailed_timing(1);
}

void TForm1::Timing2GridMouseLeave(TObject *)
{
    clear_edid_highlight();
    decode_detailed_timing(2);
}

void TForm1::Timing3GridMouseLeave(TObject *)
{
    clear_edid_highlight();
    decode_detailed_timing(3);
}

void TForm1::Timing4GridMouseLeave(TObject *)
{
    clear_edid_highlight();
    decode_detailed_timing(4);
}

void TForm1::EDIDGridDrawCell(TObject *, int ACol, int ARow, const TRect &Rect, TGridDrawState State)
{
    const int32_t index = (ARow << 4) | ACol;
    const bool highlighted =
        highlight_first >= 0 ? highlight_first <= index && index <= highlight_last : State.selected;
    TCanvas &canvas = EDIDGrid->Canvas;
    canvas.BrushColor = highlighted ? clHighlight : EDIDGrid->Color();
    canvas.FontColor = highlighted ? clHighlightText : EDIDGrid->FontColor();
    canvas.FillRect(Rect);
    canvas.TextRect(Rect, Rect.Left, Rect.Top, EDIDGrid->Cell(ACol, ARow));
}

// The section grids are reselected only when the pointer crosses into another
// section's bytes, so moves within one section repaint nothing.
void TForm1::EDIDGridMouseMove(TObject *, Qt::KeyboardModifiers, int X, int Y)
{
    int col = -1;
    int row = -1;
    EDIDGrid->MouseToCell(X, Y, col, row);
    const int32_t section = edid_section_of(cell_index(col, row));
    if (section == hovered_section)
        return;
    hovered_section = section;
    clear_section_selection();
    select_section_grid(static_cast<uint32_t>(section));
}

void TForm1::EDIDGridMouseLeave(TObject *)
{
    hovered_section = -1;
    clear_section_selection();
}

void TForm1::clear_section_selection()
{
    for (int section = 0; section < edid_section_count; ++section)
        edid_section_grid(section)->SetSelection(no_cell);
}

void TForm1::select_section_grid(uint32_t section)
{
    if (section < edid_section_count)
        edid_section_grid(static_cast<int>(section))->SetSelection(all_section_cells);
}

// While a section grid is under the pointer its range is highlighted and the raw grid's
// edits are ignored.
void TForm1::EDIDGridSetEditText(TObject *, int ACol, int ARow, const std::string &Value)
{
    if (highlight_first >= 0)
        return;
    const uint8_t byte = parse_hex_cell(Value);
    edid_buffer[ARow * 16 + ACol] = byte;
    show_edid_checksum();
    decode_edid_sections();
}

// A section grid's edit shows the byte in EDIDGrid and the checksum; no section grid is
// decoded again, and the edited cell keeps the text as typed.
void TForm1::edit_section_byte(int base, int ACol, int ARow, const std::string &Value)
{
    const uint8_t byte = parse_hex_cell(Value);
    const int index = base + ARow * 16 + ACol;
    edid_buffer[index] = byte;
    show_edid_checksum();
    show_raw_byte(EDIDGrid, index);
}

void TForm1::HeaderGridSetEditText(TObject *, int ACol, int ARow, const std::string &Value)
{
    edit_section_byte(edid_sections[0].first, ACol, ARow, Value);
}

void TForm1::ProductIDGridSetEditText(TObject *, int ACol, int ARow, const std::string &Value)
{
    edit_section_byte(edid_sections[1].first, ACol, ARow, Value);
}

void TForm1::VersionGridSetEditText(TObject *, int ACol, int ARow, const std::string &Value)
{
    edit_section_byte(edid_sections[2].first, ACol, ARow, Value);
}

void TForm1::FeaturesGridSetEditText(TObject *, int ACol, int ARow, const std::string &Value)
{
    edit_section_byte(edid_sections[3].first, ACol, ARow, Value);
}

void TForm1::ColorGridSetEditText(TObject *, int ACol, int ARow, const std::string &Value)
{
    edit_section_byte(edid_sections[4].first, ACol, ARow, Value);
}

void TForm1::ETimingGridSetEditText(TObject *, int ACol, int ARow, const std::string &Value)
{
    edit_section_byte(edid_sections[5].first, ACol, ARow, Value);
}

void TForm1::STimingGridSetEditText(TObject *, int ACol, int ARow, const std::string &Value)
{
    edit_section_byte(edid_sections[6].first, ACol, ARow, Value);
}

void TForm1::ExtensionGridSetEditText(TObject *, int ACol, int ARow, const std::string &Value)
{
    edit_section_byte(edid_sections[11].first, ACol, ARow, Value);
}

void TForm1::ChecksumGridSetEditText(TObject *, int ACol, int ARow, const std::string &Value)
{
    edit_section_byte(edid_sections[12].first, ACol, ARow, Value);
}

// A text cell stores the code of its first character (an empty cell a blank) and keeps
// only that character; every other cell is a hex cell. The other cells of the grid keep
// their display until the pointer leaves the grid.
void TForm1::edit_timing_byte(int k, int ACol, int ARow, const std::string &Value)
{
    const int base = descriptor_base(k);
    const int column = ARow * 16 + ACol;
    const bool text_cell =
        column >= first_text_byte && column <= last_text_byte && is_text_descriptor(edid_buffer, k);
    uint8_t byte = 0;
    if (text_cell)
        byte = Value.empty() ? uint8_t{0x20} : static_cast<uint8_t>(Value[0]);
    else
        byte = parse_hex_cell(Value);
    edid_buffer[base + column] = byte;
    show_edid_checksum();
    show_raw_byte(EDIDGrid, base + column);
    if (text_cell && Value.size() >= 2)
        edid_section_grid(6 + k)->SetCell(ACol, ARow, Value.substr(0, 1));
}

void TForm1::Timing1GridSetEditText(TObject *, int ACol, int ARow, const std::string &Value)
{
    edit_timing_byte(1, ACol, ARow, Value);
}

void TForm1::Timing2GridSetEditText(TObject *, int ACol, int ARow, const std::string &Value)
{
    edit_timing_byte(2, ACol, ARow, Value);
}

void TForm1::Timing3GridSetEditText(TObject *, int ACol, int ARow, const std::string &Value)
{
    edit_timing_byte(3, ACol, ARow, Value);
}

void TForm1::Timing4GridSetEditText(TObject *, int ACol, int ARow, const std::string &Value)
{
    edit_timing_byte(4, ACol, ARow, Value);
}

// Any key passes into a text cell, control characters included; the cell is the one
// under the pointer at the last click on a Timing grid, whichever cell is being edited.
void TForm1::filter_timing_key(TObject *Sender, int k, char &Key)
{
    const auto clicked = static_cast<uint32_t>(clicked_timing_cell);
    if (clicked >= first_text_byte && clicked <= last_text_byte && is_text_descriptor(edid_buffer, k))
        return;
    EDIDGridKeyPress(Sender, Key);
}

void TForm1::Timing1GridKeyPress(TObject *Sender, char &Key) { filter_timing_key(Sender, 1, Key); }
void TForm1::Timing2GridKeyPress(TObject *Sender, char &Key) { filter_timing_key(Sender, 2, Key); }
void TForm1::Timing3GridKeyPress(TObject *Sender, char &Key) { filter_timing_key(Sender, 3, Key); }
void TForm1::Timing4GridKeyPress(TObject *Sender, char &Key) { filter_timing_key(Sender, 4, Key); }

void TForm1::Timing1GridClick(TObject *)
{
    clicked_timing_cell = hovered_timing_cell;
}

void TForm1::track_timing_pointer(TStringGrid *grid, int X, int Y)
{
    int col = -1;
    int row = -1;
    grid->MouseToCell(X, Y, col, row);
    hovered_timing_cell = cell_index(col, row);
}

void TForm1::Timing1GridMouseMove(TObject *, Qt::KeyboardModifiers, int X, int Y)
{
    track_timing_pointer(Timing1Grid, X, Y);
}

void TForm1::Timing2GridMouseMove(TObject *, Qt::KeyboardModifiers, int X, int Y)
{
    track_timing_pointer(Timing2Grid, X, Y);
}

void TForm1::Timing3GridMouseMove(TObject *, Qt::KeyboardModifiers, int X, int Y)
{
    track_timing_pointer(Timing3Grid, X, Y);
}

void TForm1::Timing4GridMouseMove(TObject *, Qt::KeyboardModifiers, int X, int Y)
{
    track_timing_pointer(Timing4Grid, X, Y);
}
