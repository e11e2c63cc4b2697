// A read returns only its own reply: bytes from before the request are dropped, a
// failed exchange ends its connection, a reply in pieces is taken whole or not at all, a
// reply followed at once by the peer's close is still delivered, and a write reports
// success only when its whole frame went out on a connection the peer had not ended.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <numeric>
#include <thread>

#include "LibraryTestSupport.h"

namespace kt {
namespace {

constexpr uint16_t kAddress = 0x100;
constexpr uint16_t kCount = 160;

Bytes pattern(uint8_t first) {
  Bytes bytes(kCount);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

// A reply of the right length that no request of the test asked for.
const Bytes kStrayReply = concat({{0xF7}, Bytes(kCount, 0xBD)});

// When the instrument sends a stray reply before the read's request.
enum class Stray { Never, OnAccept, LeftInTheSocket, TakenByTheHostLoop };

struct ExchangeCase {
  const char *name;
  Stray stray;
  sim::ReplyScript script;
  uint32_t status;
  std::size_t connections;  // accepted once the read after it has run
};

void PrintTo(const ExchangeCase &c, std::ostream *out) { *out << c.name; }

class ExchangeTest : public LibraryTest, public ::testing::WithParamInterface<ExchangeCase> {};

TEST_P(ExchangeTest, EachReadGetsItsOwnReply) {
  const ExchangeCase &c = GetParam();
  sim.setRegisters(kAddress, pattern(0x10));
  if (c.stray == Stray::OnAccept) sim.setGreeting(kStrayReply);
  if (c.stray == Stray::LeftInTheSocket || c.stray == Stray::TakenByTheHostLoop) {
    connectAndForget();
    sim.sendUnasked(kStrayReply);
    std::this_thread::sleep_for(20ms);
    if (c.stray == Stray::TakenByTheHostLoop) pumpMainContext(50ms);
  }
  sim.scriptReply(c.script);
  std::array<uint8_t, kCount> out;
  out.fill(0xAA);
  EXPECT_EQ(qor_control_read(kAddress, kCount, out.data()), c.status);
  EXPECT_EQ(Bytes(out.begin(), out.end()), c.status == QOR_SUCCESS ? pattern(0x10) : Bytes(kCount, 0xAA));

  sim.setRegisters(kAddress, pattern(0x80));
  ASSERT_EQ(qor_control_read(kAddress, kCount, out.data()), QOR_SUCCESS);
  EXPECT_EQ(Bytes(out.begin(), out.end()), pattern(0x80));
  EXPECT_EQ(sim.connectionsAccepted(), c.connections);
  EXPECT_EQ(frames(), (std::vector<Bytes>{readFrame(kAddress, kCount), readFrame(kAddress, kCount)}));
}

using sim::ReplyKind;
INSTANTIATE_TEST_SUITE_P(
    Cases, ExchangeTest,
    ::testing::Values(
        ExchangeCase{"StrayReplyOnAccept", Stray::OnAccept, {}, QOR_SUCCESS, 1},
        ExchangeCase{"StrayReplyLeftInTheSocket", Stray::LeftInTheSocket, {}, QOR_SUCCESS, 1},
        ExchangeCase{"StrayReplyTakenByHostLoop", Stray::TakenByTheHostLoop, {}, QOR_SUCCESS, 1},
        ExchangeCase{"OneByteSegments", Stray::Never, {.kind = ReplyKind::Segments}, QOR_SUCCESS, 1},
        ExchangeCase{"SegmentsOverTwoCycles", Stray::Never, {.kind = ReplyKind::Segments, .segmentGapMs = 1},
                     QOR_CONNECT_ERROR, 2},
        // Its tail would land in the next read's wait, just before that read's own reply.
        ExchangeCase{"TailInTheNextExchange", Stray::Never,
                     {.kind = ReplyKind::Split, .splitBytes = kCount, .splitDelayMs = 150}, QOR_CONNECT_ERROR, 2},
        ExchangeCase{"ReplyThenEnd", Stray::Never, {.kind = ReplyKind::ThenClose}, QOR_SUCCESS, 2},
        ExchangeCase{"ReplyThenReset", Stray::Never, {.kind = ReplyKind::ThenClose, .reset = true}, QOR_SUCCESS, 2}),
    [](const auto &info) { return std::string(info.param.name); });

// How the instrument stops taking frames, or takes a held frame late.
enum class Peer {
  StopsReading,
  ClosesAfterTheFirstFrame,
  ResetsAfterTheFirstFrame,
  ResumesInTheWaitsLastCycle,  // takes a held write 3930 ms into its 4000 ms wait
  SendsAReplyWhileAReadIsHeld,  // reply-shaped bytes before the read's frame has gone
};

struct PeerCase {
  const char *name;
  Peer peer;
  int writes;               // at most, stopping at the first that fails
  std::size_t connections;  // accepted once the read after the writes has run
};

void PrintTo(const PeerCase &c, std::ostream *out) { *out << c.name; }

// The library's connection to port, found among the process's descriptors by its peer.
int connectionTo(uint16_t port) {
  for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::stoi(entry.path().filename().string());
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &size) == 0 && peer.sin_family == AF_INET &&
        ntohs(peer.sin_port) == port)
      return fd;
  }
  return -1;
}

// Fills the socket until it takes nothing more, with zero bytes that the instrument skips
// as junk, so that the library's next frame is held whole.
void fill(int fd) {
  const Bytes zeros(65536, 0);
  for (std::size_t size : {zeros.size(), std::size_t{1}})
    for (int i = 0; i < 100000 && send(fd, zeros.data(), size, MSG_DONTWAIT | MSG_NOSIGNAL) > 0; ++i) {
    }
}

class PeerTest : public LibraryTest, public ::testing::WithParamInterface<PeerCase> {};

TEST_P(PeerTest, EveryDoneWriteArrivedWhole) {
  const Peer peer = GetParam().peer;
  const bool held = peer == Peer::ResumesInTheWaitsLastCycle || peer == Peer::SendsAReplyWhileAReadIsHeld;
  std::thread instrument;
  if (peer == Peer::StopsReading) {
    // The socket's buffers fill; then a frame goes in part and its own write fails.
    sim.setReading(false);
  } else if (held) {
    sim.setReg16(0x00, 0x0030);
    connectAndForget();
    sim.setReading(false);
    const int fd = connectionTo(sim.port());
    ASSERT_GE(fd, 0);
    fill(fd);
    instrument = std::thread([this, peer, start = Clock::now()] {
      if (peer == Peer::SendsAReplyWhileAReadIsHeld) {
        std::this_thread::sleep_until(start + 300ms);
        sim.sendUnasked({0xF7, 0xBA, 0xD0});
      }
      std::this_thread::sleep_until(start + (peer == Peer::ResumesInTheWaitsLastCycle ? 3930ms : 600ms));
      sim.setReading(true);
    });
  } else {
    sim.closeAfterFrames(1, peer == Peer::ResetsAfterTheFirstFrame);
  }
  const Bytes data(256, 0x5A);
  std::size_t succeeded = 0;
  uint32_t status = QOR_SUCCESS;
  double ms = 0;
  for (int i = 0; i < GetParam().writes && status == QOR_SUCCESS; ++i) {
    const auto start = Clock::now();
    status = qor_control_write(0x0100, 256, data.data());
    ms = msSince(start);
    succeeded += status == QOR_SUCCESS ? 1 : 0;
    // The next write comes right after the instrument has closed its end.
    if (!held && peer != Peer::StopsReading && i == 0) {
      ASSERT_TRUE(sim.waitForOpenConnections(0, 1s));
      std::this_thread::sleep_for(20ms);
    }
  }
  uint32_t mode = 0;
  if (peer == Peer::StopsReading) {
    EXPECT_EQ(status, QOR_CONNECT_ERROR) << "after " << succeeded << " writes";
    EXPECT_GE(ms, 4000.0);
    sim.setReading(true);
  } else {
    EXPECT_EQ(status, QOR_SUCCESS);
  }
  if (peer == Peer::ResumesInTheWaitsLastCycle) {
    EXPECT_GE(ms, 3900.0);
  }
  if (peer == Peer::SendsAReplyWhileAReadIsHeld) {
    // The read's reply is the one that follows its frame, never bytes from before.
    EXPECT_EQ(qor_get_mode(&mode), QOR_SUCCESS);
    EXPECT_EQ(mode, 0x30u);
  }
  if (instrument.joinable()) instrument.join();
  EXPECT_EQ(qor_get_mode(&mode), QOR_SUCCESS);
  EXPECT_EQ(sim.connectionsAccepted(), GetParam().connections);
  // The first connection ends at the instrument once it has read all that reached it.
  ASSERT_TRUE(sim.waitForOpenConnections(1, 2s));
  const auto sent = frames();
  EXPECT_EQ(static_cast<std::size_t>(std::count(sent.begin(), sent.end(), writeFrame(0x0100, data))), succeeded);
}

INSTANTIATE_TEST_SUITE_P(
    Peers, PeerTest,
    ::testing::Values(PeerCase{"StopsReading", Peer::StopsReading, 100000, 2},
                      PeerCase{"ClosesAfterTheFirstFrame", Peer::ClosesAfterTheFirstFrame, 2, 2},
                      PeerCase{"ResetsAfterTheFirstFrame", Peer::ResetsAfterTheFirstFrame, 2, 2},
                      PeerCase{"ResumesInTheWaitsLastCycle", Peer::ResumesInTheWaitsLastCycle, 1, 1},
                      PeerCase{"SendsAReplyWhileAReadIsHeld", Peer::SendsAReplyWhileAReadIsHeld, 0, 1}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kt
