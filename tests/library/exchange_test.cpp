// A read returns only its own reply: bytes from before the request are dropped, a
// failed exchange ends its connection, a reply in pieces is taken whole or not at all, a
// reply followed at once by the peer's close is still delivered, and a write reports
// success only when its whole frame went out on a connection the peer had not ended.
#include <algorithm>
#include <array>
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

// How the instrument stops taking frames.
enum class Peer { StopsReading, ClosesAfterTheFirstFrame, ResetsAfterTheFirstFrame };

struct PeerCase {
  const char *name;
  Peer peer;
};

void PrintTo(const PeerCase &c, std::ostream *out) { *out << c.name; }

class PeerTest : public LibraryTest, public ::testing::WithParamInterface<PeerCase> {};

TEST_P(PeerTest, EveryDoneWriteArrivedWhole) {
  const Peer peer = GetParam().peer;
  if (peer == Peer::StopsReading) {
    // The socket's buffers fill; then a frame goes in part and its own write fails.
    sim.setReading(false);
  } else {
    sim.closeAfterFrames(1, peer == Peer::ResetsAfterTheFirstFrame);
  }
  const Bytes data(256, 0x5A);
  const int writes = peer == Peer::StopsReading ? 100000 : 2;
  std::size_t succeeded = 0;
  uint32_t status = QOR_SUCCESS;
  double ms = 0;
  for (int i = 0; i < writes && status == QOR_SUCCESS; ++i) {
    const auto start = Clock::now();
    status = qor_control_write(0x0100, 256, data.data());
    ms = msSince(start);
    succeeded += status == QOR_SUCCESS ? 1 : 0;
    // The next write comes right after the instrument has closed its end.
    if (peer != Peer::StopsReading && i == 0) {
      ASSERT_TRUE(sim.waitForOpenConnections(0, 1s));
      std::this_thread::sleep_for(20ms);
    }
  }
  if (peer == Peer::StopsReading) {
    EXPECT_EQ(status, QOR_CONNECT_ERROR) << "after " << succeeded << " writes";
    EXPECT_GE(ms, 4000.0);
    sim.setReading(true);
  } else {
    EXPECT_EQ(status, QOR_SUCCESS);
  }
  uint32_t mode = 0;
  EXPECT_EQ(qor_get_mode(&mode), QOR_SUCCESS);
  EXPECT_EQ(sim.connectionsAccepted(), 2u);
  // The first connection ends at the instrument once it has read all that reached it.
  ASSERT_TRUE(sim.waitForOpenConnections(1, 2s));
  const auto sent = frames();
  EXPECT_EQ(static_cast<std::size_t>(std::count(sent.begin(), sent.end(), writeFrame(0x0100, data))), succeeded);
}

INSTANTIATE_TEST_SUITE_P(Peers, PeerTest,
                         ::testing::Values(PeerCase{"StopsReading", Peer::StopsReading},
                                           PeerCase{"ClosesAfterTheFirstFrame", Peer::ClosesAfterTheFirstFrame},
                                           PeerCase{"ResetsAfterTheFirstFrame", Peer::ResetsAfterTheFirstFrame}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kt
