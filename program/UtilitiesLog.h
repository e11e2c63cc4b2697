#pragma once
// The program log: printf-style messages collected into lines for the log pane.

// Text formatted but not yet ended by a newline; at most 255 characters between calls,
// never ending in a newline.
extern char log_line[256];

// Formats one message (cut to 255 characters) and adds it to log_line. Each time the
// collected text ends in a newline, it goes to the log pane as one line without that
// newline. When the message and the held text together reach 254 characters, the held
// text first becomes a line of its own.
void log_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
