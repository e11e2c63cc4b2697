/*
 * HexCell: the rules shared by the editable hex grids, one byte per cell as two
 * hexadecimal digits.
 */
#ifndef VANTOREL_HEX_CELL_H
#define VANTOREL_HEX_CELL_H

#include <cstdint>
#include <string>

// Byte of a cell's text: 0 for an empty text, otherwise "0x" and the first two
// characters (a single character as "0x0" and that character) read by str_to_int.
// Characters after the second are ignored. Throws EConvertError when the converted
// characters are not hexadecimal digits, e.g. "'0xG1' is not a valid integer value".
uint8_t parse_hex_cell(const std::string &text);

// Key filter of the hex grids: digits and 'A'-'F' pass unchanged, 'a'-'f' become upper
// case, and every other key (control characters included) gives 0, meaning "discard".
char hex_key_filter(char key);

#endif
