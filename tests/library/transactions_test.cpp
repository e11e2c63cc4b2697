// EDID and DPCD requests: the Write Packet byte for byte, the sequence counter, the
// refusal of over-long requests, and whole transactions against the simulator's stores.
#include <array>

#include "LibraryTestSupport.h"

namespace kt {
namespace {

using TransactionsTest = LibraryTest;

// The 44-byte Write Packet the library must send.
Bytes writePacket(uint16_t sequence, uint8_t command, uint8_t flags, uint16_t addressMs, uint16_t addressLs,
                  uint8_t length, uint8_t dataHigh = 0, const Bytes &data = {}) {
  // The header is 12 bytes: sequence, command and flags, both address halves big-endian, three
  // zero bytes and the length. Each data byte follows as a two-byte word with dataHigh in front,
  // so 16 data bytes take 12 + 32 = 44 bytes exactly, and shorter payloads are padded with zeros.
  Bytes p = concat({be16(sequence), {command, flags}, be16(addressMs), be16(addressLs), {0x00, 0x00, 0x00, length}});
  for (uint8_t byte : data) p.insert(p.end(), {dataHigh, byte});
  p.resize(44, 0x00);
  return p;
}

// Reads the big-endian 16-bit value at offsets 9 and 10 of a sent frame, where these tests expect
// the request's sequence number.
uint16_t sequenceOf(const Bytes &frame) { return static_cast<uint16_t>(frame.at(9) << 8 | frame.at(10)); }

// Bit 31 of an EDID address is the method flag. A write with it has flags 0x03 and a write without
// it has 0x01; the reads below give 0x02 and 0x00.
TEST_F(TransactionsTest, EdidWriteWithMethodFlag) {
  const Bytes data{0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7};
  ASSERT_EQ(qor_edid_write(0x80000010, 8, data.data()), QOR_SUCCESS);
  EXPECT_EQ(framesBeforeFence(), std::vector<Bytes>{writeFrame(0x80, writePacket(1, 0x10, 0x03, 0, 0x10, 8, 0x00, data))});
}

// EDID data words carry 0x00 in front of each byte, while a DPCD write puts 0x01 there; its flags
// are 0x01 and its command 0x20.
TEST_F(TransactionsTest, DpcdWriteSendsOneAsTheHighByteOfEachDataWord) {
  const Bytes data{0x5A, 0xA5};
  ASSERT_EQ(qor_dpcd_write(0x100, 2, data.data()), QOR_SUCCESS);
  EXPECT_EQ(framesBeforeFence(), std::vector<Bytes>{writeFrame(0x80, writePacket(1, 0x20, 0x01, 0, 0x100, 2, 0x01, data))});
}

TEST_F(TransactionsTest, ReadRequestsCarryTheFullAddressAndNoData) {
  ASSERT_EQ(qor_dpcd_read(0x12345, 16), QOR_SUCCESS);
  ASSERT_EQ(qor_dpcd_read(0xFFFF0001, 1), QOR_SUCCESS);
  ASSERT_EQ(qor_edid_read(0x00000020, 4), QOR_SUCCESS);
  // For EDID, bit 31 is the method flag and bits 30-16 the upper address.
  ASSERT_EQ(qor_edid_read(0x80050020, 4), QOR_SUCCESS);
  // 0x12345 splits into 0x0001 and 0x2345. 0x80050020 gives bit 31 to the flag, which leaves
  // 0x0005 as the upper half. Sequences run 1 to 4 across EDID and DPCD alike.
  EXPECT_EQ(framesBeforeFence(), (std::vector<Bytes>{
                                     writeFrame(0x80, writePacket(1, 0x20, 0x00, 0x0001, 0x2345, 16)),
                                     writeFrame(0x80, writePacket(2, 0x20, 0x00, 0xFFFF, 0x0001, 1)),
                                     writeFrame(0x80, writePacket(3, 0x10, 0x00, 0x0000, 0x0020, 4)),
                                     writeFrame(0x80, writePacket(4, 0x10, 0x02, 0x0005, 0x0020, 4)),
                                 }));
}

TEST_F(TransactionsTest, EdidWriteWithoutMethodFlagAndSixteenBytes) {
  Bytes data(16);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(0xF0 + i);
  ASSERT_EQ(qor_edid_write(0x00010070, 16, data.data()), QOR_SUCCESS);
  EXPECT_EQ(framesBeforeFence(),
            std::vector<Bytes>{writeFrame(0x80, writePacket(1, 0x10, 0x01, 0x0001, 0x0070, 16, 0x00, data))});
}

TEST_F(TransactionsTest, LengthAbove16IsRefusedWithoutSendingOrCounting) {
  connectAndForget();
  const Bytes data(32, 0x77);
  EXPECT_EQ(qor_edid_write(0, 17, data.data()), QOR_BAD_XFER_SIZE);
  EXPECT_EQ(qor_edid_read(0, 17), QOR_BAD_XFER_SIZE);
  EXPECT_EQ(qor_dpcd_write(0, 17, data.data()), QOR_BAD_XFER_SIZE);
  // 0x10010 holds 0x0010 (that is, 16) in its low 16 bits, so the refusal has to judge the whole
  // length and not a truncated one.
  EXPECT_EQ(qor_dpcd_read(0, 0x10010), QOR_BAD_XFER_SIZE);
  EXPECT_TRUE(framesBeforeFence().empty());
  sim.clearFrames();
  ASSERT_EQ(qor_dpcd_read(0, 1), QOR_SUCCESS);
  const auto sent = framesBeforeFence();
  ASSERT_EQ(sent.size(), 1u);
  // Refused requests use up no sequence number, since the first one sent after them still carries
  // 1.
  EXPECT_EQ(sequenceOf(sent[0]), 1);
}

TEST_F(TransactionsTest, LengthZeroSendsAPacketWithLengthZero) {
  const Bytes data{0x11, 0x22};
  ASSERT_EQ(qor_dpcd_write(0x10, 0, data.data()), QOR_SUCCESS);
  // No data word follows when the length is zero, even though data is passed; everything after the
  // header is padding.
  EXPECT_EQ(framesBeforeFence(), std::vector<Bytes>{writeFrame(0x80, writePacket(1, 0x20, 0x01, 0, 0x10, 0))});
}

TEST_F(TransactionsTest, SequenceCountsEveryRequestAndWrapsAfter65535) {
  const Bytes data{0x01};
  constexpr uint32_t kRequests = 65537;
  for (uint32_t k = 1; k <= kRequests; ++k) {
    // k modulo 4 cycles through all four request kinds, so one counter has to serve them all.
    const uint32_t status = (k % 4 == 0)   ? qor_edid_write(k, 1, data.data())
                            : (k % 4 == 1) ? qor_dpcd_read(k, 1)
                            : (k % 4 == 2) ? qor_dpcd_write(k, 1, data.data())
                                           : qor_edid_read(k, 1);
    ASSERT_EQ(status, QOR_SUCCESS) << "request " << k;
  }
  const auto sent = framesBeforeFence();
  ASSERT_EQ(sent.size(), kRequests);
  EXPECT_EQ(sequenceOf(sent[0]), 1);
  EXPECT_EQ(sequenceOf(sent[1]), 2);
  EXPECT_EQ(sequenceOf(sent[65534]), 65535);
  // Request 65536 carries 0, so the counter wraps from 65535 to 0 and not back to 1.
  EXPECT_EQ(sequenceOf(sent[65535]), 0);
  EXPECT_EQ(sequenceOf(sent[65536]), 1);
  for (uint32_t k = 1; k <= kRequests; ++k) {
    // Stops at the first mismatch, so that one off-by-one error does not report thousands of
    // failures.
    if (sequenceOf(sent[k - 1]) != (k & 0xFFFF)) {
      ADD_FAILURE() << "request " << k << " carried sequence " << sequenceOf(sent[k - 1]);
      break;
    }
  }
}

TEST_F(TransactionsTest, EdidWriteThenReadBackThroughTheResultPacket) {
  const Bytes data{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  ASSERT_EQ(qor_edid_write(0x80000080, 8, data.data()), QOR_SUCCESS);
  uint32_t sequence = 0, status = 0, length = 0;
  uint64_t start = 0, end = 0;
  std::array<uint8_t, 16> out{};
  ASSERT_EQ(qor_results_read(&sequence, &status, &start, &end, &length, out.data()), QOR_SUCCESS);
  EXPECT_EQ(sequence, 1u);
  EXPECT_EQ(status, QOR_RESULT_SUCCESSFUL | QOR_RESULT_ACK);
  EXPECT_EQ(length, 8u);
  EXPECT_GE(end, start);
  // The store shows the write at offset 0x80, which is the address without its method bit.
  EXPECT_EQ(sim.edid(0x80, 8), data);

  ASSERT_EQ(qor_edid_read(0x80000084, 4), QOR_SUCCESS);
  ASSERT_EQ(qor_results_read(&sequence, &status, &start, &end, &length, out.data()), QOR_SUCCESS);
  EXPECT_EQ(sequence, 2u);
  EXPECT_EQ(status, QOR_RESULT_SUCCESSFUL | QOR_RESULT_ACK);
  EXPECT_EQ(length, 4u);
  // Offsets 0x84 to 0x87 are the last four of the eight bytes written at 0x80.
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), (Bytes{0xFF, 0xFF, 0xFF, 0x00}));
}

TEST_F(TransactionsTest, ResultsReportBusyUntilTheInstrumentIsDone) {
  sim.setDpcd(0x300, {0x12, 0x34, 0x56});
  // The simulator answers busy three times. Each busy answer still names sequence 1, and only the
  // fourth read delivers the data.
  sim.setBusyAnswers(3);
  ASSERT_EQ(qor_dpcd_read(0x300, 3), QOR_SUCCESS);
  uint32_t sequence = 0, status = 0, length = 0;
  uint64_t start = 0, end = 0;
  std::array<uint8_t, 16> out{};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(qor_results_read(&sequence, &status, &start, &end, &length, out.data()), QOR_SUCCESS);
    EXPECT_EQ(sequence, 1u);
    EXPECT_EQ(status, QOR_RESULT_BUSY) << "answer " << i;
  }
  ASSERT_EQ(qor_results_read(&sequence, &status, &start, &end, &length, out.data()), QOR_SUCCESS);
  EXPECT_EQ(status, QOR_RESULT_SUCCESSFUL | QOR_RESULT_ACK);
  EXPECT_EQ(length, 3u);
  // The fourth byte shows that nothing past the reported length of 3 was written into out.
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), (Bytes{0x12, 0x34, 0x56, 0x00}));
}

TEST_F(TransactionsTest, AFailedTransactionShowsInTheStatusWord) {
  sim.queueResultStatus(QOR_RESULT_AUX_DEFER);
  const Bytes data{0x99};
  ASSERT_EQ(qor_dpcd_write(0x600, 1, data.data()), QOR_SUCCESS);
  // length starts at 99 so that the check below proves the failed result sets it to 0. The DPCD
  // store keeps its 0x00 at 0x600.
  uint32_t sequence = 0, status = 0, length = 99;
  uint64_t start = 0, end = 0;
  std::array<uint8_t, 16> out{};
  ASSERT_EQ(qor_results_read(&sequence, &status, &start, &end, &length, out.data()), QOR_SUCCESS);
  EXPECT_EQ(status, QOR_RESULT_AUX_DEFER);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(sim.dpcd(0x600, 1), Bytes{0x00});
}

}  // namespace
}  // namespace kt
