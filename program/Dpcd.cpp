#include "Dpcd.h"

#include "Displayport_api_1.h"
#include "ResultsPoll.h"
#include "StatusTexts.h"
#include "Unit1.h"
#include "Utilities.h"
#include "UtilitiesLog.h"
#include "toolkit/Modal.h"
#include "toolkit/Platform.h"

#include <cctype>
#include <cstdio>
#include <cstring>

uint8_t dpcd_buffer[dpcd_buffer_size] = {};

namespace {

constexpr int grid_cells = 16;
constexpr int page_bytes = 256;

std::string formatted(const char *format, unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

// ---- Buffer and page grid ----

void init_dpcd_grid()
{
    for (int col = 1; col <= grid_cells; ++col)
        Form1->DPCDGrid->SetCell(col, 0, formatted("%X", static_cast<unsigned>(col - 1)));
    std::memset(dpcd_buffer, 0, sizeof dpcd_buffer);
}

uint32_t dpcd_cell_address(int32_t page, int col, int row)
{
    return static_cast<uint32_t>(page * page_bytes + (row - 1) * grid_cells + (col - 1));
}

void show_dpcd_page(int32_t page)
{
    TStringGrid *grid = Form1->DPCDGrid;
    for (int row = 1; row <= grid_cells; ++row)
        grid->SetCell(0, row, formatted("%03X", dpcd_cell_address(page, 1, row)));
    for (int row = 1; row <= grid_cells; ++row)
        for (int col = 1; col <= grid_cells; ++col)
            grid->SetCell(col, row, formatted("%02X", dpcd_buffer[dpcd_cell_address(page, col, row)]));
}

// ---- DPCD data file ----

namespace {

// The help block of a written file: ten lines of exactly 60 characters.
const char *const help_lines[] = {
    "[ File format help:                                        ]",
    "[  - A line starting with [ is a comment                   ]",
    "[  - Blank lines are ok                                    ]",
    "[  - Example of a decimal number:   200                    ]",
    "[  - Example of a hex number:       0xC8                   ]",
    "[  - Example of an ASCII character: 'D'                    ]",
    "[  - Each line of data must start with an address          ]",
    "[    followed by any number of data bytes                  ]",
    "[  - Address and data values must be separated by spaces   ]",
    "[  - Data values of zero do not need to be explicity saved ]",
};

constexpr int bytes_per_line = 16;
constexpr size_t token_limit = 15;

// A value token: a leading apostrophe stands for the code of the character after it
// (0 when there is none); anything else is a number.
int32_t token_value(const std::string &token)
{
    if (token[0] == '\'')
        return token.size() > 1 ? static_cast<unsigned char>(token[1]) : 0;
    return str_to_int(token);
}

// Reads the tokens of one data line into buffer. The first token is the address (a
// negative one counts as none, so the next token is read as the address again); each
// further token is a value for the next address. Values at 2048 and above are read but
// not stored. While there is no address, a token that ends the line is not read at all.
void parse_data_line(const std::string &line, uint8_t *buffer)
{
    int32_t address = -1;
    std::string token;
    auto take_value = [&] {
        const int32_t value = token_value(token);
        if (address < static_cast<int32_t>(dpcd_buffer_size))
            buffer[address++] = static_cast<uint8_t>(value & 0xFF);
    };
    for (const char c : line) {
        if (c != ' ') {
            if (token.size() < token_limit)
                token += c;
            continue;
        }
        if (token.empty())
            continue;
        if (address < 0)
            address = str_to_int(token);
        else
            take_value();
        token.clear();
    }
    if (!token.empty() && address >= 0)
        take_value();
}

} // namespace

std::vector<std::string> dpcd_file_lines(const uint8_t *buffer)
{
    std::vector<std::string> lines = {"[DisplayPort DPCD Data File]", ""};
    lines.insert(lines.end(), std::begin(help_lines), std::end(help_lines));
    lines.push_back("");

    // A line ends at its sixteenth byte, at the next zero byte or at the end of the
    // buffer; a longer run goes on in a new line at the address where it was cut.
    std::string line;
    int count = 0;
    for (size_t address = 0; address < dpcd_buffer_size; ++address) {
        const uint8_t byte = buffer[address];
        if (byte == 0) {
            if (count > 0)
                lines.push_back(line);
            count = 0;
            continue;
        }
        if (count == 0)
            line = formatted("0x%03X", static_cast<unsigned>(address));
        line += formatted(" 0x%02X", byte);
        if (++count == bytes_per_line) {
            lines.push_back(line);
            count = 0;
        }
    }
    if (count > 0)
        lines.push_back(line);
    return lines;
}

bool parse_dpcd_lines(const std::vector<std::string> &lines, uint8_t *buffer)
{
    try {
        for (const std::string &line : lines) {
            if (!line.empty() && line[0] != '[')
                parse_data_line(line, buffer);
        }
    } catch (const EConvertError &) {
        return false;
    }
    return true;
}

bool parse_dpcd_file()
{
    // Into a scratch image first, so that a file that fails leaves the working buffer whole.
    uint8_t image[dpcd_buffer_size] = {};
    if (!parse_dpcd_lines(file_lines->Lines(), image)) {
        show_message_box("Error encountered in DPCD input file");
        return false;
    }
    init_dpcd_grid();
    std::memcpy(dpcd_buffer, image, sizeof image);
    return true;
}

// ---- DPCD IO group ----

namespace {

constexpr uint32_t max_io_length = 16;
constexpr uint32_t default_io_length = 2;
constexpr size_t io_buffer_size = 256;
constexpr size_t max_data_digits = 2 * io_buffer_size;
constexpr unsigned busy_pause_ms = 50;

// Reads the results until the instrument is no longer busy, pausing after each busy
// answer; every read is traced in the log whatever the verbosity.
PollEnd poll_dpcd_results(ResultsAnswer &results, uint8_t *data)
{
    return poll_results(results, data, max_results_reads, busy_pause_ms,
                        [](const ResultsAnswer &read) { log_results_read("", read); });
}

// Start texts, then the address and length fields by their rules; a field that is not
// a number raises EConvertError before any request.
void start_dpcd_io(uint32_t &address, uint32_t &length)
{
    Form1->DPCDStatusLabel2->SetCaption("transferring . .");
    Form1->DPCDStatusLabel->SetCaption("");
    process_messages();
    std::string text = Form1->DPCDAddressEdit->Text();
    address = dpcd_io_address(text);
    Form1->DPCDAddressEdit->SetText(text);
    text = Form1->DPCDLengthEdit->Text();
    length = dpcd_io_length(text);
    Form1->DPCDLengthEdit->SetText(text);
}

void log_dpcd_failure(const char *operation)
{
    log_printf("%s DPCD, failed, %s\n", operation, Form1->DPCDStatusLabel2->Caption().c_str());
}

// The outcome of polling that did not complete: its label text and log line. True when
// the results came complete.
bool finish_polling(PollEnd end, const ResultsAnswer &results, const char *operation)
{
    switch (end) {
    case PollEnd::complete:
        return true;
    case PollEnd::library_failed:
        show_library_status(results.code);
        log_dpcd_failure(operation);
        return false;
    case PollEnd::timed_out:
        Form1->DPCDStatusLabel2->SetCaption("qor_results_read() timed out");
        log_printf("%s DPCD, failed, timed out\n", operation);
        return false;
    }
    return false;
}

} // namespace

uint32_t dpcd_io_address(std::string &text)
{
    if (text.empty()) {
        text = "0";
        return 0;
    }
    return static_cast<uint32_t>(str_to_int(text));
}

uint32_t dpcd_io_length(std::string &text)
{
    const uint32_t length = text.empty() ? 0 : static_cast<uint32_t>(str_to_int(text));
    if (length == 0) {
        text = std::to_string(default_io_length);
        return default_io_length;
    }
    if (length > max_io_length) {
        text = std::to_string(max_io_length);
        return max_io_length;
    }
    return length;
}

void dpcd_data_bytes(const std::string &text, uint8_t *buffer)
{
    std::memset(buffer, 0, io_buffer_size);
    std::string digits = text.size() == 1 ? "0" + text : text.substr(0, max_data_digits);
    if (digits.size() % 2)
        digits += '0';
    auto digit = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) ? c : '0'; };
    for (size_t i = 0; i < digits.size(); i += 2)
        buffer[i / 2] = hex_digits_to_byte(digit(digits[i]), digit(digits[i + 1]));
}

void show_dpcd_data(uint32_t count, const uint8_t *buffer)
{
    Form1->DPCDDataEdit->SetText(bytes_to_hex_text(count, buffer));
}

void parse_dpcd_data_text(uint32_t length, uint8_t *buffer)
{
    dpcd_data_bytes(Form1->DPCDDataEdit->Text(), buffer);
    show_dpcd_data(length, buffer);
}

void dpcd_page_read()
{
    uint32_t address = 0;
    uint32_t length = 0;
    start_dpcd_io(address, length);
    uint8_t data[io_buffer_size] = {};

    const uint32_t code = qor_dpcd_read(address, length);
    log_printf("qor_dpcd_read(0x%X, %d) = 0x%08X\n", address, static_cast<int>(length), code);
    if (code != QOR_SUCCESS) {
        Form1->DPCDDataEdit->SetText("");
        show_library_status(code);
        log_dpcd_failure("Read");
        return;
    }
    ResultsAnswer results;
    if (!finish_polling(poll_dpcd_results(results, data), results, "Read")) {
        Form1->DPCDDataEdit->SetText("");
        return;
    }
    show_library_status(QOR_SUCCESS);
    if (!show_results_status(results.status)) {
        log_dpcd_failure("Read");
        return;
    }
    if (results.length == 0) {
        Form1->DPCDDataEdit->SetText("");
        Form1->DPCDStatusLabel2->SetCaption("No data was returned");
        log_printf("Read DPCD, no data returned, %s\n", Form1->DPCDStatusLabel2->Caption().c_str());
        return;
    }
    // The requested number of bytes, also when the instrument returned fewer.
    show_dpcd_data(length, data);
}

void dpcd_page_write()
{
    uint32_t address = 0;
    uint32_t length = 0;
    start_dpcd_io(address, length);
    uint8_t data[io_buffer_size];
    parse_dpcd_data_text(length, data);

    const uint32_t code = qor_dpcd_write(address, length, data);
    log_printf("qor_dpcd_write(0x%X, %d, data) = 0x%08X\n", address, static_cast<int>(length), code);
    if (code != QOR_SUCCESS) {
        show_library_status(code);
        log_dpcd_failure("Write");
        return;
    }
    ResultsAnswer results;
    if (!finish_polling(poll_dpcd_results(results, data), results, "Write"))
        return;
    show_library_status(QOR_SUCCESS);
    if (!show_results_status(results.status))
        log_dpcd_failure("Write");
}

bool show_library_status(uint32_t code)
{
    last_status_name = library_status_name(code);
    Form1->DPCDStatusLabel2->SetCaption(library_status_label_text(code));
    return code == QOR_SUCCESS;
}

bool show_results_status(uint32_t word)
{
    if (word & QOR_RESULT_SUCCESSFUL)
        return true;
    Form1->DPCDStatusLabel2->SetCaption("status = " + results_failure_cause(word));
    return false;
}
