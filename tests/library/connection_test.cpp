// The connection's life cycle: lazy connect, one connection for consecutive operations,
// re-targeting by the settings operations, and reconnecting after the instrument ended
// the connection or a send failed.
#include <array>
#include <cstring>
#include <regex>
#include <thread>

#include "LibraryTestSupport.h"

namespace kt {
namespace {

using ConnectionTest = LibraryTest;

TEST(ConnectionDefaults, AddressAndPortAtLoad) {
  uint32_t port = 0;
  GetDevicePort(&port);
  EXPECT_EQ(port, 40010u);
  std::array<char, 64> ip;
  ip.fill('#');
  GetDeviceIP(ip.data());
  EXPECT_STREQ(ip.data(), QOR_DEFAULT_DEVICE_IP);
}

TEST_F(ConnectionTest, SettingsAreStoredAndReadBack) {
  std::array<char, 32> ip;
  ip.fill('#');
  GetDeviceIP(ip.data());
  EXPECT_EQ(std::string(ip.data(), 10), std::string("127.0.0.1\0", 10));
  EXPECT_EQ(ip[10], '#');  // nothing written past the terminating NUL
  uint32_t port = 0;
  GetDevicePort(&port);
  EXPECT_EQ(port, sim.port());
}

TEST_F(ConnectionTest, NothingConnectsBeforeTheFirstInstrumentOperation) {
  SetDebug(0);
  uint32_t port = 0;
  GetDevicePort(&port);
  pumpMainContext(200ms);
  EXPECT_EQ(sim.connectionsAccepted(), 0u);
  uint32_t mode = 0;
  EXPECT_EQ(qor_get_mode(&mode), QOR_SUCCESS);
  EXPECT_EQ(sim.connectionsAccepted(), 1u);
}

TEST_F(ConnectionTest, ConsecutiveOperationsShareOneConnection) {
  uint32_t value = 0;
  EXPECT_EQ(qor_set_mode(0x20), QOR_SUCCESS);
  EXPECT_EQ(qor_get_mode(&value), QOR_SUCCESS);
  EXPECT_EQ(qor_dpcd_read(0, 1), QOR_SUCCESS);
  EXPECT_EQ(qor_get_state(&value), QOR_SUCCESS);
  pumpMainContext(100ms);
  EXPECT_EQ(qor_plug_in(), QOR_SUCCESS);
  EXPECT_EQ(qor_get_hotplug(&value), QOR_SUCCESS);
  EXPECT_EQ(sim.connectionsAccepted(), 1u);
  EXPECT_EQ(sim.openConnections(), 1u);
  for (const sim::Frame &frame : sim.frames()) EXPECT_EQ(frame.connection, 1u);
}

TEST_F(ConnectionTest, SettingTheSameAddressClosesAndTheNextOperationReconnects) {
  uint32_t mode = 0;
  ASSERT_EQ(qor_get_mode(&mode), QOR_SUCCESS);
  for (std::size_t round = 2; round <= 3; ++round) {
    SetDeviceIP("127.0.0.1");
    EXPECT_TRUE(sim.waitForOpenConnections(0, 1s)) << "the connection stayed open, round " << round;
    ASSERT_EQ(qor_get_mode(&mode), QOR_SUCCESS);
    EXPECT_EQ(sim.connectionsAccepted(), round);
    EXPECT_EQ(sim.frames().back().connection, round);
  }
}

TEST_F(ConnectionTest, ChangingThePortMovesToTheNewInstrument) {
  sim::InstrumentSim other;
  other.setReg16(0x00, 0x0031);
  sim.setReg16(0x00, 0x0020);
  uint32_t mode = 0;
  ASSERT_EQ(qor_get_mode(&mode), QOR_SUCCESS);
  EXPECT_EQ(mode, 0x20u);
  SetDevicePort(other.port());
  EXPECT_TRUE(sim.waitForOpenConnections(0, 1s));
  ASSERT_EQ(qor_get_mode(&mode), QOR_SUCCESS);
  EXPECT_EQ(mode, 0x31u);
  EXPECT_EQ(other.frames().size(), 1u);
  EXPECT_EQ(sim.frames().size(), 1u);
  SetDevicePort(sim.port());
  ASSERT_EQ(qor_get_mode(&mode), QOR_SUCCESS);
  EXPECT_EQ(mode, 0x20u);
  EXPECT_EQ(sim.connectionsAccepted(), 2u);
}

TEST_F(ConnectionTest, AfterTheInstrumentClosedTheNextOperationConnectsAgain) {
  uint32_t mode = 0;
  ASSERT_EQ(qor_get_mode(&mode), QOR_SUCCESS);
  sim.dropConnections();
  ASSERT_TRUE(sim.waitForOpenConnections(0, 1s));
  // The host's event loop runs between calls; the library learns of the close there.
  pumpMainContext(200ms);
  sim.setReg16(0x00, 0x0021);
  ASSERT_EQ(qor_get_mode(&mode), QOR_SUCCESS);
  EXPECT_EQ(mode, 0x21u);
  EXPECT_EQ(sim.connectionsAccepted(), 2u);
}

TEST_F(ConnectionTest, AFailedSendIsAConnectErrorAndTheNextOperationConnectsAgain) {
  TempWorkDir dir;
  SetDebug(QOR_DEBUG_CALLS | QOR_DEBUG_SOCKET);
  uint32_t mode = 0;
  ASSERT_EQ(qor_get_mode(&mode), QOR_SUCCESS);
  // A reset that the library has not yet seen: the next send fails on the spot.
  sim.dropConnections(true);
  ASSERT_TRUE(sim.waitForOpenConnections(0, 1s));
  std::this_thread::sleep_for(50ms);
  const std::size_t before = logTexts().size();
  EXPECT_EQ(qor_set_mode(0x30), QOR_CONNECT_ERROR);
  EXPECT_EQ(sim.reg16(0x00), 0x0000);
  // The error is logged and handled, the connection closes, then the call's own line.
  const auto texts = logTexts();
  std::vector<std::string> failure(texts.begin() + static_cast<std::ptrdiff_t>(before), texts.end());
  ASSERT_GE(failure.size(), 3u);
  EXPECT_TRUE(std::regex_match(failure[failure.size() - 3], std::regex("Socket error [0-9]+ occurred\n")))
      << failure[failure.size() - 3];
  EXPECT_EQ(failure[failure.size() - 2], "Socket Disconnected\n");
  EXPECT_EQ(failure.back(), "qor_set_mode(0x30) = 0x80000001\n");

  EXPECT_EQ(qor_set_mode(0x31), QOR_SUCCESS);
  fence();
  EXPECT_EQ(sim.reg16(0x00), 0x0031);
  EXPECT_EQ(sim.connectionsAccepted(), 2u);
}

}  // namespace
}  // namespace kt
