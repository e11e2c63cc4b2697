/*
 * Dpcd: the DPCD working buffer and its paged grid, the DPCD data file, and the DPCD IO
 * group, which reads or writes one run of up to 16 bytes at a typed address.
 *
 * The plain rules (file lines, field rules, data text) work on plain data and are
 * tested without a window; the operations that show or read controls reach them
 * through Form1.
 */
#ifndef VANTOREL_DPCD_H
#define VANTOREL_DPCD_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// DPCD addresses 0x000 to 0x7FF, shown as eight pages of 256 bytes.
constexpr size_t dpcd_buffer_size = 2048;
extern uint8_t dpcd_buffer[dpcd_buffer_size];

// ---- Buffer and page grid ----

// Writes the column digits into the grid's heading row and sets the buffer to zero.
// Leaves the data cells and the track bar alone.
void init_dpcd_grid();
// Shows page 0 to 7: the row addresses ("%03X") and the 256 bytes ("%02X").
void show_dpcd_page(int32_t page);
// Address of a data cell (column and row 1 to 16) on a page.
uint32_t dpcd_cell_address(int32_t page, int col, int row);

// ---- DPCD data file ----

// The whole file as lines: header, help text, and one line per run of up to 16
// non-zero bytes ("0x%03X" address, then " 0x%02X" per byte).
std::vector<std::string> dpcd_file_lines(const uint8_t *buffer);
// Stores the values of the file's lines into buffer (not cleared here). Stops at the
// first number that is not valid and returns false; what was stored before stays.
bool parse_dpcd_lines(const std::vector<std::string> &lines, uint8_t *buffer);
// Parses file_lines into a cleared image and, when the whole file converted, makes it the
// buffer (through init_dpcd_grid, which clears it) and returns true. A bad number shows
// the message box "Error encountered in DPCD input file", leaves the buffer as it was and
// returns false.
bool parse_dpcd_file();

// ---- DPCD IO group ----

// Address field rule: an empty text becomes "0" and gives 0; any other text is read by
// str_to_int (EConvertError when it is not a number).
uint32_t dpcd_io_address(std::string &text);
// Length field rule: an empty text or 0 gives 2 and the text "2"; above 16 (a negative
// number counts as above) gives 16 and the text "16"; 1 to 16 keep the text as typed.
uint32_t dpcd_io_length(std::string &text);
// Bytes of a data text, two hexadecimal digits each from its start, into 256 bytes
// (zeroed first): a single character is the low half of byte 0, an odd last character
// the high half of its byte, characters past the 512th are ignored, and any character
// that is not a hexadecimal digit counts as 0.
void dpcd_data_bytes(const std::string &text, uint8_t *buffer);

// The data field := the first count bytes as upper-case hexadecimal digits.
void show_dpcd_data(uint32_t count, const uint8_t *buffer);
// Fills the 256-byte buffer from the data field and rewrites the field as length bytes.
void parse_dpcd_data_text(uint32_t length, uint8_t *buffer);
// One read or write through the library with result polling, traced in the log.
void dpcd_page_read();
void dpcd_page_write();

// The DPCD IO group's status label: the code's text ("status = QOR_SUCCESS" for 0);
// true for 0. Keeps the code's name in last_status_name.
bool show_library_status(uint32_t code);
// True when the results word has its successful bit, leaving the label alone;
// otherwise the label names the failure and the result is false.
bool show_results_status(uint32_t word);

#endif
