#include "Displayport_hardware.h"

#include <cstring>

#include "Displayport_api_1.h"

namespace {

constexpr uint8_t RegisterWriteMarker = 0xF5;
constexpr uint8_t RegisterReadMarker = 0xF6;
constexpr uint8_t ReplyMarker = 0xF7;

// Bits 16-31 of the address and of the count never reach the wire.
void BuildFrameHeader(uint8_t marker, uint32_t address, uint32_t count)
{
    FrameBuffer[0] = marker;
    FrameBuffer[1] = 0x00;
    FrameBuffer[2] = 0x00;
    FrameBuffer[3] = static_cast<uint8_t>(address >> 8);
    FrameBuffer[4] = static_cast<uint8_t>(address);
    FrameBuffer[5] = 0x00;
    FrameBuffer[6] = 0x00;
    FrameBuffer[7] = static_cast<uint8_t>(count >> 8);
    FrameBuffer[8] = static_cast<uint8_t>(count);
}

} // namespace

TCPClient *Client = nullptr;
// Constant-initialised, so that no dynamic initialiser can run after the start-up below.
constinit std::string DeviceIP;
uint32_t DevicePort = QOR_DEFAULT_DEVICE_PORT;
uint8_t FrameBuffer[FrameHeaderSize + MaxRegisterTransfer];

// Load-time start-up of the unit: the default address is in place before the entry
// function runs and long before any operation.
__attribute__((constructor(101))) static void InitializeDeviceAddress()
{
    DeviceIP = QOR_DEFAULT_DEVICE_IP;
}

// The library's entry function: counts its calls and creates the one client on the
// first. Nothing connects here.
__attribute__((constructor(102))) static void DllEntryPoint()
{
    static unsigned calls = 0;
    if (calls++ == 0)
        Client = new TCPClient;
}

uint32_t OpenConnection()
{
    Client->Connect(DeviceIP, DevicePort);
    return 0;
}

uint32_t CloseConnection()
{
    Client->Disconnect();
    return 0;
}

uint32_t WriteRegisters(uint32_t address, uint32_t count, const uint8_t *source)
{
    if (count == 0)
        return QOR_SUCCESS;
    if (count > MaxRegisterTransfer)
        return QOR_BAD_XFER_SIZE;
    BuildFrameHeader(RegisterWriteMarker, address, count);
    std::memcpy(FrameBuffer + FrameHeaderSize, source, count);
    return Client->Send(FrameBuffer, FrameHeaderSize + count) ? QOR_SUCCESS : QOR_CONNECT_ERROR;
}

uint32_t ReadRegisters(uint32_t address, uint32_t count, uint8_t *destination)
{
    if (count == 0)
        return QOR_SUCCESS;
    if (count > MaxRegisterTransfer)
        return QOR_BAD_XFER_SIZE;
    BuildFrameHeader(RegisterReadMarker, address, count);
    if (!Client->Send(FrameBuffer, FrameHeaderSize))
        return QOR_CONNECT_ERROR;
    // No marker of an earlier reply may pass the test below.
    FrameBuffer[0] = 0;
    // Replies carry no request number: after a failed exchange its late bytes could pass
    // for the next reply, so the next operation starts on a new connection.
    if (!Client->Receive(FrameBuffer, count + 1)) {
        CloseConnection();
        return QOR_CONNECT_ERROR;
    }
    if (FrameBuffer[0] != ReplyMarker) {
        CloseConnection();
        return QOR_BAD_XFER_SIZE;
    }
    std::memcpy(destination, FrameBuffer + 1, count);
    return QOR_SUCCESS;
}
