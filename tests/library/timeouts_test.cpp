// Waits and their limits: the full 4000 ms wait when no connection comes up or no reply
// comes, the CPU such a wait costs, and a late reply. Only these three cases sit out the
// whole wait.
#include <array>
#include <thread>

#include "LibraryTestSupport.h"

namespace kt {
namespace {

using TimeoutsTest = LibraryTest;

TEST_F(TimeoutsTest, NoListenerFailsAfterTheFullWaitAndLogs) {
  TempWorkDir dir;
  sim.setListening(false);
  SetDebug(QOR_DEBUG_CALLS | QOR_DEBUG_SOCKET);
  const auto start = Clock::now();
  EXPECT_EQ(qor_set_mode(0x11), QOR_CONNECT_ERROR);
  const double ms = msSince(start);
  EXPECT_GE(ms, 4000.0);
  EXPECT_LT(ms, 4500.0);

  const auto texts = logTexts();
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts.front(), "Socket Request to Connect on 127.0.0.1, port " + std::to_string(sim.port()) + "\n");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Socket error 111 occurred\n"), texts.end());
  EXPECT_EQ(texts.back(), "qor_set_mode(0x11) = 0x80000001\n");
  for (const std::string &text : texts) {
    EXPECT_TRUE(text == texts.front() || text == texts.back() || text == "Socket error 111 occurred\n")
        << "unexpected entry: " << text;
  }

  // The socket is not left broken: the next operation asks to connect again.
  sim.setListening(true);
  EXPECT_EQ(qor_set_mode(0x11), QOR_SUCCESS);
  const auto after = logTexts();
  ASSERT_GT(after.size(), texts.size());
  EXPECT_EQ(after[texts.size()], texts.front());
  EXPECT_EQ(after.back(), "qor_set_mode(0x11) = 0x00000000\n");
}

TEST_F(TimeoutsTest, APortAbove65535IsNotTruncated) {
  const uint32_t port = 0x10000u + sim.port();
  SetDevicePort(port);
  uint32_t stored = 0;
  GetDevicePort(&stored);
  EXPECT_EQ(stored, port);
  uint32_t mode = 0xDEADBEEF;
  EXPECT_EQ(qor_get_mode(&mode), QOR_CONNECT_ERROR);
  EXPECT_EQ(mode, 0xDEADBEEFu);
  EXPECT_EQ(sim.connectionsAccepted(), 0u);
}

TEST_F(TimeoutsTest, AMissingReplyTimesOutAndALateOneIsDiscarded) {
  connectAndForget();
  sim.setReg16(0x00, 0x0011);
  sim.scriptReply({sim::ReplyKind::Normal, 4400});

  const auto cpuBefore = processCpuTime();
  const auto start = Clock::now();
  uint32_t mode = 0xDEADBEEF;
  EXPECT_EQ(qor_get_mode(&mode), QOR_CONNECT_ERROR);
  const double ms = msSince(start);
  const auto cpu = processCpuTime() - cpuBefore;
  EXPECT_GE(ms, 4000.0);
  EXPECT_LT(ms, 4300.0);
  EXPECT_LT(cpu, 200ms) << "the wait used " << cpu.count() << " us of CPU";
  EXPECT_EQ(mode, 0xDEADBEEFu);

  // The failed exchange ended its connection, so the old reply (0x0011) cannot reach
  // the next read, which connects again and gets its own answer.
  pumpMainContext(std::chrono::milliseconds(static_cast<int>(4400 - ms + 300)));
  sim.setReg16(0x00, 0x0022);
  EXPECT_EQ(qor_get_mode(&mode), QOR_SUCCESS);
  EXPECT_EQ(mode, 0x22u);
  EXPECT_EQ(sim.connectionsAccepted(), 2u);
}

}  // namespace
}  // namespace kt
