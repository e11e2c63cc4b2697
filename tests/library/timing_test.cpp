// The cost of a transfer in wall-clock time: a register read takes one 100 ms wait
// cycle and little more; a write on a standing connection does not wait at all. These
// run alone (RUN_SERIAL), so that other tests' load does not blur the measurement.
#include <array>

#include "LibraryTestSupport.h"

namespace kt {
namespace {

using TimingTest = LibraryTest;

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

}  // namespace
}  // namespace kt
