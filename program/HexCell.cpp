#include "HexCell.h"

#include "Utilities.h"

uint8_t parse_hex_cell(const std::string &text)
{
    if (text.empty())
        return 0;
    const std::string digits = text.size() == 1 ? "0" + text : text.substr(0, 2);
    return static_cast<uint8_t>(str_to_int("0x" + digits) & 0xFF);
}

char hex_key_filter(char key)
{
    // Compared as a signed 8-bit code, so every character from 0x80 on is negative and
    // falls below the digit range.
    const auto code = static_cast<int8_t>(key);
    if ((code >= 0x30 && code <= 0x39) || (code >= 0x41 && code <= 0x46))
        return key;
    if (code >= 0x61 && code <= 0x66)
        return static_cast<char>(code & 0xDF);
    return 0;
}
