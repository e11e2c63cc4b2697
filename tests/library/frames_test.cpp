// Register frames on the wire and the checks on register-read replies, through the raw
// register operations.
#include <algorithm>
#include <array>
#include <numeric>

#include "LibraryTestSupport.h"

namespace kt {
namespace {

using FramesTest = LibraryTest;

// A zero count sends no frame, so the only frame that could reach the simulator is the fence's
// own.
TEST_F(FramesTest, ZeroCountSendsNothingAndLeavesTheBufferUntouched) {
  const Bytes data{1, 2, 3};
  std::array<uint8_t, 4> buffer;
  buffer.fill(0xAA);
  EXPECT_EQ(qor_control_write(0x0010, 0, data.data()), QOR_SUCCESS);
  EXPECT_EQ(qor_control_read(0x0010, 0, buffer.data()), QOR_SUCCESS);
  EXPECT_EQ(buffer, (std::array<uint8_t, 4>{0xAA, 0xAA, 0xAA, 0xAA}));
  EXPECT_TRUE(framesBeforeFence().empty());
}

// receivedBytes is the raw stream: the 9 + 5 bytes of the write directly followed by the 9 of the
// fence, with no junk between.
TEST_F(FramesTest, AWriteOfNBytesPutsExactlyNinePlusNBytesOnTheWire) {
  const Bytes data{0x01, 0x02, 0x03, 0x04, 0x05};
  EXPECT_EQ(qor_control_write(0x0102, 5, data.data()), QOR_SUCCESS);
  fence();
  EXPECT_EQ(sim.receivedBytes(), concat({writeFrame(0x0102, data), readFrame(0x0004, 2)}));
  EXPECT_EQ(sim.registers(0x0102, 5), data);
  EXPECT_EQ(sim.junkBytes(), 0u);
}

TEST_F(FramesTest, VersionReadSendsTheReadFrameAndReturnsTheRegisterBytes) {
  const Bytes version{0x09, 0x41, 0x01, 0x29, 0x20, 0x09, 0x00, 0x03};
  sim.setRegisters(0x50, version);
  std::array<uint8_t, 8> out{};
  ASSERT_EQ(qor_version_read(out.data()), QOR_SUCCESS);
  EXPECT_EQ(Bytes(out.begin(), out.end()), version);
  // The version is the 8 bytes at register 0x50, asked for with one read frame.
  EXPECT_EQ(sim.receivedBytes(), (Bytes{0xF6, 0x00, 0x00, 0x00, 0x50, 0x00, 0x00, 0x00, 0x08}));
}

TEST_F(FramesTest, AddressBitsAbove15DoNotReachTheWire) {
  sim.setReg16(0x02, 0x0181);
  // Cleared first so the value read back afterwards can only come from the write.
  sim.setReg16(0x1F0, 0x0000);
  std::array<uint8_t, 2> out{};
  // 0x10002 goes out as address 0x0002 and 0xFFFF01F0 as 0x01F0; register 0x02 holds 0x0181,
  // returned high byte first.
  ASSERT_EQ(qor_control_read(0x10002, 2, out.data()), QOR_SUCCESS);
  EXPECT_EQ(out, (std::array<uint8_t, 2>{0x01, 0x81}));
  const Bytes data{0xC3, 0x3C};
  ASSERT_EQ(qor_control_write(0xFFFF01F0, 2, data.data()), QOR_SUCCESS);
  EXPECT_EQ(framesBeforeFence(), (std::vector<Bytes>{readFrame(0x0002, 2), writeFrame(0x01F0, data)}));
  EXPECT_EQ(sim.registers(0x1F0, 2), data);
}

TEST_F(FramesTest, TwoHundredFiftySixBytesIsTheLargestRawTransfer) {
  Bytes pattern(256);
  std::iota(pattern.begin(), pattern.end(), uint8_t{0});
  // Reversed to run 255 down to 0, so no byte equals its own offset.
  std::reverse(pattern.begin(), pattern.end());
  ASSERT_EQ(qor_control_write(0x0100, 256, pattern.data()), QOR_SUCCESS);
  std::array<uint8_t, 256> out{};
  ASSERT_EQ(qor_control_read(0x0100, 256, out.data()), QOR_SUCCESS);
  EXPECT_EQ(Bytes(out.begin(), out.end()), pattern);
  const auto sent = frames();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], writeFrame(0x0100, pattern));
  // 9 header bytes plus 256 of data.
  EXPECT_EQ(sent[0].size(), 265u);
  EXPECT_EQ(sent[1], readFrame(0x0100, 256));
}

TEST_F(FramesTest, CountAbove256IsRefusedWithoutSendingOrTouchingTheBuffer) {
  // Connected first so the frame list is empty before the refused calls.
  connectAndForget();
  Bytes source(300, 0x5A);
  std::array<uint8_t, 300> buffer;
  buffer.fill(0xAA);
  EXPECT_EQ(qor_control_write(0x0000, 257, source.data()), QOR_BAD_XFER_SIZE);
  EXPECT_EQ(qor_control_read(0x0000, 257, buffer.data()), QOR_BAD_XFER_SIZE);
  // Count bits above 15 are not dropped here: 0x10002 is a count above 256, not 2.
  EXPECT_EQ(qor_control_read(0x0000, 0x10002, buffer.data()), QOR_BAD_XFER_SIZE);
  // None of the three refusals wrote into the buffer.
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0xAA; }));
  EXPECT_TRUE(framesBeforeFence().empty());
}

TEST_F(FramesTest, ReplyShortOrLongIsAConnectErrorBufferUntouched) {
  sim.setReg16(0x00, 0x0031);
  std::array<uint8_t, 2> out;
  out.fill(0xAA);
  // A two-byte read expects three reply bytes, the marker and the two register bytes; Short sends
  // fewer and Long more.
  sim.scriptReply({sim::ReplyKind::Short});
  EXPECT_EQ(qor_control_read(0x0000, 2, out.data()), QOR_CONNECT_ERROR);
  EXPECT_EQ(out, (std::array<uint8_t, 2>{0xAA, 0xAA}));
  sim.scriptReply({sim::ReplyKind::Long, 0, 1});
  EXPECT_EQ(qor_control_read(0x0000, 2, out.data()), QOR_CONNECT_ERROR);
  EXPECT_EQ(out, (std::array<uint8_t, 2>{0xAA, 0xAA}));
  // Each failed exchange ends its connection; the next read connects again and takes
  // its own reply.
  EXPECT_EQ(qor_control_read(0x0000, 2, out.data()), QOR_SUCCESS);
  EXPECT_EQ(out, (std::array<uint8_t, 2>{0x00, 0x31}));
  // Each of the two failures ended its connection, so the successful read is on the third.
  EXPECT_EQ(sim.connectionsAccepted(), 3u);
}

TEST_F(FramesTest, NoMarkerIsABadTransferSizeBufferUntouched) {
  std::array<uint8_t, 8> out;
  out.fill(0xAA);
  // The reply's first byte is 0xF6, later 0x00, instead of the marker: a bad transfer size rather
  // than a connect error, and the buffer keeps its fill.
  sim.scriptReply({sim::ReplyKind::WrongMarker, 0, 1, 0xF6});
  EXPECT_EQ(qor_control_read(0x0050, 8, out.data()), QOR_BAD_XFER_SIZE);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == 0xAA; }));
  sim.scriptReply({sim::ReplyKind::WrongMarker, 0, 1, 0x00});
  EXPECT_EQ(qor_version_read(out.data()), QOR_BAD_XFER_SIZE);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == 0xAA; }));
  // The next version read succeeds and returns the simulator's own register bytes.
  EXPECT_EQ(qor_version_read(out.data()), QOR_SUCCESS);
  EXPECT_EQ(Bytes(out.begin(), out.end()), sim.registers(0x50, 8));
}

TEST_F(FramesTest, AReplySplitOverTwoNotificationsIsAConnectError) {
  sim.setReg16(0x00, 0x0010);
  std::array<uint8_t, 2> out;
  out.fill(0xAA);
  sim.scriptReply({sim::ReplyKind::Split, 0, 1, 0xF8, 2, 300});
  EXPECT_EQ(qor_control_read(0x0000, 2, out.data()), QOR_CONNECT_ERROR);
  EXPECT_EQ(out, (std::array<uint8_t, 2>{0xAA, 0xAA}));
  // The tail comes while the host's loop runs and is discarded by the next request.
  pumpMainContext(400ms);
  // Must give the 0x0010 set above, not bytes of the old tail.
  EXPECT_EQ(qor_control_read(0x0000, 2, out.data()), QOR_SUCCESS);
  EXPECT_EQ(out, (std::array<uint8_t, 2>{0x00, 0x10}));
}

TEST_F(FramesTest, BytesBeyondTheReceiveAreaAreDropped) {
  sim.setReg16(0x02, 0x0001);
  std::array<uint8_t, 2> out{};
  // 303 bytes arrive in one piece for a read that expects 3.
  sim.scriptReply({sim::ReplyKind::Long, 0, 300});
  EXPECT_EQ(qor_control_read(0x0000, 2, out.data()), QOR_CONNECT_ERROR);
  // Register 0x02 holds 0x0001, so this reply shows none of the 300 surplus bytes were taken for
  // it.
  EXPECT_EQ(qor_control_read(0x0002, 2, out.data()), QOR_SUCCESS);
  EXPECT_EQ(out, (std::array<uint8_t, 2>{0x00, 0x01}));
  uint32_t state = 0;
  // qor_get_state reports the same register 0x02, so it gives the same 0x0001.
  EXPECT_EQ(qor_get_state(&state), QOR_SUCCESS);
  EXPECT_EQ(state, 0x0001u);
}

}  // namespace
}  // namespace kt
