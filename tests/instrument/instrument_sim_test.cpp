// The simulator against a plain blocking socket client: frame parsing, the register
// block, the mailbox and the scripted faults.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "InstrumentSim.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

class RawClient {
 public:
  explicit RawClient(uint16_t port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // errno is copied straight after connect, before any other call can overwrite it, so a test
    // can compare a failed attempt against ECONNREFUSED; a successful connect stores 0.
    connected_ = connect(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    error_ = connected_ ? 0 : errno;
  }
  ~RawClient() { ::close(fd_); }
  bool connected() const { return connected_; }
  int error() const { return error_; }

  // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE. The
  // ASSERT_EQ fails the test but returns only from this helper, so the calling test carries on.
  void send(const Bytes &bytes) const {
    ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }
  // Everything that arrives within the time-out after the first byte, up to max bytes.
  Bytes receive(std::size_t max, int timeoutMs = 1000) const {
    Bytes out;
    pollfd p{fd_, POLLIN, 0};
    while (out.size() < max && poll(&p, 1, out.empty() ? timeoutMs : 50) == 1) {
      uint8_t buf[1024];
      const ssize_t n = recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) break;
      out.insert(out.end(), buf, buf + n);
    }
    return out;
  }
  // 0 after an orderly close, -errno after a reset, 1 while open within the time-out.
  int peerState(int timeoutMs = 1000) const {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) != 1) return 1;
    uint8_t b;
    const ssize_t n = recv(fd_, &b, 1, 0);
    return n < 0 ? -errno : n == 0 ? 0 : 1;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  int error_ = 0;
};

// Builds the 9-byte read header with the address and count big-endian and bytes 1, 2, 5 and 6
// zero; readFrame(0x50, 8) gives F6 00 00 00 50 00 00 00 08.
Bytes readFrame(uint16_t address, uint16_t n) {
  return {0xF6, 0, 0, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address), 0, 0,
          static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
}

// N in the header is data.size(), so the simulator takes exactly these data bytes as the frame's
// body.
Bytes writeFrame(uint16_t address, const Bytes &data) {
  const uint8_t header[] = {0xF5, 0, 0, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address), 0, 0,
                            static_cast<uint8_t>(data.size() >> 8), static_cast<uint8_t>(data.size())};
  Bytes f(sizeof header + data.size());
  std::copy(std::begin(header), std::end(header), f.begin());
  std::copy(data.begin(), data.end(), f.begin() + sizeof header);
  return f;
}

// Lays out a 44-byte mailbox packet: sequence at 0–1, command at 2–3, 32-bit address at 4–7 and
// the length byte at 11; bytes 8–10 stay zero. Each data byte is preceded by a flag byte, which is
// 0x01 when the command's top nibble is 2 and 0x00 otherwise. writePacket(5, 0x2001, 0x100, {0xAA,
// 0xBB}, 2) puts 01 AA 01 BB at 12–15.
Bytes writePacket(uint16_t sequence, uint16_t command, uint32_t address, const Bytes &data, uint16_t length) {
  Bytes p(44, 0);
  p[0] = static_cast<uint8_t>(sequence >> 8);
  p[1] = static_cast<uint8_t>(sequence);
  p[2] = static_cast<uint8_t>(command >> 8);
  p[3] = static_cast<uint8_t>(command);
  p[4] = static_cast<uint8_t>(address >> 24);
  p[5] = static_cast<uint8_t>(address >> 16);
  p[6] = static_cast<uint8_t>(address >> 8);
  p[7] = static_cast<uint8_t>(address);
  p[11] = static_cast<uint8_t>(length);
  for (std::size_t i = 0; i < data.size(); ++i) {
    p[12 + 2 * i] = (command & 0xF000) == 0x2000 ? 0x01 : 0x00;
    p[13 + 2 * i] = data[i];
  }
  return p;
}

// Big-endian 32-bit value at offset at; the caller has to ensure that at + 3 is inside b.
uint32_t be32(const Bytes &b, std::size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// The expected bytes are the 0xF7 marker followed by the model's default contents of 0x50–0x57.
// The frame is recorded as sent, under connection id 1.
TEST(InstrumentSim, AnswersAReadWithMarkerAndBytesInOrder) {
  sim::InstrumentSim instrument;
  ASSERT_NE(instrument.port(), 0);
  RawClient client(instrument.port());
  ASSERT_TRUE(client.connected());
  client.send(readFrame(0x50, 8));
  EXPECT_EQ(client.receive(9), (Bytes{0xF7, 0x14, 0x30, 0x06, 0x15, 0x20, 0x24, 0x00, 0x07}));
  ASSERT_EQ(instrument.frames().size(), 1u);
  EXPECT_EQ(instrument.frames()[0].bytes, readFrame(0x50, 8));
  EXPECT_EQ(instrument.frames()[0].connection, 1u);
}

// The stray 0x42 must be skipped as junk. The first four header bytes alone must not yield a frame
// within 100 ms. receivedBytes still holds the junk byte, which gives 1 + 11 = 12 bytes.
TEST(InstrumentSim, ReassemblesFramesSplitAcrossSegmentsAndSkipsJunk) {
  sim::InstrumentSim instrument;
  RawClient client(instrument.port());
  const Bytes frame = writeFrame(0x00, {0x00, 0x11});
  client.send({0x42});
  client.send(Bytes(frame.begin(), frame.begin() + 4));
  ASSERT_FALSE(instrument.waitForFrames(1, 100ms));
  client.send(Bytes(frame.begin() + 4, frame.end()));
  ASSERT_TRUE(instrument.waitForFrames(1, 1s));
  EXPECT_EQ(instrument.frames()[0].bytes, frame);
  EXPECT_EQ(instrument.junkBytes(), 1u);
  EXPECT_EQ(instrument.reg16(sim::reg::kMode), 0x0011);

  Bytes raw = instrument.receivedBytes();
  EXPECT_EQ(raw.size(), 1 + frame.size());
}

// Of the three bytes written at 0x1FE, only two are kept, and a 4-byte read returns them followed
// by two zeros. The register block therefore ends at 0x200.
TEST(InstrumentSim, ReadsPastTheBlockGiveZeroWritesAreDropped) {
  sim::InstrumentSim instrument;
  RawClient client(instrument.port());
  client.send(writeFrame(0x1FE, {0xAB, 0xCD, 0xEF}));
  client.send(readFrame(0x1FE, 4));
  EXPECT_EQ(client.receive(5), (Bytes{0xF7, 0xAB, 0xCD, 0x00, 0x00}));
}

TEST(InstrumentSim, HotPlugOutputIsSeenAsInputAndPulsesAreReportedOnce) {
  sim::InstrumentSim instrument;
  RawClient client(instrument.port());
  client.send(writeFrame(0x06, {0x01, 0x00}));
  client.send(readFrame(0x06, 2));
  EXPECT_EQ(client.receive(3), (Bytes{0xF7, 0x01, 0x01}));

  client.send(writeFrame(0x06, {0x69, 0x00}));  // width 6: an IRQ pulse
  client.send(readFrame(0x06, 2));
  // The first read after the pulse write has a low byte of 0x03. The next read has 0x01, so the
  // pulse is reported on one read only.
  EXPECT_EQ(client.receive(3), (Bytes{0xF7, 0x61, 0x03}));
  client.send(readFrame(0x06, 2));
  EXPECT_EQ(client.receive(3), (Bytes{0xF7, 0x61, 0x01}));

  client.send(writeFrame(0x06, {0xF9, 0x00}));  // width 15: an unplug-length pulse
  client.send(readFrame(0x06, 2));
  EXPECT_EQ(client.receive(3), (Bytes{0xF7, 0xF1, 0x05}));
}

TEST(InstrumentSim, PowerAndTimestampRegisters) {
  sim::InstrumentSim instrument;
  RawClient client(instrument.port());
  client.send(writeFrame(0x08, {0x80, 0x00}));
  client.send(readFrame(0x08, 2));
  EXPECT_EQ(client.receive(3), (Bytes{0xF7, 0x8C, 0xE4}));

  client.send(readFrame(0x40, 8));
  const Bytes first = client.receive(9);
  std::this_thread::sleep_for(20ms);
  client.send(readFrame(0x40, 8));
  const Bytes second = client.receive(9);
  ASSERT_EQ(first.size(), 9u);
  ASSERT_EQ(second.size(), 9u);
  // Each 8-byte timestamp is joined from two big-endian halves. After the 20 ms sleep, the
  // difference must lie between 20000 and 2000000, which fits microsecond units.
  const uint64_t t1 = (uint64_t{be32(first, 1)} << 32) | be32(first, 5);
  const uint64_t t2 = (uint64_t{be32(second, 1)} << 32) | be32(second, 5);
  EXPECT_GE(t2 - t1, 20000u);
  EXPECT_LT(t2 - t1, 2000000u);
}

TEST(InstrumentSim, DpcdWriteRunsAfterTheScriptedBusyAnswers) {
  sim::InstrumentSim instrument;
  instrument.setBusyAnswers(2);
  RawClient client(instrument.port());
  client.send(writeFrame(0x80, writePacket(5, 0x2001, 0x100, {0xAA, 0xBB}, 2)));
  for (int busy = 0; busy < 2; ++busy) {
    // Each poll reads 58 bytes of the result area at 0xC0, so a reply is 59 bytes with the marker
    // first. The sequence sits at reply offset 1 and the status word at offset 3.
    client.send(readFrame(0xC0, 58));
    const Bytes reply = client.receive(59);
    ASSERT_EQ(reply.size(), 59u);
    EXPECT_EQ(reply[1] << 8 | reply[2], 5);
    EXPECT_EQ(be32(reply, 3), 0x40000000u);
  }
  EXPECT_EQ(instrument.dpcd(0x100, 2), (Bytes{0x00, 0x00}));
  client.send(readFrame(0xC0, 58));
  const Bytes reply = client.receive(59);
  ASSERT_EQ(reply.size(), 59u);
  // With the marker dropped, packet offsets follow the result layout. The status is at 2, the
  // start and end timestamps are at 6 and 14, the length is at 25, and flag/data pairs begin at
  // 26.
  const Bytes packet(reply.begin() + 1, reply.end());
  EXPECT_EQ(packet[0] << 8 | packet[1], 5);
  EXPECT_EQ(be32(packet, 2), 0x80800000u);
  const uint64_t start = (uint64_t{be32(packet, 6)} << 32) | be32(packet, 10);
  const uint64_t end = (uint64_t{be32(packet, 14)} << 32) | be32(packet, 18);
  EXPECT_GE(end, start);
  EXPECT_EQ(packet[25], 2);
  EXPECT_EQ((Bytes{packet[26], packet[27], packet[28], packet[29], packet[30]}),
            (Bytes{0x01, 0xAA, 0x01, 0xBB, 0x00}));
  EXPECT_EQ(instrument.dpcd(0x100, 2), (Bytes{0xAA, 0xBB}));

  ASSERT_EQ(instrument.transactions().size(), 1u);
  EXPECT_EQ(instrument.transactions()[0].command, 0x2001);
  EXPECT_EQ(instrument.transactions()[0].address, 0x100u);
}

TEST(InstrumentSim, EdidReadWithMethodFlagAndFailingTransactions) {
  sim::InstrumentSim instrument;
  instrument.setEdid(0x90, {0x12, 0x34});
  RawClient client(instrument.port());
  // The address carries its top bit set (0x80000090). The transaction records this as
  // edidMethodFlag and reports the address as 0x90.
  client.send(writeFrame(0x80, writePacket(1, 0x1002, 0x80000090, {}, 2)));
  client.send(readFrame(0xC0, 58));
  Bytes reply = client.receive(59);
  ASSERT_EQ(reply.size(), 59u);
  EXPECT_EQ(be32(reply, 3), 0x80800000u);
  EXPECT_EQ((Bytes{reply[27], reply[28], reply[29], reply[30]}), (Bytes{0x00, 0x12, 0x00, 0x34}));
  ASSERT_EQ(instrument.transactions().size(), 1u);
  EXPECT_TRUE(instrument.transactions()[0].edidMethodFlag);
  EXPECT_EQ(instrument.transactions()[0].address, 0x90u);

  // Past the end of the EDID store: an I2C nack, no data.
  client.send(writeFrame(0x80, writePacket(2, 0x1000, 1150, {}, 4)));
  client.send(readFrame(0xC0, 58));
  reply = client.receive(59);
  ASSERT_EQ(reply.size(), 59u);
  EXPECT_EQ(be32(reply, 3), 0x00010000u);
  // reply[26] is packet offset 25, the length byte, so a failed read reports no data.
  EXPECT_EQ(reply[26], 0);

  // A scripted defer leaves the store alone.
  instrument.queueResultStatus(0x00080000u);
  client.send(writeFrame(0x80, writePacket(3, 0x2001, 0x10, {0x77}, 1)));
  client.send(readFrame(0xC0, 58));
  reply = client.receive(59);
  ASSERT_EQ(reply.size(), 59u);
  EXPECT_EQ(be32(reply, 3), 0x00080000u);
  // The queued status word replaces the transaction's outcome, and the DPCD byte at 0x10 stays
  // zero.
  EXPECT_EQ(instrument.dpcd(0x10, 1), Bytes{0x00});
}

TEST(InstrumentSim, AlwaysBusyNeverCompletes) {
  sim::InstrumentSim instrument;
  instrument.setAlwaysBusy(true);
  RawClient client(instrument.port());
  client.send(writeFrame(0x80, writePacket(9, 0x2000, 0, {}, 1)));
  // With setAlwaysBusy on, every poll returns the busy status word, and the write never completes.
  for (int i = 0; i < 5; ++i) {
    client.send(readFrame(0xC0, 58));
    const Bytes reply = client.receive(59);
    ASSERT_EQ(reply.size(), 59u);
    EXPECT_EQ(be32(reply, 3), 0x40000000u);
  }
}

TEST(InstrumentSim, ScriptedReplyFaultsApplyInOrder) {
  sim::InstrumentSim instrument;
  // ReplyScript fields are set by position: kind, delayMs, extraBytes, marker, splitBytes,
  // splitDelayMs. Each script is used by the next read, in queue order.
  instrument.scriptReply({sim::ReplyKind::Short});
  instrument.scriptReply({sim::ReplyKind::Long, 0, 300});
  instrument.scriptReply({sim::ReplyKind::WrongMarker, 0, 1, 0x00});
  instrument.scriptReply({sim::ReplyKind::None});
  instrument.scriptReply({sim::ReplyKind::Normal, 150});
  instrument.scriptReply({sim::ReplyKind::Split, 0, 1, 0xF8, 2, 200});
  RawClient client(instrument.port());

  client.send(readFrame(0x50, 2));
  EXPECT_EQ(client.receive(100), (Bytes{0xF7, 0x14}));
  client.send(readFrame(0x50, 2));
  // A 2-byte read normally gives 3 bytes; with extraBytes 300 the reply is 303 bytes.
  EXPECT_EQ(client.receive(1000).size(), 303u);
  client.send(readFrame(0x50, 2));
  EXPECT_EQ(client.receive(100), (Bytes{0x00, 0x14, 0x30}));
  client.send(readFrame(0x50, 2));
  EXPECT_TRUE(client.receive(100, 200).empty());

  const auto start = std::chrono::steady_clock::now();
  client.send(readFrame(0x50, 2));
  EXPECT_EQ(client.receive(100), (Bytes{0xF7, 0x14, 0x30}));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);

  client.send(readFrame(0x50, 2));
  EXPECT_EQ(client.receive(100, 1000), (Bytes{0xF7, 0x14}));
  const auto split = std::chrono::steady_clock::now();
  EXPECT_EQ(client.receive(100, 1000), (Bytes{0x30}));
  EXPECT_GE(std::chrono::steady_clock::now() - split, 100ms);
  // All six reads are counted as frames, including the one that got no answer.
  EXPECT_EQ(instrument.frameCount(), 6u);
}

TEST(InstrumentSim, ClosesAfterTheScriptedFrameOrdinarilyOrByReset) {
  sim::InstrumentSim instrument;
  {
    // Counting starts at the next frame. The write is applied, and the read that follows is the
    // second frame: it is taken in but not answered, and the connection is closed in an orderly
    // way.
    instrument.closeAfterFrames(2);
    RawClient client(instrument.port());
    client.send(writeFrame(0x00, {0x00, 0x20}));
    client.send(readFrame(0x00, 2));
    EXPECT_EQ(client.peerState(), 0);
    EXPECT_EQ(instrument.reg16(sim::reg::kMode), 0x0020);
  }
  {
    instrument.closeAfterFrames(1, true);
    RawClient client(instrument.port());
    client.send(readFrame(0x00, 2));
    EXPECT_EQ(client.peerState(), -ECONNRESET);
  }
  {
    instrument.scriptReply({sim::ReplyKind::Close, 100});
    RawClient client(instrument.port());
    client.send(readFrame(0x00, 2));
    // The Close script waits its 100 ms delay first, so the connection is still open at 50 ms and
    // closed after that.
    EXPECT_EQ(client.peerState(50), 1);
    EXPECT_EQ(client.peerState(), 0);
  }
  EXPECT_TRUE(instrument.waitForOpenConnections(0, 1s));
  // The three clients are counted over the instrument's whole life; each block's client closes its
  // socket when the block ends.
  EXPECT_EQ(instrument.connectionsAccepted(), 3u);
}

TEST(InstrumentSim, RefusesWhileNotListeningAndDropsOpenOnes) {
  sim::InstrumentSim instrument;
  RawClient before(instrument.port());
  ASSERT_TRUE(before.connected());
  ASSERT_TRUE(instrument.waitForOpenConnections(1, 1s));
  // Only the listening socket is closed, so the connection made before stays open. It is dropped
  // later along with the one made after listening resumes.
  instrument.setListening(false);
  {
    RawClient refused(instrument.port());
    EXPECT_FALSE(refused.connected());
    EXPECT_EQ(refused.error(), ECONNREFUSED);
  }
  instrument.setListening(true);
  RawClient after(instrument.port());
  EXPECT_TRUE(after.connected());
  ASSERT_TRUE(instrument.waitForOpenConnections(2, 1s));
  instrument.dropConnections();
  EXPECT_EQ(before.peerState(), 0);
  EXPECT_EQ(after.peerState(), 0);
  EXPECT_TRUE(instrument.waitForOpenConnections(0, 1s));
}

TEST(InstrumentSim, StopEndsServingAndClosesConnections) {
  // The instrument is held in a unique_ptr so that it can be destroyed in the middle of the test,
  // before the final connection attempt on the same port.
  auto instrument = std::make_unique<sim::InstrumentSim>();
  const uint16_t port = instrument->port();
  RawClient client(port);
  ASSERT_TRUE(client.connected());
  ASSERT_TRUE(instrument->waitForOpenConnections(1, 1s));
  instrument->stop();
  EXPECT_EQ(client.peerState(), 0);
  instrument.reset();
  RawClient refused(port);
  EXPECT_FALSE(refused.connected());
}

}  // namespace
