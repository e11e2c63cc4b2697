// What the library's units share behind the public interface: the diagnostic log.
#ifndef KESTRINE_DISPLAYPORT_API_1_INTERNAL_H
#define KESTRINE_DISPLAYPORT_API_1_INTERNAL_H

#include <cstdarg>
#include <cstdint>

// The one buffer every log line is formatted into before it is written.
extern char LogText[512];
extern uint8_t CallLogOn;
extern uint8_t PacketLogOn;
extern uint8_t SocketLogOn;

// Formats into LogText and returns it.
const char *FormatLogText(const char *format, ...) __attribute__((format(printf, 1, 2)));
const char *FormatLogTextV(const char *format, va_list args) __attribute__((format(printf, 1, 0)));
// Append an entry to Kestrine.log when the call log / packet log is on.
void LogCall(const char *text);
void LogPacket(const char *text);
// Hex dumps of the 44-byte request packet and the 58-byte result packet.
void DumpSendPacket(const uint8_t *bytes, uint32_t count);
void DumpReceivePacket(const uint8_t *bytes, uint32_t count);

#endif
