/*
 * Keeps the one working EDID block and moves it between three forms: the lines of an EDID data
 * file, the 128 bytes of edid_buffer, and the grids of the EDID page. parse_edid_file reads
 * file_lines into a scratch block and copies it in only on success, while edid_file_text writes
 * the block back as lines. show_edid_grid and decode_edid_sections paint the raw grid and the
 * thirteen section grids. The edid_sections table drives the file's section lines, the section
 * grids and edid_section_of alike.
 */
#include "Edid.h"

#include "Unit1.h"
#include "Utilities.h"
#include "toolkit/Modal.h"

#include <algorithm>
#include <cstdio>

uint8_t edid_buffer[edid_size] = {};

// The ranges run in ascending order with no gap from 0 to 127, and rows 7-10 start at
// descriptor_base(1) to (4). edid_section_of and edid_file_text both rely on this.
const EdidSection edid_sections[edid_section_count] = {
    {0, 7, "[Header]", &TForm1::HeaderGrid, "HeaderGrid", "Header"},
    {8, 17, "[Vendor/Product Identification]", &TForm1::ProductIDGrid, "ProductIDGrid", "Product ID"},
    {18, 19, "[EDID Structure Version/Revision]", &TForm1::VersionGrid, "VersionGrid", "EDID Version"},
    {20, 24, "[Basic Display Parameters/Features]", &TForm1::FeaturesGrid, "FeaturesGrid", "Basic Features"},
    {25, 34, "[Color Characteristics]", &TForm1::ColorGrid, "ColorGrid", "Color Characteristics"},
    {35, 37, "[Established Timings]", &TForm1::ETimingGrid, "ETimingGrid", "Established Timings 1-3"},
    {38, 53, "[Standard Timing Identification]", &TForm1::STimingGrid, "STimingGrid", "Standard Timing IDs 1-8"},
    {54, 71, "[Detailed Timing Description #1]", &TForm1::Timing1Grid, "Timing1Grid", "Timing / Descriptor #1"},
    {72, 89, "[Detailed Timing Description #2]", &TForm1::Timing2Grid, "Timing2Grid", "Timing / Descriptor #2"},
    {90, 107, "[Detailed Timing Description #3]", &TForm1::Timing3Grid, "Timing3Grid", "Timing / Descriptor #3"},
    {108, 125, "[Detailed Timing Description #4]", &TForm1::Timing4Grid, "Timing4Grid", "Timing / Descriptor #4"},
    {126, 126, "[Extension Flag]", &TForm1::ExtensionGrid, "ExtensionGrid", "Extension Flag"},
    {127, 127, "[Checksum]", &TForm1::ChecksumGrid, "ChecksumGrid", "Check Byte"},
};

namespace {

// Every help line starts with '[', so parse_edid_lines skips it as a comment when the file is read
// back.
const char *const edid_file_help[] = {
    "[ File format help:                               ]",
    "[  - A line starting with [ is a comment          ]",
    "[  - Blank lines are ok                           ]",
    "[  - Example of a decimal number:   200           ]",
    "[  - Example of a hex number:       0xC8          ]",
    "[  - Example of an ASCII character: 'D'           ]",
    "[  - One macro is supported:                      ]",
    "[     - If =C is encountered, checksum will be    ]",
    "[       calculated for you and saved to last byte ]",
};

// Adds in unsigned and keeps the low 8 bits, which is the sum modulo 256; for example, 0xFF + 0x02
// = 0x101 gives 0x01.
uint8_t sum_of(const uint8_t *bytes, int count)
{
    unsigned sum = 0;
    for (int i = 0; i < count; ++i)
        sum += bytes[i];
    return static_cast<uint8_t>(sum);
}

std::string hex_byte(uint8_t value)
{
    return bytes_to_hex_text(1, &value);
}

// Whether byte index of the block is a text byte of a text descriptor.
bool is_text_byte(const uint8_t *edid, int index)
{
    // Only bytes 54 to 125 lie in a descriptor. For example, index 100 gives k = 1 + 46 / 18 = 3
    // and column 100 - 90 = 10, a text byte if descriptor 3 holds text.
    if (index < descriptor_base(1) || index >= descriptor_base(5))
        return false;
    const int k = 1 + (index - descriptor_base(1)) / 18;
    const int column = index - descriptor_base(k);
    return column >= first_text_byte && column <= last_text_byte && is_text_descriptor(edid, k);
}

// A text byte is written as a quoted character, except the three that a line cannot
// carry (NUL, LF and CR), which are written as numbers like every other byte.
std::string value_line(const uint8_t *edid, int index)
{
    const uint8_t value = edid[index];
    if (is_text_byte(edid, index) && value != 0x00 && value != 0x0A && value != 0x0D)
        return std::string("'") + static_cast<char>(value) + "'";
    // The quoted form holds the character at position 1, which is exactly what parse_edid_lines
    // stores, so the line reads back as the same byte.
    return "0x" + hex_byte(value);
}

void show_section_bytes(int section)
{
    TStringGrid *grid = edid_section_grid(section);
    const EdidSection &bytes = edid_sections[section];
    // Byte first + c goes to column c of the section's one-row grid.
    for (int i = bytes.first; i <= bytes.last; ++i)
        grid->SetCell(i - bytes.first, 0, hex_byte(edid_buffer[i]));
}

} // namespace

int32_t edid_section_of(int32_t index)
{
    int32_t section = 0;
    // A linear scan that relies on the table's ascending first bytes. For example, index 40 passes
    // the sections starting at 8, 18, 20, 25, 35 and 38, stops before 54, and gives 6.
    while (section + 1 < edid_section_count && index >= edid_sections[section + 1].first)
        ++section;
    return section;
}

bool is_text_descriptor(const uint8_t *edid, int k)
{
    const uint8_t *d = edid + descriptor_base(k);
    return d[0] == 0 && d[1] == 0 && d[2] == 0 && d[4] == 0 && (d[3] == 0xFC || d[3] == 0xFE || d[3] == 0xFF);
}

std::string edid_checksum_caption(const uint8_t *edid)
{
    // The check byte is included in the sum, so a valid block sums to 0.
    const uint8_t sum = sum_of(edid, edid_size);
    if (sum == 0)
        return "Check Sum = 0 (valid)";
    char caption[40];
    std::snprintf(caption, sizeof caption, "Check Sum = 0x%02X (invalid)", sum);
    return caption;
}

bool parse_edid_lines(const std::vector<std::string> &lines, uint8_t *edid)
{
    // Zeroing first means that bytes the file never reaches stay 0; n counts the bytes stored so
    // far.
    std::fill(edid, edid + edid_size, uint8_t{0});
    int n = 0;
    for (const std::string &line : lines) {
        // Once 128 bytes are stored, the rest of the file is ignored, "=C" lines included.
        if (n >= edid_size)
            break;
        if (line.empty() || line[0] == '[')
            continue;
        // A lone quote stores nothing and does not advance n.
        if (line[0] == '\'') {
            if (line.size() >= 2)
                edid[n++] = static_cast<uint8_t>(line[1]);
        } else if (line[0] == '=') {
            // "=C" makes the whole block sum to zero; bytes not yet read count as 0.
            if (line.size() >= 2 && line[1] == 'C')
                edid[edid_size - 1] = static_cast<uint8_t>(0u - sum_of(edid, edid_size - 1));
        } else {
            try {
                // Only the low 8 bits are kept: both 0x1C8 and 200 store 0xC8. On a conversion
                // error, the bytes stored before it stay in edid.
                edid[n] = static_cast<uint8_t>(str_to_int(line) & 0xFF);
            } catch (const EConvertError &) {
                return false;
            }
            ++n;
        }
    }
    return true;
}

std::vector<std::string> edid_file_text(const uint8_t *edid)
{
    // Title, blank line, 9 help lines and another blank line make 12; with 13 section lines and
    // 128 value lines the file has 153 lines.
    std::vector<std::string> lines = {"[DisplayPort EDID Data File]", ""};
    lines.insert(lines.end(), std::begin(edid_file_help), std::end(edid_file_help));
    lines.emplace_back();
    int section = 0;
    for (int i = 0; i < edid_size; ++i) {
        // The section counter advances when i reaches the next section's first byte, so each
        // section line comes just before its bytes.
        if (section < edid_section_count && edid_sections[section].first == i)
            lines.emplace_back(edid_sections[section++].file_line);
        lines.push_back(value_line(edid, i));
    }
    return lines;
}

bool parse_edid_file()
{
    // Into a scratch block first, so that a file that fails leaves the working block whole.
    uint8_t block[edid_size];
    if (!parse_edid_lines(file_lines->Lines(), block)) {
        show_message_box("Error encountered in EDID input file");
        return false;
    }
    // Only a file that parsed whole replaces the working block.
    std::copy(std::begin(block), std::end(block), edid_buffer);
    return true;
}

void clear_edid_buffer()
{
    std::fill(std::begin(edid_buffer), std::end(edid_buffer), uint8_t{0});
}

void show_edid_grid()
{
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 16; ++col)
            Form1->EDIDGrid->SetCell(col, row, hex_byte(edid_buffer[row * 16 + col]));
    show_edid_checksum();
}

void show_edid_checksum()
{
    Form1->ChecksumLabel->SetCaption(edid_checksum_caption(edid_buffer));
}

void decode_edid_sections()
{
    // Sections 0-6 and 11-12 show plain hexadecimal; the descriptor sections 7-10 go through
    // decode_detailed_timing.
    for (int section = 0; section < first_descriptor_section; ++section)
        show_section_bytes(section);
    for (int k = 1; k <= 4; ++k)
        decode_detailed_timing(k);
    for (int section = last_descriptor_section + 1; section < edid_section_count; ++section)
        show_section_bytes(section);
}

void decode_detailed_timing(int k)
{
    // Descriptor k is section 6 + k, so k = 1 gives section 7.
    TStringGrid *grid = edid_section_grid(first_descriptor_section + k - 1);
    const int base = descriptor_base(k);
    const bool text = is_text_descriptor(edid_buffer, k);
    for (int column = 0; column < 18; ++column) {
        const uint8_t value = edid_buffer[base + column];
        if (text && column >= first_text_byte && column <= last_text_byte)
            grid->SetCell(column, 0, value == 0 ? std::string() : std::string(1, static_cast<char>(value)));
        else
            grid->SetCell(column, 0, hex_byte(value));
    }
}

TStringGrid *edid_section_grid(int section)
{
    // Selects the grid on Form1 through the table's pointer to member.
    return section >= 0 && section < edid_section_count ? Form1->*edid_sections[section].grid : nullptr;
}
