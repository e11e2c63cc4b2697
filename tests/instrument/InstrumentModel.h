// The simulated instrument's inner state: its register block, its EDID and DPCD stores
// and the transaction mailbox (Write Packet at 0x80, Read Packet at 0xC0).
//
// Behaviour chosen where the instrument's description leaves room:
// - The register block has 512 bytes. Wire reads past its end give 0x00, wire writes
//   past its end are dropped. Timestamp (0x40, 8 bytes) and Version (0x50, 8 bytes)
//   ignore wire writes; so does the Read Packet (0xC0-0xF9). Tests change all of them
//   directly through the peek/poke accessors.
// - Timestamp: every wire read that touches it first stores the current time in
//   microseconds since the simulator started.
// - DPHotPlug (0x06), sink side: a write of bit 8 (HPD output) is reflected into bit 0
//   (HPD input), so a host reading back sees "plugged in". A write with bit 11 (send HPD
//   pulse) sets bit 1 (IRQ pulse received) for the IRQ widths 2-6 of bits 15-12 and
//   bit 2 (HPD pulse received) for any other width; bit 11 itself reads back as 0 once
//   the pulse is sent. Bits 1 and 2 clear when a wire read has returned them.
// - DPPower (0x08): a write with bit 15 set reads back with the output voltage 3300 mV
//   (0xCE4) in bits 11-0; a write without bit 15 reads back as 0.
// - Mode, State and Debug store what is written.
// - Write Packet: a wire write that reaches its last byte (0xAB) starts the transaction
//   it describes. Command 0x10xx is EDID (1152-byte store), 0x20xx DPCD (1 MiB store);
//   bit 0 of the low command byte is write, bit 1 the EDID method flag. Both EDID
//   methods address the same store, the flag is only recorded. A transaction of more
//   than 16 bytes or of another target ends with "command ignored"; one past the end of
//   its store ends with a nack (I2C for EDID, aux for DPCD). Neither sets bit 31.
// - Read Packet: while a transaction is pending it shows the request's sequence and the
//   busy bit. Each wire read of the Read Packet either answers busy (while scripted busy
//   answers remain, or always in always-busy mode) or completes the transaction: the
//   store is written or read, and the packet shows bit 31 and bit 23 (successful, ack),
//   the start and end time stamps, the length and the data words (low byte the data,
//   high byte 0x00 for EDID and 0x01 for DPCD). For a write the data words echo the
//   written bytes.
// - Scripted result: a queued status word replaces the next completed transaction's
//   status. With bit 31 clear the store is left alone and the length reads 0.
#ifndef KESTRINE_TESTS_INSTRUMENT_MODEL_H
#define KESTRINE_TESTS_INSTRUMENT_MODEL_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace sim {

inline constexpr std::size_t kRegisterBytes = 512;
inline constexpr std::size_t kEdidBytes = 1152;
inline constexpr std::size_t kDpcdBytes = 1u << 20;

namespace reg {
inline constexpr uint16_t kMode = 0x00;
inline constexpr uint16_t kState = 0x02;
inline constexpr uint16_t kDebug = 0x04;
inline constexpr uint16_t kHotPlug = 0x06;
inline constexpr uint16_t kPower = 0x08;
inline constexpr uint16_t kTimestamp = 0x40;
inline constexpr uint16_t kVersion = 0x50;
inline constexpr uint16_t kWritePacket = 0x80;
inline constexpr uint16_t kReadPacket = 0xC0;
inline constexpr std::size_t kWritePacketBytes = 44;
inline constexpr std::size_t kReadPacketBytes = 58;
}  // namespace reg

namespace status {
inline constexpr uint32_t kSuccessful = 0x80000000u;
inline constexpr uint32_t kBusy = 0x40000000u;
inline constexpr uint32_t kCommandIgnored = 0x10000000u;
inline constexpr uint32_t kAck = 0x00800000u;
inline constexpr uint32_t kAuxDefer = 0x00080000u;
inline constexpr uint32_t kAuxNack = 0x00040000u;
inline constexpr uint32_t kI2cDefer = 0x00020000u;
inline constexpr uint32_t kI2cNack = 0x00010000u;
}  // namespace status

// One request as the instrument decoded it from a Write Packet.
struct Transaction {
  uint16_t sequence = 0;
  uint16_t command = 0;
  uint32_t address = 0;  // EDID: without the method flag
  uint16_t length = 0;
  bool write = false;
  bool edidMethodFlag = false;
  std::array<uint16_t, 16> words{};
};

class InstrumentModel {
 public:
  InstrumentModel();

  // The wire's view: what a register-write frame stores and a register-read frame returns.
  void wireWrite(uint16_t address, const uint8_t *data, std::size_t n, uint64_t nowUs);
  std::vector<uint8_t> wireRead(uint16_t address, std::size_t n, uint64_t nowUs);

  // Direct access without side effects.
  std::vector<uint8_t> peek(uint16_t address, std::size_t n) const;
  void poke(uint16_t address, const std::vector<uint8_t> &bytes);
  uint16_t reg16(uint16_t address) const;
  void setReg16(uint16_t address, uint16_t value);
  std::vector<uint8_t> edid(uint32_t address, std::size_t n) const;
  void setEdid(uint32_t address, const std::vector<uint8_t> &bytes);
  std::vector<uint8_t> dpcd(uint32_t address, std::size_t n) const;
  void setDpcd(uint32_t address, const std::vector<uint8_t> &bytes);

  // Scripting of the mailbox.
  void setBusyAnswers(unsigned count) { busyAnswers_ = count; }
  void setAlwaysBusy(bool on) { alwaysBusy_ = on; }
  void queueResultStatus(uint32_t statusWord) { scriptedStatus_.push_back(statusWord); }
  const std::vector<Transaction> &transactions() const { return transactions_; }

 private:
  void startTransaction(uint64_t nowUs);
  void completeTransaction(uint64_t nowUs);
  void fillReadPacket(uint16_t sequence, uint32_t statusWord, uint64_t startUs, uint64_t endUs,
                      uint16_t length, const std::array<uint16_t, 16> &words);
  void put16(uint16_t address, uint16_t value);
  uint16_t get16(uint16_t address) const;
  void afterHotPlugWrite();
  void afterPowerWrite();
  static bool wireWritable(std::size_t address);

  std::array<uint8_t, kRegisterBytes> regs_{};
  std::vector<uint8_t> edid_;
  std::vector<uint8_t> dpcd_;
  std::vector<Transaction> transactions_;
  bool pending_ = false;
  unsigned busyLeft_ = 0;
  uint64_t pendingStartUs_ = 0;
  unsigned busyAnswers_ = 0;
  bool alwaysBusy_ = false;
  std::deque<uint32_t> scriptedStatus_;
};

}  // namespace sim

#endif
