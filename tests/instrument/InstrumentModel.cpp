/*
 * Models the instrument: a 512-byte register array plus the EDID and DPCD byte stores, driven by
 * the wire methods that the simulator calls with the current time. `wireWrite` stores bytes, then
 * runs the hot-plug and power reactions and starts a transaction when the Write Packet's last byte
 * is touched. `startTransaction` decodes the packet, logs it in `transactions_` and marks it
 * pending. Later `wireRead`s of the Read Packet count `busyLeft_` down and then call
 * `completeTransaction`, which applies the request to a store and fills the Read Packet through
 * `fillReadPacket`. `peek`, `poke` and the store accessors give tests side-effect-free access.
 */
#include "InstrumentModel.h"

#include <algorithm>

namespace sim {
namespace {

// Tests whether half-open ranges `[address, address+n)` and `[start, start+count)` meet. For
// example, a 44-byte write at 0x80 and the byte at 0xAB meet because 0x80 < 0xAC and 0xAB < 0xAC.
bool overlaps(std::size_t address, std::size_t n, std::size_t start, std::size_t count) {
  return address < start + count && start < address + n;
}

// A plausible EDID base block: header, version 1.4, the rest zero, valid check byte.
std::vector<uint8_t> defaultEdid() {
  // All 1152 bytes start zero; only the first 128 get the header, version and check byte.
  std::vector<uint8_t> edid(kEdidBytes, 0);
  const uint8_t header[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  std::copy(std::begin(header), std::end(header), edid.begin());
  edid[18] = 0x01;
  edid[19] = 0x04;
  unsigned sum = 0;
  // Header bytes sum to 0x5FA, plus 0x01 and 0x04 gives 0x5FF, so `sum & 0xFF` is 0xFF and the
  // check byte becomes 0x01, making all 128 bytes sum to a multiple of 256.
  for (std::size_t i = 0; i < 127; ++i) sum += edid[i];
  // If the low byte of the sum were 0, the cast turns 0x100 into 0.
  edid[127] = static_cast<uint8_t>(0x100 - (sum & 0xFF));
  return edid;
}

}  // namespace

InstrumentModel::InstrumentModel() : edid_(defaultEdid()), dpcd_(kDpcdBytes, 0) {
  // DPCD receiver capabilities: revision 1.2, 5.4 Gbit/s, 4 lanes with enhanced framing.
  dpcd_[0x000] = 0x12;
  dpcd_[0x001] = 0x14;
  dpcd_[0x002] = 0x84;
  // Firmware version: 14:30, June 15th, 2024, build 7.
  const uint8_t version[] = {0x14, 0x30, 0x06, 0x15, 0x20, 0x24, 0x00, 0x07};
  // Stored in a range that `wireWritable` rejects, so only `poke` can change it afterwards.
  std::copy(std::begin(version), std::end(version), regs_.begin() + reg::kVersion);
}

bool InstrumentModel::wireWritable(std::size_t address) {
  if (address >= kRegisterBytes) return false;
  // Rejects 0x40 up to 0x57, which also covers the 8 bytes between Timestamp and Version.
  if (address >= reg::kTimestamp && address < reg::kVersion + 8) return false;
  if (address >= reg::kReadPacket && address < reg::kReadPacket + reg::kReadPacketBytes) return false;
  return true;
}

void InstrumentModel::wireWrite(uint16_t address, const uint8_t *data, std::size_t n, uint64_t nowUs) {
  for (std::size_t i = 0; i < n; ++i) {
    // Bytes are checked one by one; a rejected byte is skipped while the bytes after it are still
    // stored.
    if (wireWritable(address + i)) regs_[address + i] = data[i];
  }
  // Reactions run after all bytes are stored, so they see the complete new register value.
  if (overlaps(address, n, reg::kHotPlug, 2)) afterHotPlugWrite();
  if (overlaps(address, n, reg::kPower, 2)) afterPowerWrite();
  const std::size_t lastPacketByte = reg::kWritePacket + reg::kWritePacketBytes - 1;
  // Only a write touching 0xAB starts a transaction; it uses whatever packet bytes are stored,
  // including bytes from earlier writes.
  if (overlaps(address, n, lastPacketByte, 1)) startTransaction(nowUs);
}

std::vector<uint8_t> InstrumentModel::wireRead(uint16_t address, std::size_t n, uint64_t nowUs) {
  if (overlaps(address, n, reg::kTimestamp, 8)) {
    // Refreshed before the copy so this read returns the current time, most significant byte
    // first.
    for (int i = 0; i < 8; ++i) regs_[reg::kTimestamp + i] = static_cast<uint8_t>(nowUs >> (56 - 8 * i));
  }
  // Completion happens before the copy, so the read that completes returns the finished packet.
  // With two busy answers, two reads see busy and the third completes; in always-busy mode
  // `busyLeft_` is not touched.
  if (pending_ && overlaps(address, n, reg::kReadPacket, reg::kReadPacketBytes) && !alwaysBusy_) {
    if (busyLeft_ == 0) {
      completeTransaction(nowUs);
    } else {
      --busyLeft_;
    }
  }
  std::vector<uint8_t> bytes(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    // Bytes past the 512-byte block stay 0.
    if (address + i < kRegisterBytes) bytes[i] = regs_[address + i];
  }
  // The pulse-received bits report an event once.
  if (overlaps(address, n, reg::kHotPlug + 1, 1)) regs_[reg::kHotPlug + 1] &= static_cast<uint8_t>(~0x06);
  return bytes;
}

void InstrumentModel::afterHotPlugWrite() {
  uint16_t value = get16(reg::kHotPlug);
  // Copies bit 8 into bit 0: writing 0x0100 reads back as 0x0101, writing 0x0000 as 0x0000.
  value = static_cast<uint16_t>((value & ~0x0001u) | ((value >> 8) & 0x0001u));
  if (value & 0x0800u) {
    // Width comes from bits 15-12: 0x3800 has width 3 and reads back as 0x3002, while 0x1800 has
    // width 1 and reads back as 0x1004.
    const unsigned width = value >> 12;
    value |= (width >= 2 && width <= 6) ? 0x0002u : 0x0004u;
    value &= static_cast<uint16_t>(~0x0800u);
  }
  put16(reg::kHotPlug, value);
}

void InstrumentModel::afterPowerWrite() {
  const uint16_t value = get16(reg::kPower);
  // The whole register is replaced, so any other written bits are lost.
  put16(reg::kPower, (value & 0x8000u) ? 0x8CE4 : 0x0000);
}

void InstrumentModel::startTransaction(uint64_t nowUs) {
  Transaction t;
  const uint16_t base = reg::kWritePacket;
  // Packet fields are big-endian: sequence at +0, command at +2, address high at +4, address low
  // at +6, length at +10 and sixteen words at +12; bytes +8 and +9 are not read.
  t.sequence = get16(base);
  t.command = get16(base + 2);
  const uint16_t addressMs = get16(base + 4);
  const bool edid = (t.command & 0xF000u) == 0x1000u;
  t.edidMethodFlag = edid && (t.command & 0x0002u);
  t.write = t.command & 0x0001u;
  // For EDID, bit 15 of the high word is dropped: high 0x8000 with low 0x0010 gives address 0x10.
  t.address = (static_cast<uint32_t>(edid ? (addressMs & 0x7FFFu) : addressMs) << 16) | get16(base + 6);
  t.length = get16(base + 10);
  for (std::size_t i = 0; i < 16; ++i) t.words[i] = get16(static_cast<uint16_t>(base + 12 + 2 * i));
  transactions_.push_back(t);
  pending_ = true;
  // The busy countdown is reloaded for every transaction from the current `setBusyAnswers` value.
  busyLeft_ = busyAnswers_;
  pendingStartUs_ = nowUs;
  // Until completion the packet shows only the sequence and the busy bit, with zero times and
  // length.
  fillReadPacket(t.sequence, status::kBusy, nowUs, 0, 0, {});
}

void InstrumentModel::completeTransaction(uint64_t nowUs) {
  pending_ = false;
  const Transaction &t = transactions_.back();
  // The end time is at least start + 40 + 10 µs per byte: length 16 started at 1000 ends no
  // earlier than 1200.
  const uint64_t endUs = std::max(nowUs, pendingStartUs_ + 40 + 10 * t.length);
  const unsigned target = t.command & 0xF000u;
  const uint16_t high = target == 0x2000u ? 0x0100 : 0x0000;

  uint32_t statusWord = status::kSuccessful | status::kAck;
  std::vector<uint8_t> *store = target == 0x1000u ? &edid_ : target == 0x2000u ? &dpcd_ : nullptr;
  // A request is checked against a missing store first, then against the length limit, then
  // against the store's end; for example, EDID address 1150 with length 4 reaches 1154, past 1152,
  // and gets an I2C nack.
  if (store == nullptr || t.length > 16) {
    statusWord = status::kCommandIgnored;
  } else if (t.address + std::size_t{t.length} > store->size()) {
    statusWord = target == 0x1000u ? status::kI2cNack : status::kAuxNack;
  }
  // A queued status replaces the computed one, including for invalid requests.
  if (!scriptedStatus_.empty()) {
    statusWord = scriptedStatus_.front();
    scriptedStatus_.pop_front();
  }
  // The validity checks are repeated so that a scripted success on an invalid request still leaves
  // the store alone and reports length 0.
  if (!(statusWord & status::kSuccessful) || store == nullptr || t.length > 16 ||
      t.address + std::size_t{t.length} > store->size()) {
    fillReadPacket(t.sequence, statusWord, pendingStartUs_, endUs, 0, {});
    return;
  }
  std::array<uint16_t, 16> words{};
  for (std::size_t i = 0; i < t.length; ++i) {
    uint8_t &cell = (*store)[t.address + i];
    // A write stores the low byte of each word, and the echoed word is then read back from the
    // store.
    if (t.write) cell = static_cast<uint8_t>(t.words[i]);
    words[i] = static_cast<uint16_t>(high | cell);
  }
  fillReadPacket(t.sequence, statusWord, pendingStartUs_, endUs, t.length, words);
}

// Layout: sequence 0-1, status 2-5, start 6-13, end 14-21, 22-23 zero, length 24-25, words 26-57;
// that is 58 bytes, exactly `kReadPacketBytes`.
void InstrumentModel::fillReadPacket(uint16_t sequence, uint32_t statusWord, uint64_t startUs, uint64_t endUs,
                                     uint16_t length, const std::array<uint16_t, 16> &words) {
  uint8_t *p = regs_.data() + reg::kReadPacket;
  std::fill(p, p + reg::kReadPacketBytes, 0);
  p[0] = static_cast<uint8_t>(sequence >> 8);
  p[1] = static_cast<uint8_t>(sequence);
  for (int i = 0; i < 4; ++i) p[2 + i] = static_cast<uint8_t>(statusWord >> (24 - 8 * i));
  for (int i = 0; i < 8; ++i) {
    p[6 + i] = static_cast<uint8_t>(startUs >> (56 - 8 * i));
    p[14 + i] = static_cast<uint8_t>(endUs >> (56 - 8 * i));
  }
  p[24] = static_cast<uint8_t>(length >> 8);
  p[25] = static_cast<uint8_t>(length);
  for (std::size_t i = 0; i < 16; ++i) {
    p[26 + 2 * i] = static_cast<uint8_t>(words[i] >> 8);
    p[27 + 2 * i] = static_cast<uint8_t>(words[i]);
  }
}

void InstrumentModel::put16(uint16_t address, uint16_t value) {
  regs_[address] = static_cast<uint8_t>(value >> 8);
  regs_[address + 1] = static_cast<uint8_t>(value);
}

uint16_t InstrumentModel::get16(uint16_t address) const {
  // There is no bounds check, so `address + 1` must lie inside the 512-byte block.
  return static_cast<uint16_t>((regs_[address] << 8) | regs_[address + 1]);
}

std::vector<uint8_t> InstrumentModel::peek(uint16_t address, std::size_t n) const {
  std::vector<uint8_t> bytes(n, 0);
  // Clipped at the block's end; bytes beyond it come back as 0.
  for (std::size_t i = 0; i < n && address + i < kRegisterBytes; ++i) bytes[i] = regs_[address + i];
  return bytes;
}

void InstrumentModel::poke(uint16_t address, const std::vector<uint8_t> &bytes) {
  for (std::size_t i = 0; i < bytes.size() && address + i < kRegisterBytes; ++i) regs_[address + i] = bytes[i];
}

uint16_t InstrumentModel::reg16(uint16_t address) const {
  const auto bytes = peek(address, 2);
  return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

void InstrumentModel::setReg16(uint16_t address, uint16_t value) {
  poke(address, {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)});
}

namespace {
// Both helpers clip at the store's end: reads past it give 0 and writes past it are dropped.
std::vector<uint8_t> slice(const std::vector<uint8_t> &store, uint32_t address, std::size_t n) {
  std::vector<uint8_t> bytes(n, 0);
  for (std::size_t i = 0; i < n && address + i < store.size(); ++i) bytes[i] = store[address + i];
  return bytes;
}
void assign(std::vector<uint8_t> &store, uint32_t address, const std::vector<uint8_t> &bytes) {
  for (std::size_t i = 0; i < bytes.size() && address + i < store.size(); ++i) store[address + i] = bytes[i];
}
}  // namespace

std::vector<uint8_t> InstrumentModel::edid(uint32_t address, std::size_t n) const { return slice(edid_, address, n); }
void InstrumentModel::setEdid(uint32_t address, const std::vector<uint8_t> &bytes) { assign(edid_, address, bytes); }
std::vector<uint8_t> InstrumentModel::dpcd(uint32_t address, std::size_t n) const { return slice(dpcd_, address, n); }
void InstrumentModel::setDpcd(uint32_t address, const std::vector<uint8_t> &bytes) { assign(dpcd_, address, bytes); }

}  // namespace sim
