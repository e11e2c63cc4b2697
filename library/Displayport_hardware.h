// The connection to the instrument and its two frames: register writes and register
// reads.
#ifndef KESTRINE_DISPLAYPORT_HARDWARE_H
#define KESTRINE_DISPLAYPORT_HARDWARE_H

#include <cstdint>
#include <string>

#include "Tcpclientunit.h"

// Largest register transfer a frame carries.
constexpr uint32_t MaxRegisterTransfer = 256;
// A frame's header before its data bytes.
constexpr uint32_t FrameHeaderSize = 9;

extern TCPClient *Client;
extern std::string DeviceIP;
extern uint32_t DevicePort;
// A register-write frame or a register-read frame, then the register-read reply.
extern uint8_t FrameBuffer[FrameHeaderSize + MaxRegisterTransfer];

// Connects, or re-targets, the client to DeviceIP and DevicePort. Always 0: a
// connection that does not come up shows as QOR_CONNECT_ERROR from the first transfer.
uint32_t OpenConnection();
uint32_t CloseConnection();
// Sends one register-write frame of count bytes to the 16-bit register address.
uint32_t WriteRegisters(uint32_t address, uint32_t count, const uint8_t *source);
// Sends one register-read frame and puts the count register bytes of the reply into
// destination, which is left untouched on failure.
uint32_t ReadRegisters(uint32_t address, uint32_t count, uint8_t *destination);

#endif
