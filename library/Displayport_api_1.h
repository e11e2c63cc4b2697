/*
 * Kestrine: the link to the DisplayPort test instrument.
 *
 * The library keeps one TCP connection to the instrument for the whole process. It
 * connects lazily, on the first instrument operation, and again after the address or
 * port was changed or the instrument closed the connection; a connection the
 * instrument has closed or reset is replaced before the next frame is sent.
 *
 * Error model: every instrument operation (qor_...) returns a 32-bit status code,
 * QOR_SUCCESS (0) or one of the QOR_ errors below; nothing is raised to the caller.
 * QOR_SUCCESS means that every frame the operation sent was handed whole to the
 * operating system; a frame that the connection does not take whole within 4000 ms
 * fails its own operation with QOR_CONNECT_ERROR and ends the connection.
 * The settings operations (Set.../Get...) return nothing.
 *
 * Threading: call everything from one thread. While an operation waits for the
 * instrument it sleeps 100 ms at a time and dispatches the pending events of that
 * thread's GLib main context (the host's window events included), at most 4000 ms per
 * wait. The library is not re-entrant: an instrument operation started from an event
 * handler while another operation waits returns QOR_CONNECT_ERROR at once and does
 * nothing else.
 */
#ifndef KESTRINE_DISPLAYPORT_API_1_H
#define KESTRINE_DISPLAYPORT_API_1_H

#include <stdint.h>

#if defined(KESTRINE_BUILDING_LIBRARY)
#define KESTRINE_API __attribute__((visibility("default")))
#else
#define KESTRINE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Library status codes. The top four bits give the family; the library itself
 * returns only QOR_SUCCESS and the 0x8 family. */
#define QOR_SUCCESS        0x00000000u
/* QOR_CONNECT_ERROR: not connected in time, a frame not taken whole in time, no reply in
 * time, or a reply of the wrong length. */
#define QOR_CONNECT_ERROR  0x80000001u
#define QOR_BAD_XFER_SIZE  0x80000002u /* byte count too large, or a reply without its 0xF7 marker */
#define QOR_BAD_PARAMETER  0x80000003u /* an argument out of range */
#define QOR_UNIMPLEMENTED  0x8FFFFFFFu /* the operation is not provided */
#define QOR_IOCTLERROR     0x20000000u /* family of the instrument driver's I/O errors */

/* Values of the Mode register (low byte). */
#define QOR_MODE_OFFLINE              0x00u
#define QOR_MODE_SNOOP_1              0x10u /* passive snoop */
#define QOR_MODE_SNOOP_2              0x11u /* active snoop */
#define QOR_MODE_SINK_EMULATION_1     0x20u
#define QOR_MODE_SINK_EMULATION_2     0x21u
#define QOR_MODE_SOURCE_EMULATION_1   0x30u
#define QOR_MODE_SOURCE_EMULATION_2   0x31u
#define QOR_MODE_REFERENCE_SINK       0x40u
#define QOR_MODE_REFERENCE_SOURCE     0x50u
#define QOR_MODE_CABLE_LOOPBACK       0xF0u
#define QOR_MODE_INTERNAL_LOOPBACK    0xF1u

/* Values of the State register (low byte). */
#define QOR_STATE_HALT   0x00u
#define QOR_STATE_RUN    0x01u
#define QOR_STATE_ABORT  0x80u /* bit 7 */

/* Bits of the results status word returned by qor_results_read. */
#define QOR_RESULT_SUCCESSFUL        0x80000000u
#define QOR_RESULT_BUSY              0x40000000u
#define QOR_RESULT_AUX_TIMEOUT       0x20000000u
#define QOR_RESULT_COMMAND_IGNORED   0x10000000u
#define QOR_RESULT_ABORT_RECEIVED    0x08000000u
#define QOR_RESULT_ABORT_COMPLETED   0x04000000u
#define QOR_RESULT_ACK               0x00800000u
#define QOR_RESULT_AUX_DEFER         0x00080000u
#define QOR_RESULT_AUX_NACK          0x00040000u
#define QOR_RESULT_I2C_DEFER         0x00020000u
#define QOR_RESULT_I2C_NACK          0x00010000u

/* The instrument's address until SetDeviceIP is called: its address on its own network. */
#define QOR_DEFAULT_DEVICE_IP "192.168.0.100"
/* The instrument's TCP port until SetDevicePort is called. */
#define QOR_DEFAULT_DEVICE_PORT 40010u

/* DebugFlags bits for SetDebug. */
#define QOR_DEBUG_CALLS    0x00000001u /* one line per qor_ operation */
#define QOR_DEBUG_PACKETS  0x00000002u /* hex dumps of the request and result packets */
#define QOR_DEBUG_SOCKET   0x00000004u /* connection lines; written only with QOR_DEBUG_CALLS */
#define QOR_DEBUG_KEEP     0x80000000u /* keep an existing Kestrine.log */

/* ---- Settings ---- */

/* Closes the connection and stores the instrument's address (dotted IPv4 text or a
 * host name); the next instrument operation connects to it. */
KESTRINE_API void SetDeviceIP(const char *ip);
/* Copies the stored address and a terminating NUL into ip, which must have room. */
KESTRINE_API void GetDeviceIP(char *ip);
/* Closes the connection and stores the instrument's TCP port (40010 at load). A port
 * above 65535 makes the next operation fail with QOR_CONNECT_ERROR. */
KESTRINE_API void SetDevicePort(uint32_t port);
/* Writes the stored port through port. */
KESTRINE_API void GetDevicePort(uint32_t *port);
/* Switches the diagnostic log "Kestrine.log" in the current folder (QOR_DEBUG_ bits).
 * Switching a channel on without QOR_DEBUG_KEEP deletes an existing log file first.
 * A symbolic link, or anything but a plain file, under that name is never written
 * through: the log then goes without its file. */
KESTRINE_API void SetDebug(uint32_t flags);

/* ---- Registers ---- */

/* Reads the 8 version bytes (register 0x50) into version; untouched on failure.
 * QOR_SUCCESS, QOR_CONNECT_ERROR, QOR_BAD_XFER_SIZE. */
KESTRINE_API uint32_t qor_version_read(uint8_t *version);
/* Writes the low 16 bits of mode to the Mode register. QOR_SUCCESS, QOR_CONNECT_ERROR. */
KESTRINE_API uint32_t qor_set_mode(uint32_t mode);
/* Reads the Mode register into *mode (written only on success).
 * QOR_SUCCESS, QOR_CONNECT_ERROR, QOR_BAD_XFER_SIZE. */
KESTRINE_API uint32_t qor_get_mode(uint32_t *mode);
/* Writes the low 16 bits of state to the State register. QOR_SUCCESS, QOR_CONNECT_ERROR. */
KESTRINE_API uint32_t qor_set_state(uint32_t state);
/* Reads the State register into *state (written only on success).
 * QOR_SUCCESS, QOR_CONNECT_ERROR, QOR_BAD_XFER_SIZE. */
KESTRINE_API uint32_t qor_get_state(uint32_t *state);
/* Sets the abort bit (bit 7) of the State register by a read and a write back.
 * QOR_SUCCESS, QOR_CONNECT_ERROR, QOR_BAD_XFER_SIZE. */
KESTRINE_API uint32_t qor_abort(void);
/* Reads bits 2-0 of the DPHotPlug register (HPD pulse received, IRQ pulse received,
 * HPD input) into *hotplug (written only on success).
 * QOR_SUCCESS, QOR_CONNECT_ERROR, QOR_BAD_XFER_SIZE. */
KESTRINE_API uint32_t qor_get_hotplug(uint32_t *hotplug);
/* Switches the HPD output on / off. QOR_SUCCESS, QOR_CONNECT_ERROR. */
KESTRINE_API uint32_t qor_plug_in(void);
KESTRINE_API uint32_t qor_plug_out(void);
/* Sends an HPD pulse of the pulse width code width (0 to 15) with the HPD output on.
 * QOR_SUCCESS, QOR_CONNECT_ERROR, QOR_BAD_PARAMETER (width above 15, nothing sent). */
KESTRINE_API uint32_t qor_interrupt_request(uint32_t width);
/* Reads the DPPower register into *dppwr (written only on success).
 * QOR_SUCCESS, QOR_CONNECT_ERROR, QOR_BAD_XFER_SIZE. */
KESTRINE_API uint32_t qor_get_dppwr(uint32_t *dppwr);
/* Switches the DP power output on / off. QOR_SUCCESS, QOR_CONNECT_ERROR. */
KESTRINE_API uint32_t qor_enable_dppwr(void);
KESTRINE_API uint32_t qor_disable_dppwr(void);

/* ---- EDID and DPCD transactions ----
 * A request sends one packet of at most 16 bytes and returns once it has gone; poll
 * qor_results_read until its status word no longer has QOR_RESULT_BUSY set.
 * For EDID, address bit 31 selects the second access method.
 * QOR_SUCCESS, QOR_CONNECT_ERROR, QOR_BAD_XFER_SIZE (length above 16, nothing sent). */
KESTRINE_API uint32_t qor_edid_write(uint32_t address, uint32_t length, const uint8_t *data);
KESTRINE_API uint32_t qor_edid_read(uint32_t address, uint32_t length);
KESTRINE_API uint32_t qor_dpcd_write(uint32_t address, uint32_t length, const uint8_t *data);
KESTRINE_API uint32_t qor_dpcd_read(uint32_t address, uint32_t length);
/* Reads the instrument's latest transaction result: its sequence number, status word,
 * start and end time stamps (microseconds), valid length and 16 data bytes (data must
 * hold 16). Nothing is written on failure. QOR_SUCCESS, QOR_CONNECT_ERROR, QOR_BAD_XFER_SIZE. */
KESTRINE_API uint32_t qor_results_read(uint32_t *sequence, uint32_t *status, uint64_t *start_timestamp,
                                       uint64_t *end_timestamp, uint32_t *length, uint8_t *data);

/* ---- Raw register access (at most 256 bytes) ----
 * QOR_SUCCESS, QOR_CONNECT_ERROR, QOR_BAD_XFER_SIZE (length above 256, nothing sent, or
 * a read reply without its marker). qor_control_read leaves data untouched on failure. */
KESTRINE_API uint32_t qor_control_write(uint32_t address, uint32_t length, const uint8_t *data);
KESTRINE_API uint32_t qor_control_read(uint32_t address, uint32_t length, uint8_t *data);

/* ---- Not provided: always QOR_UNIMPLEMENTED, without touching the instrument ---- */
KESTRINE_API uint32_t qor_force_error(uint32_t error);
KESTRINE_API uint32_t qor_read_error_summary(uint8_t *summary);

#ifdef __cplusplus
}
#endif

#endif /* KESTRINE_DISPLAYPORT_API_1_H */
