// Event dispatching during a wait: a handler that calls the library again is refused at
// once, settings calls still work there, and a host loop's quit request that the wait
// dispatches still ends the host's loop.
#include <glib.h>

#include <array>
#include <cstring>

#include "LibraryTestSupport.h"

namespace kt {
namespace {

using ReentryTest = LibraryTest;

struct NestedCalls {
  bool ran = false;
  uint32_t getStatus = 0;
  uint32_t setStatus = 0;
  uint32_t requestStatus = 0;
  uint32_t resultsStatus = 0;
  uint32_t state = 0xDEADBEEF;
  double ms = 0;
  uint32_t port = 0;
  std::array<char, 32> ip{};
};

gboolean callLibraryAgain(gpointer data) {
  auto *nested = static_cast<NestedCalls *>(data);
  nested->ran = true;
  // The call log goes on first, so that a refused call that logged would show.
  SetDebug(QOR_DEBUG_CALLS | QOR_DEBUG_KEEP);
  const auto start = Clock::now();
  nested->getStatus = qor_get_state(&nested->state);
  nested->setStatus = qor_set_mode(0x30);
  nested->requestStatus = qor_dpcd_read(0x10, 4);
  uint32_t sequence, status, length;
  uint64_t startStamp, endStamp;
  std::array<uint8_t, 16> out{};
  nested->resultsStatus = qor_results_read(&sequence, &status, &startStamp, &endStamp, &length, out.data());
  nested->ms = msSince(start);
  GetDevicePort(&nested->port);
  GetDeviceIP(nested->ip.data());
  return G_SOURCE_REMOVE;
}

TEST_F(ReentryTest, AnOperationFromAHandlerDuringAWaitIsRefusedAtOnce) {
  TempWorkDir dir;
  SetDebug(0);
  connectAndForget();
  sim.setReg16(0x00, 0x0020);

  NestedCalls nested;
  g_timeout_add(10, callLibraryAgain, &nested);
  uint32_t mode = 0;
  ASSERT_EQ(qor_get_mode(&mode), QOR_SUCCESS);
  EXPECT_EQ(mode, 0x20u);

  ASSERT_TRUE(nested.ran) << "the wait did not dispatch the handler";
  EXPECT_EQ(nested.getStatus, QOR_CONNECT_ERROR);
  EXPECT_EQ(nested.setStatus, QOR_CONNECT_ERROR);
  EXPECT_EQ(nested.requestStatus, QOR_CONNECT_ERROR);
  EXPECT_EQ(nested.resultsStatus, QOR_CONNECT_ERROR);
  EXPECT_EQ(nested.state, 0xDEADBEEFu);
  EXPECT_LT(nested.ms, 20.0);
  // The settings calls were carried out: the port and address read back, and the call
  // log switched on in the handler recorded the outer call, and only that.
  EXPECT_EQ(nested.port, sim.port());
  EXPECT_STREQ(nested.ip.data(), "127.0.0.1");
  EXPECT_EQ(logTexts(), std::vector<std::string>{"qor_get_mode(0x20) = 0x00000000\n"});

  SetDebug(0);
  EXPECT_EQ(framesBeforeFence(), std::vector<Bytes>{readFrame(0x00, 2)});
  EXPECT_EQ(sim.reg16(0x00), 0x0020);
  // The refused request did not use up a sequence number.
  sim.clearFrames();
  ASSERT_EQ(qor_dpcd_read(0x10, 4), QOR_SUCCESS);
  const auto sent = framesBeforeFence();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ((Bytes{sent[0][9], sent[0][10]}), (Bytes{0x00, 0x01}));
}

TEST_F(ReentryTest, AnOperationFromAHandlerDuringTheConnectWaitIsRefusedToo) {
  TempWorkDir dir;
  NestedCalls nested;
  g_timeout_add(10, callLibraryAgain, &nested);
  EXPECT_EQ(qor_set_state(QOR_STATE_RUN), QOR_SUCCESS);
  ASSERT_TRUE(nested.ran);
  EXPECT_EQ(nested.getStatus, QOR_CONNECT_ERROR);
  EXPECT_EQ(nested.setStatus, QOR_CONNECT_ERROR);
  EXPECT_LT(nested.ms, 20.0);
  EXPECT_EQ(logTexts(), std::vector<std::string>{"qor_set_state(0x01) = 0x00000000\n"});
  EXPECT_EQ(framesBeforeFence(), std::vector<Bytes>{writeFrame(0x02, {0x00, 0x01})});
  EXPECT_EQ(sim.connectionsAccepted(), 1u);
}

struct HostLoop {
  GMainLoop *loop = nullptr;
  bool inOperation = false;
  bool quitDuringWait = false;
  bool quitRan = false;
  bool gaveUp = false;
  uint32_t status = 0xFFFFFFFF;
  uint32_t mode = 0;
};

TEST_F(ReentryTest, AQuitRequestDispatchedDuringAWaitStillEndsTheHostLoop) {
  sim.setReg16(0x00, 0x0011);
  HostLoop host;
  host.loop = g_main_loop_new(nullptr, FALSE);
  g_timeout_add(
      0,
      [](gpointer data) -> gboolean {
        auto *h = static_cast<HostLoop *>(data);
        h->inOperation = true;
        h->status = qor_get_mode(&h->mode);
        h->inOperation = false;
        return G_SOURCE_REMOVE;
      },
      &host);
  g_timeout_add(
      30,
      [](gpointer data) -> gboolean {
        auto *h = static_cast<HostLoop *>(data);
        h->quitRan = true;
        h->quitDuringWait = h->inOperation;
        g_main_loop_quit(h->loop);
        return G_SOURCE_REMOVE;
      },
      &host);
  const guint guard = g_timeout_add(
      3000,
      [](gpointer data) -> gboolean {
        auto *h = static_cast<HostLoop *>(data);
        h->gaveUp = true;
        g_main_loop_quit(h->loop);
        return G_SOURCE_REMOVE;
      },
      &host);

  const auto start = Clock::now();
  g_main_loop_run(host.loop);
  const double ms = msSince(start);
  if (!host.gaveUp) g_source_remove(guard);
  g_main_loop_unref(host.loop);

  ASSERT_TRUE(host.quitRan);
  EXPECT_TRUE(host.quitDuringWait) << "the quit request was not dispatched inside the library's wait";
  EXPECT_FALSE(host.gaveUp) << "the host's loop did not end after its quit request";
  EXPECT_LT(ms, 1000.0);
  EXPECT_EQ(host.status, QOR_SUCCESS);
  EXPECT_EQ(host.mode, 0x11u);
}

}  // namespace
}  // namespace kt
