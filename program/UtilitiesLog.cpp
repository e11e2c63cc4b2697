/*
 * Collects formatted messages into log_line and sends each finished line to the main form's log
 * pane, so several calls can build one line piece by piece.
 */
#include "UtilitiesLog.h"

#include "Unit1.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

char log_line[256] = "";

namespace {

void add_log_pane_line(const char *text)
{
    // Lines written before the form or its log pane exist are dropped.
    if (Form1 && Form1->ProgramLog)
        Form1->ProgramLog->AddLine(text);
}

} // namespace

void log_printf(const char *format, ...)
{
    char message[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);

    size_t held = std::strlen(log_line);
    const size_t length = std::strlen(message);
    // Flushing at 254 keeps the held text, the message and its NUL within 256 bytes; for example,
    // 250 held plus 10 new sends the 250 first.
    if (held + length >= 254) {
        add_log_pane_line(log_line);
        log_line[0] = '\0';
        held = 0;
    }
    std::memcpy(log_line + held, message, length + 1);
    const size_t total = held + length;
    if (total > 0 && log_line[total - 1] == '\n') {
        log_line[total - 1] = '\0';
        add_log_pane_line(log_line);
        log_line[0] = '\0';
    }
}
