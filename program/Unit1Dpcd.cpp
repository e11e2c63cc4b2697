// The DPCD page: the page grid and its track bar, the DPCD data file buttons and the
// DPCD IO group's buttons.
#include "Unit1.h"

#include "Dpcd.h"
#include "HexCell.h"
#include "InstrumentGuard.h"
#include "UtilitiesLog.h"
#include "toolkit/Platform.h"

void TForm1::DPCDTrackBarChange(TObject *)
{
    show_dpcd_page(DPCDTrackBar->Position());
}

// Every change of a cell's text stores its byte at once; the cell keeps the text as
// typed until the page is shown again.
void TForm1::DPCDGridSetEditText(TObject *, int ACol, int ARow, const std::string &Value)
{
    const uint8_t byte = parse_hex_cell(Value);
    dpcd_buffer[dpcd_cell_address(DPCDTrackBar->Position(), ACol, ARow)] = byte;
}

void TForm1::DPCDWriteFileButtonClick(TObject *)
{
    SaveDialog2->InitialDir = executable_folder();
    if (!SaveDialog2->Execute())
        return;
    file_lines->Clear();
    for (const std::string &line : dpcd_file_lines(dpcd_buffer))
        file_lines->Add(line);
    file_lines->SaveToFile(SaveDialog2->FileName);
    log_printf("Writing DPCD to file, ok\n");
}

void TForm1::DPCDReadFileButtonClick(TObject *)
{
    OpenDialog2->InitialDir = executable_folder();
    if (!OpenDialog2->Execute())
        return;
    file_lines->LoadFromFile(OpenDialog2->FileName);
    // A file with a bad number has shown its message box; the page keeps what it showed.
    if (!parse_dpcd_file()) {
        log_printf("Reading DPCD from file, failed\n");
        return;
    }
    DPCDTrackBar->SetPosition(0);
    show_dpcd_page(0);
    log_printf("Reading DPCD from file, ok\n");
}

void TForm1::DPCDReadButtonClick(TObject *)
{
    InstrumentActionGuard guard;
    if (guard.acquired())
        dpcd_page_read();
}

void TForm1::DPCDWriteButtonClick(TObject *)
{
    InstrumentActionGuard guard;
    if (guard.acquired())
        dpcd_page_write();
}
