/*
 * Edid: the program's one EDID base block, its cutting into the thirteen standard
 * sections, the EDID data file's parser and writer, and the display of the block on the
 * EDID page.
 *
 * The block is shown twice on the page: raw in EDIDGrid (16 x 8 cells) and by section in
 * thirteen one-row grids, where the four 18-byte descriptors that hold text (monitor
 * name, text string, serial number) show their text bytes as characters.
 */
#ifndef VANTOREL_EDID_H
#define VANTOREL_EDID_H

#include <cstdint>
#include <string>
#include <vector>

class TForm1;
class TStringGrid;

constexpr int edid_size = 128;

// The working block, all zero at start. Nothing keeps byte 127 (the check byte)
// consistent with the others; the page only reports the sum.
extern uint8_t edid_buffer[edid_size];

// One of the thirteen sections 0-12, in byte order, and its one-row grid on the EDID
// page, which shows byte first + c in column c.
struct EdidSection {
    int first;                   // first byte
    int last;                    // last byte, inclusive
    const char *file_line;       // the comment line before its bytes in an EDID data file
    TStringGrid *TForm1::*grid;  // the window's section grid
    const char *grid_name;       // that grid's object name
    const char *title;           // the caption above the grid

    // The section's number of bytes, which is its grid's number of columns.
    int size() const { return last - first + 1; }
};
constexpr int edid_section_count = 13;
extern const EdidSection edid_sections[edid_section_count];
// Sections 7-10 are the four 18-byte descriptors.
constexpr int first_descriptor_section = 7;
constexpr int last_descriptor_section = 10;

// Section number of a byte index: the last section whose first byte is not above index,
// so that every index below 8 (negative ones included) gives 0 and 127 and above give 12.
int32_t edid_section_of(int32_t index);

// First byte of descriptor k (1-4): 54, 72, 90 or 108.
constexpr int descriptor_base(int k)
{
    return 54 + 18 * (k - 1);
}
// Descriptor bytes 5-16 are the text bytes of a text descriptor; byte 17 stays hex.
constexpr int first_text_byte = 5;
constexpr int last_text_byte = 16;

// Whether descriptor k (1-4) of the block holds text: bytes 0, 1, 2 and 4 are zero and
// the tag byte 3 is 0xFC (monitor name), 0xFE (text string) or 0xFF (serial number).
bool is_text_descriptor(const uint8_t *edid, int k);

// "Check Sum = 0 (valid)" when the 128 bytes sum to 0 modulo 256, otherwise
// "Check Sum = 0x%02X (invalid)" with that sum.
std::string edid_checksum_caption(const uint8_t *edid);

// Reads the lines of an EDID data file into the 128 bytes of edid, which it zeroes
// first. False when a number line is not a valid number: the bytes read before it stay.
bool parse_edid_lines(const std::vector<std::string> &lines, uint8_t *edid);

// The 153 lines of the EDID data file of the block: title, help, one section line before
// each section and one value line per byte, all of which parse_edid_lines reads back as
// the same 128 bytes.
std::vector<std::string> edid_file_text(const uint8_t *edid);

// Parses the lines now in file_lines into edid_buffer and returns true. A bad number line
// shows the message box "Error encountered in EDID input file", leaves edid_buffer as it
// was and returns false.
bool parse_edid_file();

// Display on the EDID page (reaching the controls through Form1).
void clear_edid_buffer();
// All 128 cells of EDIDGrid, then the checksum label.
void show_edid_grid();
void show_edid_checksum();
// All 13 section grids, the four descriptors included.
void decode_edid_sections();
// The 18 cells of descriptor k's Timing grid (k 1-4), characters for text bytes.
void decode_detailed_timing(int k);
// The grid of a section number 0-12, nullptr for any other number.
TStringGrid *edid_section_grid(int section);

#endif
