// The connection's life cycle: lazy connect, one connection for consecutive operations,
// re-targeting by the settings operations, and reconnecting after the instrument ended
// the connection, between operations or just before a send.
#include <array>
#include <cstring>
#include <regex>
#include <thread>

#include "LibraryTestSupport.h"

namespace kt {
namespace {

using ConnectionTest = LibraryTest;

// A plain TEST, so SetUp has not set the address or port: these are the values the library starts
// with.
TEST(ConnectionDefaults, AddressAndPortAtLoad) {
  uint32_t port = 0;
  GetDevicePort(&port);
  EXPECT_EQ(port, 40010u);
  std::array<char, 64> ip;
  // The '#' fill shows whether GetDeviceIP writes a terminated string.
  ip.fill('#');
  GetDeviceIP(ip.data());
  EXPECT_STREQ(ip.data(), QOR_DEFAULT_DEVICE_IP);
}

TEST_F(ConnectionTest, SettingsAreStoredAndReadBack) {
  std::array<char, 32> ip;
  ip.fill('#');
  GetDeviceIP(ip.data());
  // Ten bytes: the nine of the address and its NUL.
  EXPECT_EQ(std::string(ip.data(), 10), std::string("127.0.0.1\0", 10));
  EXPECT_EQ(ip[10], '#');  // nothing written past the terminating NUL
  uint32_t port = 0;
  GetDevicePort(&port);
  EXPECT_EQ(port, sim.port());
}

TEST_F(ConnectionTest, NothingConnectsBeforeTheFirstInstrumentOperation) {
  // Neither SetDebug, GetDevicePort nor a run of the host's loop may open the connection; the
  // first instrument operation does.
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
  // Comes after 100 ms of the host loop, so an idle pause does not end the connection either.
  EXPECT_EQ(qor_plug_in(), QOR_SUCCESS);
  EXPECT_EQ(qor_get_hotplug(&value), QOR_SUCCESS);
  EXPECT_EQ(sim.connectionsAccepted(), 1u);
  EXPECT_EQ(sim.openConnections(), 1u);
  // Connections are numbered from 1 in accept order, so every frame went on the first.
  for (const sim::Frame &frame : sim.frames()) EXPECT_EQ(frame.connection, 1u);
}

TEST_F(ConnectionTest, SameAddressClosesAndTheNextOneReconnects) {
  uint32_t mode = 0;
  ASSERT_EQ(qor_get_mode(&mode), QOR_SUCCESS);
  // The first connection was number 1, so round n expects n accepted and the last frame on
  // connection n.
  for (std::size_t round = 2; round <= 3; ++round) {
    // Setting the unchanged address still closes the open connection.
    SetDeviceIP("127.0.0.1");
    EXPECT_TRUE(sim.waitForOpenConnections(0, 1s)) << "the connection stayed open, round " << round;
    ASSERT_EQ(qor_get_mode(&mode), QOR_SUCCESS);
    EXPECT_EQ(sim.connectionsAccepted(), round);
    EXPECT_EQ(sim.frames().back().connection, round);
  }
}

TEST_F(ConnectionTest, ChangingThePortMovesToTheNewInstrument) {
  // Different mode values show which instrument answered each read.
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
  // One frame each: the read before the switch went to sim, the one after to other.
  EXPECT_EQ(sim.frames().size(), 1u);
  SetDevicePort(sim.port());
  ASSERT_EQ(qor_get_mode(&mode), QOR_SUCCESS);
  EXPECT_EQ(mode, 0x20u);
  // Switching back reconnects, so sim has now accepted two connections.
  EXPECT_EQ(sim.connectionsAccepted(), 2u);
}

TEST_F(ConnectionTest, AfterTheInstrumentClosedTheNextOneReconnects) {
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

TEST_F(ConnectionTest, AResetBeforeASendIsLoggedAndTheFrameGoesOnANewOne) {
  TempWorkDir dir;
  SetDebug(QOR_DEBUG_CALLS | QOR_DEBUG_SOCKET);
  uint32_t mode = 0;
  ASSERT_EQ(qor_get_mode(&mode), QOR_SUCCESS);
  // A reset that the library has not yet seen: the look before the send finds it.
  sim.dropConnections(true);
  ASSERT_TRUE(sim.waitForOpenConnections(0, 1s));
  // A plain sleep, not the host loop, so the library learns of the reset only when it looks before
  // sending.
  std::this_thread::sleep_for(50ms);
  const std::size_t before = logTexts().size();
  EXPECT_EQ(qor_set_mode(0x30), QOR_SUCCESS);
  fence();
  EXPECT_EQ(sim.reg16(0x00), 0x0030);
  EXPECT_EQ(sim.connectionsAccepted(), 2u);
  // The error is logged and handled, the connection closes and a new one carries the frame.
  const auto texts = logTexts();
  const std::string port = std::to_string(sim.port());
  std::vector<std::string> failure(texts.begin() + static_cast<std::ptrdiff_t>(before), texts.end());
  // Seven lines: the error, the disconnect, the three of the new connection, the write and the
  // call line; the write's 11 bytes are the 9 of the header plus 2 of the mode.
  ASSERT_GE(failure.size(), 7u);
  // The error number depends on the system, so only its form is checked.
  EXPECT_TRUE(std::regex_match(failure[0], std::regex("Socket error [0-9]+ occurred\n"))) << failure[0];
  EXPECT_EQ(std::vector<std::string>(failure.begin() + 1, failure.begin() + 7),
            (std::vector<std::string>{"Socket Disconnected\n", "Socket Request to Connect on 127.0.0.1, port " + port + "\n",
                                      "Socket Connected on 127.0.0.1\n", "Socket ready for Write Data\n",
                                      "Socket Write Data, 11 bytes = F5 00 00 00 00 . .\n",
                                      "qor_set_mode(0x30) = 0x00000000\n"}));
}

}  // namespace
}  // namespace kt
