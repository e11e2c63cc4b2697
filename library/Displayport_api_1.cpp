/*
 * Implements the exported C interface of the instrument library: a file-based diagnostic log,
 * register and transaction operations on the instrument, and the connection settings. Each
 * exported operation runs its body through RunOperation, which refuses re-entry, calls
 * OpenConnection and turns any exception into QOR_CONNECT_ERROR. Bodies move bytes through the
 * single shared PacketBuffer with ReadRegisters or WriteRegisters, then format a log line into the
 * shared LogText. EDID and DPCD requests only send a numbered Write Packet; qor_results_read later
 * fetches the matching Read Packet. The settings functions call CloseConnection before they change
 * the stored address or port.
 */
#include "Displayport_api_1.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Displayport_api_1_internal.h"
#include "Displayport_hardware.h"

// ---- Diagnostic log ----

char LogText[512];
// Each flag gates one kind of log entry and is set only by SetDebug in this file; 0 means off.
uint8_t CallLogOn = 0;
uint8_t PacketLogOn = 0;
uint8_t SocketLogOn = 0;

namespace {

// A relative name, so the file lands in the process's current working directory.
constexpr const char *LogFileName = "Kestrine.log";

void WriteLogEntry(const char *text)
{
    // Local time in a fixed format of 19 characters, which fits the 32-byte stamp buffer.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m:%d-%H:%M:%S", &local);
    // Opened and closed for every entry, so the file is complete whenever the process
    // ends. A file that cannot be opened costs the entry, never the operation. The name
    // may lie in a shared folder: a link planted there is never followed, and nothing but
    // a plain file is written (a FIFO would block the caller).
    const int fd = open(LogFileName, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                        0666);
    // A failed open drops this one entry silently; the caller's operation goes on.
    if (fd < 0)
        return;
    struct stat status{};
    // Only a regular file gets a stream. Once fdopen succeeds the stream owns the descriptor and
    // fclose closes it; otherwise the descriptor is closed by hand below.
    std::FILE *file = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? fdopen(fd, "a") : nullptr;
    if (file == nullptr) {
        close(fd);
        return;
    }
    // No newline is added here: every text passed in carries its own.
    std::fprintf(file, "%s %s", stamp, text);
    std::fclose(file);
}

// Builds the hex dump in the shared LogText, so any text formatted there before is overwritten.
void DumpPacket(const char *title, const uint8_t *bytes, uint32_t count)
{
    int length = std::snprintf(LogText, sizeof LogText, "%s", title);
    // The loop stops while 3 characters are still free: two hex digits plus the terminator,
    // leaving room for the newline. A 44-byte send packet needs 16 title characters plus 88
    // digits, far below 512, so only long dumps are cut.
    for (uint32_t i = 0; i < count && length + 3 < static_cast<int>(sizeof LogText); ++i)
        length += std::snprintf(LogText + length, sizeof LogText - length, "%02X", bytes[i]);
    std::snprintf(LogText + length, sizeof LogText - length, "\n");
    // Goes through LogPacket, so the dump is written only while PacketLogOn is set.
    LogPacket(LogText);
}

} // namespace

// Truncates at 511 characters. The returned pointer is LogText itself and stays valid only until
// the next format or dump.
const char *FormatLogTextV(const char *format, va_list args)
{
    std::vsnprintf(LogText, sizeof LogText, format, args);
    return LogText;
}

const char *FormatLogText(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    FormatLogTextV(format, args);
    va_end(args);
    return LogText;
}

void LogCall(const char *text)
{
    if (CallLogOn)
        WriteLogEntry(text);
}

void LogPacket(const char *text)
{
    if (PacketLogOn)
        WriteLogEntry(text);
}

void DumpSendPacket(const uint8_t *bytes, uint32_t count)
{
    DumpPacket("Send Packet = 0x", bytes, count);
}

void DumpReceivePacket(const uint8_t *bytes, uint32_t count)
{
    DumpPacket("Receive Packet = 0x", bytes, count);
}

// ---- Instrument operations ----

namespace {

// Register addresses of the instrument.
constexpr uint32_t ModeRegister = 0x00;
constexpr uint32_t StateRegister = 0x02;
constexpr uint32_t HotPlugRegister = 0x06;
constexpr uint32_t PowerRegister = 0x08;
constexpr uint32_t VersionRegister = 0x50;
constexpr uint32_t WritePacketRegister = 0x80;
constexpr uint32_t ReadPacketRegister = 0xC0;

// Sizes follow the packet layouts used below: 12 header bytes plus 16 two-byte data words give the
// 44-byte Write Packet, and results data read up to byte 27 + 2 * 15 = 57 gives the 58-byte Read
// Packet.
constexpr uint32_t VersionSize = 8;
constexpr uint32_t WritePacketSize = 44;
constexpr uint32_t ReadPacketSize = 58;
constexpr uint32_t MaxTransactionLength = 16;
constexpr uint32_t MaxPulseWidthCode = 15;

// Transaction targets and the bits of the command's low byte.
constexpr uint8_t EdidTarget = 0x10;
constexpr uint8_t DpcdTarget = 0x20;
constexpr uint8_t CommandWrite = 0x01;
constexpr uint8_t CommandEdidMethod = 0x02;
constexpr uint32_t EdidMethodFlag = 0x80000000u;

// Shared by every operation; 64 bytes cover the largest use, the 58-byte Read Packet.
uint8_t PacketBuffer[64];
// Incremented before each request and wraps from 65535 to 0.
uint16_t SequenceNumber = 0;

// Set while an instrument operation runs, so that an operation started from an event
// that its wait dispatches can be refused instead of trampling the shared buffers.
bool OperationActive = false;

// The course every instrument operation runs: refuse re-entry, connect or re-target,
// then the operation's own checks, transfers and log lines. No exception leaves here.
template <typename Body>
uint32_t RunOperation(Body body) noexcept
{
    // A nested call returns at once without touching the connection or the buffers.
    if (OperationActive)
        return QOR_CONNECT_ERROR;
    OperationActive = true;
    uint32_t status;
    // OpenConnection sits inside the try as well, so a failed connect that throws also becomes
    // QOR_CONNECT_ERROR.
    try {
        OpenConnection();
        status = body();
    } catch (...) {
        status = QOR_CONNECT_ERROR;
    }
    // Reached on both paths, because every exception is caught above.
    OperationActive = false;
    return status;
}

uint32_t WriteRegister16(uint32_t address, uint32_t value)
{
    // Big-endian, and only the low 16 bits are kept: 0x0100 becomes bytes 01 00.
    PacketBuffer[0] = static_cast<uint8_t>(value >> 8);
    PacketBuffer[1] = static_cast<uint8_t>(value);
    return WriteRegisters(address, 2, PacketBuffer);
}

uint32_t ReadRegister16(uint32_t address)
{
    // The value is left in PacketBuffer, where Register16Value reads it.
    return ReadRegisters(address, 2, PacketBuffer);
}

uint32_t Register16Value()
{
    return static_cast<uint32_t>(PacketBuffer[0]) << 8 | PacketBuffer[1];
}

// Reads a 16-bit register; the caller's value is written only when the read succeeded.
template <typename Decode>
uint32_t ReadRegisterInto(uint32_t address, uint32_t *out, const char *format, Decode decode)
{
    const uint32_t status = ReadRegister16(address);
    // A failed read has no value: the line shows 0 and the caller's value stays.
    const uint32_t value = status == QOR_SUCCESS ? decode(Register16Value()) : 0;
    if (status == QOR_SUCCESS)
        *out = value;
    LogCall(FormatLogText(format, value, status));
    return status;
}

uint16_t Read16(const uint8_t *bytes)
{
    return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

uint64_t ReadBigEndian(const uint8_t *bytes, int count)
{
    // Count must be at most 8 for the result to fit; bytes 12 34 with count 2 give 0x1234.
    uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// Builds the Write Packet of an EDID or DPCD request in PacketBuffer and sends it.
uint32_t SendRequest(uint8_t target, bool write, uint32_t address, uint32_t length, const uint8_t *data)
{
    // Clearing the whole packet leaves bytes 8-9 and the unused data words at zero, so a read
    // request carries no data.
    std::memset(PacketBuffer, 0, WritePacketSize);
    ++SequenceNumber;
    PacketBuffer[0] = static_cast<uint8_t>(SequenceNumber >> 8);
    PacketBuffer[1] = static_cast<uint8_t>(SequenceNumber);
    uint8_t command = write ? CommandWrite : 0;
    // Example: EDID address 0x80012345 sets the method bit in the command, and 0x8001 masked to
    // 0x0001 puts bytes 00 01 23 45 at offsets 4-7.
    uint32_t addressMs = address >> 16;
    if (target == EdidTarget) {
        // Bit 31 of an EDID address selects the access method and is not address.
        if (address & EdidMethodFlag)
            command |= CommandEdidMethod;
        addressMs &= 0x7FFF;
    }
    PacketBuffer[2] = target;
    PacketBuffer[3] = command;
    PacketBuffer[4] = static_cast<uint8_t>(addressMs >> 8);
    PacketBuffer[5] = static_cast<uint8_t>(addressMs);
    PacketBuffer[6] = static_cast<uint8_t>(address >> 8);
    PacketBuffer[7] = static_cast<uint8_t>(address);
    PacketBuffer[10] = 0x00;
    // One byte suffices because Request refuses lengths above 16 before this is reached.
    PacketBuffer[11] = static_cast<uint8_t>(length);
    if (write) {
        // Each data byte travels in the low byte of a word; a DPCD word's high byte is 1.
        const uint8_t high = target == DpcdTarget ? 0x01 : 0x00;
        // At most 16 words, at offsets 12 to 43, exactly filling the 44-byte packet.
        for (uint32_t i = 0; i < length; ++i) {
            PacketBuffer[12 + 2 * i] = high;
            PacketBuffer[13 + 2 * i] = data[i];
        }
    }
    return WriteRegisters(WritePacketRegister, WritePacketSize, PacketBuffer);
}

uint32_t Request(uint8_t target, bool write, uint32_t address, uint32_t length, const uint8_t *data,
                 const char *name)
{
    return RunOperation([&] {
        // The length check runs after RunOperation has already called OpenConnection, but before
        // anything is sent.
        if (length > MaxTransactionLength)
            return QOR_BAD_XFER_SIZE;
        const uint32_t status = SendRequest(target, write, address, length, data);
        if (write)
            LogCall(FormatLogText("%s(0x%08X, 0x%08X, buffer) = 0x%08X\n", name, address, length, status));
        else
            LogCall(FormatLogText("%s(0x%08X, 0x%08X) = 0x%08X\n", name, address, length, status));
        // The dump follows the call line because it overwrites LogText; PacketBuffer still holds
        // the packet just sent.
        DumpSendPacket(PacketBuffer, WritePacketSize);
        return status;
    });
}

} // namespace

extern "C" {

KESTRINE_API uint32_t qor_version_read(uint8_t *version)
{
    // The caller's buffer receives VersionSize (8) bytes directly, without passing through
    // PacketBuffer.
    return RunOperation([&] {
        const uint32_t status = ReadRegisters(VersionRegister, VersionSize, version);
        LogCall(FormatLogText("qor_version_read(version) = 0x%08X\n", status));
        return status;
    });
}

KESTRINE_API uint32_t qor_set_state(uint32_t state)
{
    return RunOperation([&] {
        const uint32_t status = WriteRegister16(StateRegister, state);
        // The masked value logged is the 16 bits WriteRegister16 actually sends.
        LogCall(FormatLogText("qor_set_state(0x%02X) = 0x%08X\n", state & 0xFFFF, status));
        return status;
    });
}

KESTRINE_API uint32_t qor_get_state(uint32_t *state)
{
    return RunOperation([&] {
        return ReadRegisterInto(StateRegister, state, "qor_get_state(0x%02X) = 0x%08X\n",
                                [](uint32_t value) { return value; });
    });
}

KESTRINE_API uint32_t qor_set_mode(uint32_t mode)
{
    return RunOperation([&] {
        const uint32_t status = WriteRegister16(ModeRegister, mode);
        LogCall(FormatLogText("qor_set_mode(0x%02X) = 0x%08X\n", mode & 0xFFFF, status));
        return status;
    });
}

KESTRINE_API uint32_t qor_get_mode(uint32_t *mode)
{
    return RunOperation([&] {
        return ReadRegisterInto(ModeRegister, mode, "qor_get_mode(0x%02X) = 0x%08X\n",
                                [](uint32_t value) { return value; });
    });
}

KESTRINE_API uint32_t qor_get_hotplug(uint32_t *hotplug)
{
    return RunOperation([&] {
        // Bits 2-0: HPD pulse received, IRQ pulse received, HPD input.
        return ReadRegisterInto(HotPlugRegister, hotplug, "qor_get_hotplug(0x%04X) = 0x%08X\n",
                                [](uint32_t value) { return value & 0x07; });
    });
}

KESTRINE_API uint32_t qor_plug_in(void)
{
    return RunOperation([] {
        // Bit 8 drives the HPD output; plug-out clears the whole register.
        const uint32_t status = WriteRegister16(HotPlugRegister, 0x0100); // HPD output on
        LogCall(FormatLogText("qor_plug_in( ) = 0x%08X\n", status));
        return status;
    });
}

KESTRINE_API uint32_t qor_plug_out(void)
{
    return RunOperation([] {
        const uint32_t status = WriteRegister16(HotPlugRegister, 0x0000);
        LogCall(FormatLogText("qor_plug_out( ) = 0x%08X\n", status));
        return status;
    });
}

KESTRINE_API uint32_t qor_interrupt_request(uint32_t width)
{
    return RunOperation([&] {
        if (width > MaxPulseWidthCode)
            return QOR_BAD_PARAMETER;
        // Pulse width code in bits 15-12, send HPD pulse (bit 11), HPD output (bit 8).
        const uint32_t status = WriteRegister16(HotPlugRegister, (width << 4 | 0x09) << 8);
        LogCall(FormatLogText("qor_interrupt_request(%d) = 0x%08X\n", static_cast<int>(width), status));
        return status;
    });
}

KESTRINE_API uint32_t qor_get_dppwr(uint32_t *dppwr)
{
    return RunOperation([&] {
        return ReadRegisterInto(PowerRegister, dppwr, "qor_get_dppwr(0x%04X) = 0x%08X\n",
                                [](uint32_t value) { return value; });
    });
}

KESTRINE_API uint32_t qor_enable_dppwr(void)
{
    return RunOperation([] {
        const uint32_t status = WriteRegister16(PowerRegister, 0x8000); // output enable, bit 15
        LogCall(FormatLogText("qor_enable_dppwr( ) = 0x%08X\n", status));
        return status;
    });
}

KESTRINE_API uint32_t qor_disable_dppwr(void)
{
    return RunOperation([] {
        const uint32_t status = WriteRegister16(PowerRegister, 0x0000);
        LogCall(FormatLogText("qor_disable_dppwr( ) = 0x%08X\n", status));
        return status;
    });
}

KESTRINE_API uint32_t qor_abort(void)
{
    return RunOperation([] {
        // Read-modify-write of the state register: a failed read returns its status without
        // writing or logging.
        const uint32_t readStatus = ReadRegister16(StateRegister);
        if (readStatus != QOR_SUCCESS)
            return readStatus;
        // The abort bit is ORed into the low byte only, keeping the other bits just read.
        PacketBuffer[1] |= QOR_STATE_ABORT;
        const uint32_t status = WriteRegisters(StateRegister, 2, PacketBuffer);
        LogCall(FormatLogText("qor_abort() = 0x%08X\n", status));
        return status;
    });
}

KESTRINE_API uint32_t qor_edid_write(uint32_t address, uint32_t length, const uint8_t *data)
{
    return Request(EdidTarget, true, address, length, data, "qor_edid_write");
}

KESTRINE_API uint32_t qor_edid_read(uint32_t address, uint32_t length)
{
    return Request(EdidTarget, false, address, length, nullptr, "qor_edid_read");
}

KESTRINE_API uint32_t qor_dpcd_write(uint32_t address, uint32_t length, const uint8_t *data)
{
    return Request(DpcdTarget, true, address, length, data, "qor_dpcd_write");
}

KESTRINE_API uint32_t qor_dpcd_read(uint32_t address, uint32_t length)
{
    return Request(DpcdTarget, false, address, length, nullptr, "qor_dpcd_read");
}

KESTRINE_API uint32_t qor_results_read(uint32_t *sequence, uint32_t *status, uint64_t *start_timestamp,
                                       uint64_t *end_timestamp, uint32_t *length, uint8_t *data)
{
    return RunOperation([&] {
        // On failure no output pointer is written and no line is logged.
        const uint32_t readStatus = ReadRegisters(ReadPacketRegister, ReadPacketSize, PacketBuffer);
        if (readStatus != QOR_SUCCESS)
            return readStatus;
        *sequence = Read16(PacketBuffer + 0);
        *status = static_cast<uint32_t>(ReadBigEndian(PacketBuffer + 2, 4));
        *start_timestamp = ReadBigEndian(PacketBuffer + 6, 8);
        *end_timestamp = ReadBigEndian(PacketBuffer + 14, 8);
        *length = Read16(PacketBuffer + 24);
        // Each data byte is the low byte of its word.
        for (int i = 0; i < 16; ++i)
            data[i] = PacketBuffer[27 + 2 * i];
        // Timestamps are cast to signed for PRId64; the status shown is always QOR_SUCCESS, since
        // failure returned above.
        LogCall(FormatLogText("qor_results_read(%d, 0x%08X, %" PRId64 ", %" PRId64 ", %d, buffer) = 0x%08X\n",
                              static_cast<int>(*sequence), *status, static_cast<int64_t>(*start_timestamp),
                              static_cast<int64_t>(*end_timestamp), static_cast<int>(*length), QOR_SUCCESS));
        DumpReceivePacket(PacketBuffer, ReadPacketSize);
        return QOR_SUCCESS;
    });
}

KESTRINE_API uint32_t qor_control_write(uint32_t address, uint32_t length, const uint8_t *data)
{
    return RunOperation([&] {
        // A length over MaxRegisterTransfer is refused before any transfer.
        if (length > MaxRegisterTransfer)
            return QOR_BAD_XFER_SIZE;
        const uint32_t status = WriteRegisters(address, length, data);
        LogCall(FormatLogText("qor_control_write(0x%08X, 0x%08X, buffer) = 0x%08X\n", address, length, status));
        return status;
    });
}

KESTRINE_API uint32_t qor_control_read(uint32_t address, uint32_t length, uint8_t *data)
{
    return RunOperation([&] {
        if (length > MaxRegisterTransfer)
            return QOR_BAD_XFER_SIZE;
        const uint32_t status = ReadRegisters(address, length, data);
        LogCall(FormatLogText("qor_control_read(0x%08X, 0x%08X, buffer) = 0x%08X\n", address, length, status));
        return status;
    });
}

// Returns without RunOperation, so no connection is opened and the re-entry guard does not apply.
KESTRINE_API uint32_t qor_force_error(uint32_t)
{
    return QOR_UNIMPLEMENTED;
}

KESTRINE_API uint32_t qor_read_error_summary(uint8_t *)
{
    return QOR_UNIMPLEMENTED;
}

// ---- Settings ----

KESTRINE_API void SetDeviceIP(const char *ip)
{
    try {
        CloseConnection();
        // A null pointer clears the address to an empty string.
        DeviceIP = ip != nullptr ? ip : "";
    } catch (...) {
        // Out of memory for the text: the old address stays.
    }
}

KESTRINE_API void GetDeviceIP(char *ip)
{
    // The caller's buffer must hold the whole address plus its terminator; no size is checked.
    if (ip != nullptr)
        std::memcpy(ip, DeviceIP.c_str(), DeviceIP.size() + 1);
}

KESTRINE_API void SetDevicePort(uint32_t port)
{
    // The port is stored unchecked here.
    CloseConnection();
    DevicePort = port;
}

KESTRINE_API void GetDevicePort(uint32_t *port)
{
    if (port != nullptr)
        *port = DevicePort;
}

KESTRINE_API void SetDebug(uint32_t flags)
{
    // The old file is removed only when some log is being turned on, KEEP is absent and the file
    // can be read; flags of 0 turn every log off and leave the file.
    const bool anyLog = (flags & (QOR_DEBUG_CALLS | QOR_DEBUG_PACKETS | QOR_DEBUG_SOCKET)) != 0;
    if (anyLog && !(flags & QOR_DEBUG_KEEP) && access(LogFileName, R_OK) == 0)
        std::remove(LogFileName);
    CallLogOn = (flags & QOR_DEBUG_CALLS) ? 1 : 0;
    PacketLogOn = (flags & QOR_DEBUG_PACKETS) ? 1 : 0;
    SocketLogOn = (flags & QOR_DEBUG_SOCKET) ? 1 : 0;
}

} // extern "C"
