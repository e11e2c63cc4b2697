// qor_results_read: unpacking of the 58-byte Read Packet into its out-values.
#include <array>

#include "LibraryTestSupport.h"

namespace kt {
namespace {

using ResultsTest = LibraryTest;

// Every out-value starts at a sentinel, and the data bytes at 0xAA, so untouched() can tell
// whether a read wrote anything.
struct Results {
  uint32_t sequence = 0xDEADBEEF;
  uint32_t status = 0xDEADBEEF;
  uint64_t start = 0xDEADBEEFDEADBEEF;
  uint64_t end = 0xDEADBEEFDEADBEEF;
  uint32_t length = 0xDEADBEEF;
  std::array<uint8_t, 16> data;
  Results() { data.fill(0xAA); }
  uint32_t read() { return qor_results_read(&sequence, &status, &start, &end, &length, data.data()); }
  // A freshly built Results holds the same sentinels, so one comparison against it checks all six
  // out-values.
  bool untouched() const {
    const Results fresh;
    return sequence == fresh.sequence && status == fresh.status && start == fresh.start && end == fresh.end &&
           length == fresh.length && data == fresh.data;
  }
};

// Lays the packet out big-endian: 2 bytes of sequence, 4 of status, 8 each of start and end, then
// length MS and LS, 26 bytes in all, followed by the data words. The resize then pads with zeros,
// or cuts, to 58 bytes.
Bytes readPacket(uint16_t sequence, uint32_t status, uint64_t start, uint64_t end, uint16_t lengthMs,
                 uint16_t lengthLs, const std::vector<uint16_t> &words) {
  Bytes p = be16(sequence);
  for (int i = 0; i < 4; ++i) p.push_back(static_cast<uint8_t>(status >> (24 - 8 * i)));
  for (int i = 0; i < 8; ++i) p.push_back(static_cast<uint8_t>(start >> (56 - 8 * i)));
  for (int i = 0; i < 8; ++i) p.push_back(static_cast<uint8_t>(end >> (56 - 8 * i)));
  p = concat({p, be16(lengthMs), be16(lengthLs)});
  for (uint16_t word : words) p = concat({p, be16(word)});
  p.resize(58, 0x00);
  return p;
}

TEST_F(ResultsTest, UnpacksEveryFieldBigEndian) {
  // Each data word gives only its low byte: 0x12AB yields 0xAB, 0x0000 yields 0x00, and the words
  // 0xFF13 to 0xFF1F yield 0x13 to 0x1F.
  std::vector<uint16_t> words{0x12AB, 0x0000, 0x34CD};
  for (uint16_t i = 3; i < 16; ++i) words.push_back(static_cast<uint16_t>(0xFF00 | (0x10 + i)));
  sim.setRegisters(0xC0, readPacket(0xBEEF, 0x80880000, 0x0102030405060708, 0xF0E0D0C0B0A09080, 0xFFFF, 0x0010, words));
  Results r;
  ASSERT_EQ(r.read(), QOR_SUCCESS);
  EXPECT_EQ(r.sequence, 0xBEEFu);
  EXPECT_EQ(r.status, 0x80880000u);
  EXPECT_EQ(r.start, 0x0102030405060708u);
  EXPECT_EQ(r.end, 0xF0E0D0C0B0A09080u);
  EXPECT_EQ(r.length, 16u);  // length MS is not used
  EXPECT_EQ(r.data, (std::array<uint8_t, 16>{0xAB, 0x00, 0xCD, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B,
                                             0x1C, 0x1D, 0x1E, 0x1F}));
  EXPECT_EQ(frames(), std::vector<Bytes>{readFrame(0xC0, 58)});
}

// With a length of 2, the sixteen words 0x01E0 to 0x01EF still yield all sixteen low bytes, 0xE0
// to 0xEF.
TEST_F(ResultsTest, DataAlwaysReceivesSixteenBytesWhateverTheLength) {
  std::vector<uint16_t> words;
  for (uint16_t i = 0; i < 16; ++i) words.push_back(static_cast<uint16_t>(0x0100 | (0xE0 + i)));
  sim.setRegisters(0xC0, readPacket(1, 0x80800000, 0, 0, 0, 2, words));
  Results r;
  ASSERT_EQ(r.read(), QOR_SUCCESS);
  EXPECT_EQ(r.length, 2u);
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(r.data[i], 0xE0 + i) << "data byte " << i;
}

// A wrong marker, a short reply and a long reply each fail without writing anything. The next,
// unscripted read returns the packet: sequence 7, and first byte 0x11 from word 0x0011.
TEST_F(ResultsTest, AFailedReadWritesNoOutValue) {
  sim.setRegisters(0xC0, readPacket(7, 0x80800000, 1, 2, 0, 16, {0x0011}));
  Results r;
  sim.scriptReply({sim::ReplyKind::WrongMarker});
  EXPECT_EQ(r.read(), QOR_BAD_XFER_SIZE);
  EXPECT_TRUE(r.untouched());
  sim.scriptReply({sim::ReplyKind::Short});
  EXPECT_EQ(r.read(), QOR_CONNECT_ERROR);
  EXPECT_TRUE(r.untouched());
  sim.scriptReply({sim::ReplyKind::Long});
  EXPECT_EQ(r.read(), QOR_CONNECT_ERROR);
  EXPECT_TRUE(r.untouched());
  ASSERT_EQ(r.read(), QOR_SUCCESS);
  EXPECT_EQ(r.sequence, 7u);
  EXPECT_EQ(r.data[0], 0x11);
}

TEST_F(ResultsTest, TheLibraryDoesNotMatchTheResultToItsRequest) {
  // The instrument still reports an older transaction: the caller gets it as it is.
  sim.setAlwaysBusy(true);
  ASSERT_EQ(qor_dpcd_read(0, 1), QOR_SUCCESS);
  // The request frame has reached the simulator before the packet with sequence 0x42 is placed at
  // 0xC0.
  ASSERT_TRUE(sim.waitForFrames(1, 1s));
  sim.setRegisters(0xC0, readPacket(0x0042, 0x80800000, 5, 6, 0, 1, {0x0077}));
  Results r;
  ASSERT_EQ(r.read(), QOR_SUCCESS);
  EXPECT_EQ(r.sequence, 0x42u);
  EXPECT_EQ(r.status, 0x80800000u);
}

}  // namespace
}  // namespace kt
