/*
 * Holds the register help as fixed tables of lines and hands out one page of it by number. Page k
 * from 1 to 11 gives the k-th group's title and detail lines. Page 0 and every other number give
 * the list of groups. Lines are returned by reference to tables of static storage, so a caller may
 * keep the reference for the life of the program.
 */
#include "RegisterHelp.h"

namespace {

using Page = std::vector<std::string>;

const Page group_list = {
    "",
    "00 - Mode",
    "02 - State",
    "04 - Debug",
    "06 - DPHotPlug",
    "08 - DPPower",
    "10 - Error Inject",
    "20 - Error Summary",
    "40 - Timestamp",
    "50 - Version",
    "80 - Write Packet",
    "C0 - Read Packet",
};

// Indexed by page number minus one. Each page opens with its title, and the rest is indented by
// leading blanks. Two groups have a title only.
const Page group_pages[] = {
    {
        "00 - Mode",
        " 00 = offline",
        " 10 = passive snoop",
        " 11 = active snoop",
        " 20 = sink emulation 1",
        " 21 = sink emulation 2",
        " 30 = source emulation 1",
        " 31 = source emulation 2",
        " 40 = reference sink",
        " 50 = reference source",
        " F0 = cable loopback",
        " F1 = internal loopback",
    },
    {
        "02 - State",
        " 00 = halt",
        " 01 = run",
        " 8x = abort",
    },
    {
        "04 - Debug",
        " 00 = default",
        " FF = off",
    },
    {
        "06 - DPHotPlug",
        " sink:",
        "  bits 15-12 = HPD pulse width",
        "  bit 11 = send HPD pulse",
        "  bit  8 = HPD output",
        " source:",
        "  bit 2 = HPD pulse received",
        "  bit 1 = IRQ pulse received",
        "  bit 0 = HPD input",
    },
    {
        "08 - DPPower",
        " bit 15 = DPPWR output enable",
        " bits 11-0 = DPPWR voltage",
    },
    {
        "10 - Error Inject",
    },
    {
        "20 - Error Summary",
    },
    {
        "40 - Timestamp",
        " 8-bytes, time in usec.",
    },
    {
        "50 - Version",
        " 50 = hhmm",
        " 52 = MMdd",
        " 54 = yyyy",
        " 56 = 000j",
    },
    {
        "80 - Write Packet",
        " 80 = sequence",
        " 82 = command",
        "   bits 15-12:",
        "    0 = DP",
        "    1 = EDID",
        "    2 = DPCD",
        "    3 = DDR",
        "   bit 0:",
        "    0 = read",
        "    1 = write",
        " 84 = address MS",
        " 86 = address LS",
        " 88 = length MS",
        " 8A = length LS",
        " 8C = 16 bytes data",
    },
    {
        "C0 - Read Packet",
        " C0 = sequence",
        " C2 = status MS",
        "   bit 31 = successful",
        "   bit 30 = busy",
        "   bit 29 = aux timeout",
        "   bit 28 = command ignored",
        "   bit 27 = abort received",
        "   bit 26 = abort completed",
        "   bit 23 = ack",
        "   bit 19 = aux channel defer",
        "   bit 18 = aux channel nack",
        "   bit 17 = I2C defer",
        "   bit 16 = I2C nack",
        " C6 = start timestamp",
        " C8 = start timestamp",
        " CA = start timestamp",
        " CC = start timestamp",
        " CE = end timestamp",
        " D0 = end timestamp",
        " D2 = end timestamp",
        " D4 = end timestamp",
        " D6 = length MS",
        " D8 = length LS",
        " DA = 16 bytes data",
    },
};

// Counted from the table itself, 11 for the pages above, so the range check follows any page added
// to it.
constexpr int group_count = static_cast<int>(std::size(group_pages));

} // namespace

const std::vector<std::string> &register_help_lines(int page)
{
    // Rejects 0, negatives and numbers past the table before it is indexed; e.g. page 12 shows the
    // list of groups.
    if (page < 1 || page > group_count)
        return group_list;
    return group_pages[page - 1];
}
