// The cost of a transfer in wall-clock time: a register read takes one 100 ms wait
// cycle and little more; a write on a standing connection does not wait at all; events
// are dispatched as they arrive during a wait, and a wait's outcome is decided by the
// cycles it counted. These run alone (RUN_SERIAL), so that other tests' load does not
// blur the measurement.
#include <glib.h>

#include <array>
#include <thread>

#include "LibraryTestSupport.h"

namespace kt {
namespace {

using TimingTest = LibraryTest;

constexpr double kWaitCycleMs = 100.0;

TEST_F(TimingTest, ARegisterReadTakesOneWaitCycle) {
  connectAndForget();
  for (int i = 0; i < 5; ++i) {
    uint32_t mode = 0;
    const auto start = Clock::now();
    ASSERT_EQ(qor_get_mode(&mode), QOR_SUCCESS);
    const double ms = msSince(start);
    EXPECT_GE(ms, 100.0) << "read " << i;
    EXPECT_LT(ms, 150.0) << "read " << i;
  }
  std::array<uint8_t, 16> data{};
  uint32_t sequence, status, length;
  uint64_t startStamp, endStamp;
  const auto start = Clock::now();
  ASSERT_EQ(qor_results_read(&sequence, &status, &startStamp, &endStamp, &length, data.data()), QOR_SUCCESS);
  EXPECT_GE(msSince(start), 100.0);
  EXPECT_LT(msSince(start), 150.0);
}

TEST_F(TimingTest, AWriteOnAStandingConnectionDoesNotWait) {
  connectAndForget();
  const auto start = Clock::now();
  for (int i = 0; i < 10; ++i) ASSERT_EQ(qor_set_state(i & 1), QOR_SUCCESS);
  EXPECT_LT(msSince(start), 20.0);
}

TEST_F(TimingTest, ARequestReturnsWithoutWaitingForTheTransaction) {
  connectAndForget();
  sim.setAlwaysBusy(true);
  const auto start = Clock::now();
  for (int i = 0; i < 5; ++i) ASSERT_EQ(qor_dpcd_read(0x200, 16), QOR_SUCCESS);
  EXPECT_LT(msSince(start), 50.0);
}

// How soon an event is dispatched depends on the machine's load (dispatch_benchmark
// prints it); what does not is that it comes within the wait cycle it was posted in,
// not at the cycle's end. Events posted at a steady pace fall at every point of a
// cycle: dispatched only at cycles' ends, half of them would wait half a cycle or more.
TEST_F(TimingTest, EventsDuringAWaitAreDispatchedAtOnce) {
  connectAndForget();
  const DispatchDuringAWait wait = postEventsDuringAWait(sim);
  EXPECT_EQ(wait.status, QOR_SUCCESS);
  EXPECT_GE(wait.readMs, 1000.0);
  EXPECT_LT(wait.readMs, 1150.0);
  EXPECT_EQ(wait.latenciesMs.size(), wait.posted) << "events left undispatched by the wait";
  EXPECT_LT(wait.maxMs(), kWaitCycleMs);
  EXPECT_LT(wait.medianMs(), kWaitCycleMs / 4);
  EXPECT_LT(wait.cpu, 50ms) << "the wait used " << wait.cpu.count() << " us of CPU";
}

gboolean stallOnce(gpointer) {
  std::this_thread::sleep_for(240ms);
  return G_SOURCE_REMOVE;
}

TEST_F(TimingTest, AReplyWithinFortyCyclesIsNotATimeOut) {
  connectAndForget();
  const Bytes version{0x09, 0x41, 0x01, 0x29, 0x20, 0x09, 0x00, 0x03};
  sim.setRegisters(0x50, version);
  // A handler stalls the first cycle until about 250 ms, so the 38th cycle ends at about
  // 3950 ms and the 39th at 4050 ms, past the real-time limit; the reply comes in between.
  g_timeout_add(10, stallOnce, nullptr);
  sim.scriptReply({sim::ReplyKind::Normal, 4000});
  std::array<uint8_t, 8> out{};
  const auto start = Clock::now();
  EXPECT_EQ(qor_version_read(out.data()), QOR_SUCCESS);
  EXPECT_EQ(Bytes(out.begin(), out.end()), version);
  EXPECT_GT(msSince(start), 4000.0);
  EXPECT_EQ(sim.connectionsAccepted(), 1u);
}

}  // namespace
}  // namespace kt
