// The diagnostic log: file handling under SetDebug, the time stamp, the exact call-log,
// socket-log and packet-dump lines, and the gates between the channels. Each test works
// in a folder of its own.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <ctime>
#include <regex>

#include "LibraryTestSupport.h"

namespace kt {
namespace {

// dir belongs to the derived class, so it is built after the base's sim and before SetUp, and the
// log file goes into the fresh folder; it is also destroyed, returning to the old folder, before
// sim.
class LogTest : public LibraryTest {
 protected:
  TempWorkDir dir;
};

// Two uppercase hex digits per byte with no separator: {0xC0, 0x0A} gives "C00A"; digits holds the
// two and the NUL.
std::string hex(const Bytes &bytes) {
  std::string text;
  char digits[3];
  for (uint8_t b : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", b);
    text += digits;
  }
  return text;
}

// The stamp's layout, year-month:day-hour:minute:second, in local time; localtime_r fills the
// caller's tm.
std::string localStamp(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m:%d-%H:%M:%S", &local);
  return text;
}

// The call channel's SetDebug removes the old file at once; a new one appears only with the first
// entry.
TEST_F(LogTest, CallLogReplacesAnOldFileAndWritesOneStampedEntryPerCall) {
  writeFile("Kestrine.log", "an old entry\n");
  SetDebug(QOR_DEBUG_CALLS);
  EXPECT_FALSE(fileExists("Kestrine.log"));

  // Whole seconds taken before and after all calls bound every stamp.
  const std::time_t before = std::time(nullptr);
  sim.setReg16(0x02, 0x0101);
  sim.setReg16(0x06, 0x0105);
  uint32_t value = 0;
  std::array<uint8_t, 8> version{};
  const Bytes data{1, 2, 3, 4, 5, 6, 7, 8};
  std::array<uint8_t, 4> raw{};
  EXPECT_EQ(qor_set_mode(0x11), QOR_SUCCESS);
  EXPECT_EQ(qor_get_mode(&value), QOR_SUCCESS);
  // Each call shows its value in its own width: 0x11 and 0x1234 for set_mode, four digits for
  // get_hotplug.
  EXPECT_EQ(qor_set_mode(0x1234), QOR_SUCCESS);
  EXPECT_EQ(qor_get_state(&value), QOR_SUCCESS);
  EXPECT_EQ(qor_set_state(QOR_STATE_RUN), QOR_SUCCESS);
  EXPECT_EQ(qor_get_hotplug(&value), QOR_SUCCESS);
  EXPECT_EQ(qor_plug_in(), QOR_SUCCESS);
  EXPECT_EQ(qor_plug_out(), QOR_SUCCESS);
  EXPECT_EQ(qor_interrupt_request(6), QOR_SUCCESS);
  EXPECT_EQ(qor_enable_dppwr(), QOR_SUCCESS);
  EXPECT_EQ(qor_get_dppwr(&value), QOR_SUCCESS);
  EXPECT_EQ(qor_disable_dppwr(), QOR_SUCCESS);
  EXPECT_EQ(qor_version_read(version.data()), QOR_SUCCESS);
  EXPECT_EQ(qor_abort(), QOR_SUCCESS);
  EXPECT_EQ(qor_control_write(0x100, 4, data.data()), QOR_SUCCESS);
  // The address is logged as given, all 32 bits, though only 0x0100 goes on the wire; the same
  // holds for 0x80000010 below.
  EXPECT_EQ(qor_control_read(0x10100, 4, raw.data()), QOR_SUCCESS);
  EXPECT_EQ(qor_edid_write(0x80000010, 8, data.data()), QOR_SUCCESS);
  EXPECT_EQ(qor_edid_read(0x10, 8), QOR_SUCCESS);
  EXPECT_EQ(qor_dpcd_write(0x100, 2, data.data()), QOR_SUCCESS);
  EXPECT_EQ(qor_dpcd_read(0x12345, 16), QOR_SUCCESS);
  // Neither rejected arguments nor the unprovided operations write a line.
  EXPECT_EQ(qor_interrupt_request(16), QOR_BAD_PARAMETER);
  // 17 is refused for DPCD while 16 passed above, so 16 is the largest DPCD read count.
  EXPECT_EQ(qor_dpcd_read(0, 17), QOR_BAD_XFER_SIZE);
  EXPECT_EQ(qor_force_error(0), QOR_UNIMPLEMENTED);
  EXPECT_EQ(qor_read_error_summary(raw.data()), QOR_UNIMPLEMENTED);
  const std::time_t after = std::time(nullptr);

  // One entry per successful call, in call order; each shows the value read or written, so
  // get_mode shows the 0x11 set just before.
  EXPECT_EQ(logTexts(), (std::vector<std::string>{
                            "qor_set_mode(0x11) = 0x00000000\n",
                            "qor_get_mode(0x11) = 0x00000000\n",
                            "qor_set_mode(0x1234) = 0x00000000\n",
                            "qor_get_state(0x101) = 0x00000000\n",
                            "qor_set_state(0x01) = 0x00000000\n",
                            "qor_get_hotplug(0x0005) = 0x00000000\n",
                            "qor_plug_in( ) = 0x00000000\n",
                            "qor_plug_out( ) = 0x00000000\n",
                            "qor_interrupt_request(6) = 0x00000000\n",
                            "qor_enable_dppwr( ) = 0x00000000\n",
                            "qor_get_dppwr(0x8CE4) = 0x00000000\n",
                            "qor_disable_dppwr( ) = 0x00000000\n",
                            "qor_version_read(version) = 0x00000000\n",
                            "qor_abort() = 0x00000000\n",
                            "qor_control_write(0x00000100, 0x00000004, buffer) = 0x00000000\n",
                            "qor_control_read(0x00010100, 0x00000004, buffer) = 0x00000000\n",
                            "qor_edid_write(0x80000010, 0x00000008, buffer) = 0x00000000\n",
                            "qor_edid_read(0x00000010, 0x00000008) = 0x00000000\n",
                            "qor_dpcd_write(0x00000100, 0x00000002, buffer) = 0x00000000\n",
                            "qor_dpcd_read(0x00012345, 0x00000010) = 0x00000000\n",
                        }));

  // Every stamp is the local time of its entry, laid out as year-month:day-hour:minute:second.
  std::vector<std::string> possible;
  // One candidate per second from before to after, both included; calls that cross a second
  // boundary give two.
  for (std::time_t t = before; t <= after; ++t) possible.push_back(localStamp(t));
  for (const std::string &stamp : logStamps()) {
    EXPECT_NE(std::find(possible.begin(), possible.end(), stamp), possible.end())
        << "stamp " << stamp << " is not a local time between " << possible.front() << " and " << possible.back();
  }
}

TEST_F(LogTest, KeepBitAppendsToTheOldFile) {
  // The old entry carries a stamp of its own, so logTexts accepts it and strips it like the new
  // one.
  writeFile("Kestrine.log", "2009-01:29-17:38:28 an old entry\n");
  // The keep bit leaves the file in place and appends the new entry after the old.
  SetDebug(QOR_DEBUG_CALLS | QOR_DEBUG_KEEP);
  EXPECT_EQ(qor_set_state(QOR_STATE_HALT), QOR_SUCCESS);
  EXPECT_EQ(logTexts(), (std::vector<std::string>{"an old entry\n", "qor_set_state(0x00) = 0x00000000\n"}));
}

TEST_F(LogTest, SocketLogAloneDeletesTheFileButWritesNothing) {
  writeFile("Kestrine.log", "old\n");
  // The delete happens at SetDebug, though this channel alone writes nothing: neither operation
  // below creates the file.
  SetDebug(QOR_DEBUG_SOCKET);
  EXPECT_FALSE(fileExists("Kestrine.log"));
  uint32_t mode = 0;
  EXPECT_EQ(qor_get_mode(&mode), QOR_SUCCESS);
  EXPECT_EQ(qor_set_mode(0x20), QOR_SUCCESS);
  EXPECT_FALSE(fileExists("Kestrine.log"));
}

TEST_F(LogTest, SwitchingAllChannelsOffDeletesNothing) {
  // All three channels on create the file with at least the set_mode entry.
  SetDebug(QOR_DEBUG_CALLS | QOR_DEBUG_PACKETS | QOR_DEBUG_SOCKET);
  EXPECT_EQ(qor_set_mode(0x20), QOR_SUCCESS);
  const std::string written = readFile("Kestrine.log");
  ASSERT_FALSE(written.empty());
  // Turning every channel off leaves the file as it is, and later operations add nothing to it.
  SetDebug(0);
  EXPECT_EQ(qor_set_mode(0x21), QOR_SUCCESS);
  EXPECT_EQ(qor_dpcd_read(0, 4), QOR_SUCCESS);
  EXPECT_EQ(readFile("Kestrine.log"), written);
}

TEST_F(LogTest, SocketAndCallLogShowTheConnectionAndEveryTransfer) {
  const std::string port = std::to_string(sim.port());
  SetDebug(QOR_DEBUG_CALLS | QOR_DEBUG_SOCKET);
  sim.setReg16(0x00, 0x0011);
  uint32_t mode = 0;
  ASSERT_EQ(qor_get_mode(&mode), QOR_SUCCESS);
  ASSERT_EQ(qor_set_state(QOR_STATE_RUN), QOR_SUCCESS);
  // 00 05 becomes sequence 5 and 80 80 00 00 the status 0x80800000; the rest of the results area
  // reads as the 0, 0, 0 in the line below.
  sim.setRegisters(0xC0, {0x00, 0x05, 0x80, 0x80, 0x00, 0x00});
  uint32_t sequence, status, length;
  uint64_t start, end;
  std::array<uint8_t, 16> data{};
  ASSERT_EQ(qor_results_read(&sequence, &status, &start, &end, &length, data.data()), QOR_SUCCESS);
  // Setting the same port closes the connection, so the next write logs a disconnect and a fresh
  // connect.
  SetDevicePort(sim.port());
  ASSERT_EQ(qor_set_state(QOR_STATE_HALT), QOR_SUCCESS);

  // Each write line shows its length and first five bytes, then ". ."; each read line shows what
  // arrived, marker included: 3 bytes for a two-byte register, 59 for the 58-byte results area. A
  // call's own line follows its socket lines.
  EXPECT_EQ(logTexts(), (std::vector<std::string>{
                            "Socket Request to Connect on 127.0.0.1, port " + port + "\n",
                            "Socket Connected on 127.0.0.1\n",
                            "Socket ready for Write Data\n",
                            "Socket Write Data, 9 bytes = F6 00 00 00 00 . .\n",
                            "Socket Read Data received, 3 bytes = F7 00 11 \n",
                            "qor_get_mode(0x11) = 0x00000000\n",
                            "Socket Write Data, 11 bytes = F5 00 00 00 02 . .\n",
                            "qor_set_state(0x01) = 0x00000000\n",
                            "Socket Write Data, 9 bytes = F6 00 00 00 C0 . .\n",
                            "Socket Read Data received, 59 bytes = F7 00 05 80 80 . .\n",
                            "qor_results_read(5, 0x80800000, 0, 0, 0, buffer) = 0x00000000\n",
                            "Socket Disconnected\n",
                            "Socket Request to Connect on 127.0.0.1, port " + port + "\n",
                            "Socket Connected on 127.0.0.1\n",
                            "Socket ready for Write Data\n",
                            "Socket Write Data, 11 bytes = F5 00 00 00 02 . .\n",
                            "qor_set_state(0x00) = 0x00000000\n",
                        }));
}

TEST_F(LogTest, AReadNotificationOfFiveBytesOrFewerEndsWithoutTheEllipsis) {
  SetDebug(QOR_DEBUG_CALLS | QOR_DEBUG_SOCKET);
  connectAndForget();
  // Five bytes set so both reads below return real data.
  sim.setRegisters(0x100, {0xA1, 0xB2, 0xC3, 0xD4, 0xE5});
  std::array<uint8_t, 5> out{};
  ASSERT_EQ(qor_control_read(0x100, 4, out.data()), QOR_SUCCESS);
  ASSERT_EQ(qor_control_read(0x100, 5, out.data()), QOR_SUCCESS);
  const auto texts = logTexts();
  ASSERT_GE(texts.size(), 6u);
  // A four-byte read brings 5 bytes, all shown and ended by a space; a five-byte read brings 6, of
  // which five are shown before ". .".
  EXPECT_EQ(std::vector<std::string>(texts.end() - 6, texts.end()),
            (std::vector<std::string>{
                "Socket Write Data, 9 bytes = F6 00 00 01 00 . .\n",
                "Socket Read Data received, 5 bytes = F7 A1 B2 C3 D4 \n",
                "qor_control_read(0x00000100, 0x00000004, buffer) = 0x00000000\n",
                "Socket Write Data, 9 bytes = F6 00 00 01 00 . .\n",
                "Socket Read Data received, 6 bytes = F7 A1 B2 C3 D4 . .\n",
                "qor_control_read(0x00000100, 0x00000005, buffer) = 0x00000000\n",
            }));
}

TEST_F(LogTest, AnInstrumentCloseIsLoggedWhenTheHostLoopRuns) {
  SetDebug(QOR_DEBUG_CALLS | QOR_DEBUG_SOCKET);
  connectAndForget();
  const std::size_t before = logTexts().size();
  // The simulator ends the connection while no call runs.
  sim.dropConnections();
  ASSERT_TRUE(sim.waitForOpenConnections(0, 1s));
  // Only the host loop lets the library see the close, and it logs just the disconnect, with no
  // reconnect.
  pumpMainContext(200ms);
  const auto texts = logTexts();
  EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(before), texts.end()),
            std::vector<std::string>{"Socket Disconnected\n"});
}

TEST_F(LogTest, AFailedReadEndsItsConnectionInTheLog) {
  SetDebug(QOR_DEBUG_CALLS | QOR_DEBUG_SOCKET);
  connectAndForget();
  const std::size_t before = logTexts().size();
  sim.setReg16(0x00, 0x0011);
  // Short sends 2 bytes for a read that expects 3.
  sim.scriptReply({sim::ReplyKind::Short});
  std::array<uint8_t, 2> out{};
  EXPECT_EQ(qor_control_read(0x00, 2, out.data()), QOR_CONNECT_ERROR);
  const auto texts = logTexts();
  // The disconnect is logged before the call's own line, whose status 0x80000001 is
  // QOR_CONNECT_ERROR.
  EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(before), texts.end()),
            (std::vector<std::string>{"Socket Write Data, 9 bytes = F6 00 00 00 00 . .\n",
                                      "Socket Read Data received, 2 bytes = F7 00 \n", "Socket Disconnected\n",
                                      "qor_control_read(0x00000000, 0x00000002, buffer) = 0x80000001\n"}));
}

TEST_F(LogTest, ARejectedFirstCallStillAsksForTheConnection) {
  SetDebug(QOR_DEBUG_CALLS | QOR_DEBUG_SOCKET);
  // Interrupt number 16 is refused, yet the connect request is logged first; no connected line and
  // no call line follow.
  EXPECT_EQ(qor_interrupt_request(16), QOR_BAD_PARAMETER);
  EXPECT_EQ(logTexts(), std::vector<std::string>{"Socket Request to Connect on 127.0.0.1, port " +
                                                 std::to_string(sim.port()) + "\n"});
}

TEST_F(LogTest, PacketLogAloneDumpsTheWriteAndReadPackets) {
  // The packet channel alone writes only Send and Receive lines, each stamped.
  SetDebug(QOR_DEBUG_PACKETS);
  const Bytes data{0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7};
  ASSERT_EQ(qor_edid_write(0x80000010, 8, data.data()), QOR_SUCCESS);
  uint32_t mode = 0;
  // Neither get_mode nor the refused EDID write below adds a packet line.
  ASSERT_EQ(qor_get_mode(&mode), QOR_SUCCESS);
  EXPECT_EQ(qor_edid_write(0, 17, data.data()), QOR_BAD_XFER_SIZE);

  // Bytes 0xC0 up to 0xF9, one per offset, so the dump shows each byte in its place.
  Bytes packet(58);
  for (std::size_t i = 0; i < packet.size(); ++i) packet[i] = static_cast<uint8_t>(0xC0 + i);
  sim.setAlwaysBusy(true);  // keep the simulator from finishing the EDID write over it
  sim.setRegisters(0xC0, packet);
  uint32_t sequence, status, length;
  uint64_t start, end;
  std::array<uint8_t, 16> out{};
  ASSERT_EQ(qor_results_read(&sequence, &status, &start, &end, &length, out.data()), QOR_SUCCESS);
  // A failed read dumps nothing.
  sim.scriptReply({sim::ReplyKind::WrongMarker});
  EXPECT_EQ(qor_results_read(&sequence, &status, &start, &end, &length, out.data()), QOR_BAD_XFER_SIZE);

  // 88 hex digits are 44 bytes; the assert guards the literal's length.
  const std::string sent = "00011003000000100000000800D000D100D200D300D400D500D600D7" + std::string(32, '0');
  ASSERT_EQ(sent.size(), 88u);
  // The receive dump is the 58 bytes of the results area, without the reply's marker.
  EXPECT_EQ(logTexts(), (std::vector<std::string>{"Send Packet = 0x" + sent + "\n",
                                                  "Receive Packet = 0x" + hex(packet) + "\n"}));
}

TEST_F(LogTest, ResultsLinePrintsTheTimeStampsAsSigned64BitDecimals) {
  SetDebug(QOR_DEBUG_CALLS);
  // Sequence 0xBEEF prints as 48879, eight 0xFF bytes as the signed -1, 0x0000011F71FB04CB as
  // 1234567890123, and the length as 16.
  Bytes packet = concat({be16(0xBEEF), {0x80, 0x80, 0x00, 0x00}, Bytes(8, 0xFF),
                         {0x00, 0x00, 0x01, 0x1F, 0x71, 0xFB, 0x04, 0xCB}, be16(0), be16(16)});
  // Padded with zeros to the 58 bytes of the results area.
  packet.resize(58, 0);
  sim.setRegisters(0xC0, packet);
  uint32_t sequence, status, length;
  uint64_t start, end;
  std::array<uint8_t, 16> out{};
  ASSERT_EQ(qor_results_read(&sequence, &status, &start, &end, &length, out.data()), QOR_SUCCESS);
  EXPECT_EQ(logTexts(), std::vector<std::string>{
                            "qor_results_read(48879, 0x80800000, -1, 1234567890123, 16, buffer) = 0x00000000\n"});
}

TEST_F(LogTest, FailedTransfersStillLogTheirLineExceptResultsAndAbort) {
  // Every reply below fails; although the packet channel is on, no failed read is dumped.
  SetDebug(QOR_DEBUG_CALLS | QOR_DEBUG_PACKETS);
  std::array<uint8_t, 16> out{};
  uint32_t value = 0;
  sim.scriptReply({sim::ReplyKind::WrongMarker});
  EXPECT_EQ(qor_version_read(out.data()), QOR_BAD_XFER_SIZE);
  sim.scriptReply({sim::ReplyKind::Short});
  EXPECT_EQ(qor_control_read(0x50, 2, out.data()), QOR_CONNECT_ERROR);
  sim.scriptReply({sim::ReplyKind::WrongMarker});
  EXPECT_EQ(qor_get_mode(&value), QOR_BAD_XFER_SIZE);
  sim.scriptReply({sim::ReplyKind::WrongMarker});
  // abort and results_read write no line when they fail, which leaves exactly three entries.
  EXPECT_EQ(qor_abort(), QOR_BAD_XFER_SIZE);
  uint32_t sequence, status, length;
  uint64_t start, end;
  sim.scriptReply({sim::ReplyKind::WrongMarker});
  EXPECT_EQ(qor_results_read(&sequence, &status, &start, &end, &length, out.data()), QOR_BAD_XFER_SIZE);

  const auto texts = logTexts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "qor_version_read(version) = 0x80000002\n");
  EXPECT_EQ(texts[1], "qor_control_read(0x00000050, 0x00000002, buffer) = 0x80000001\n");
  // The value shown for a failed get is not settled; the status is.
  EXPECT_TRUE(std::regex_match(texts[2], std::regex(R"(qor_get_mode\(0x[0-9A-F]{2,4}\) = 0x80000002\n)")))
      << texts[2];
}

// A link planted under the log's name is never followed, and nothing but a plain file is
// written there: a FIFO with a reader, which an open would take at once, gets no byte,
// and one without a reader, whose open could wait for ever, does not hold up the
// operation.
TEST_F(LogTest, ALinkNamedLikeTheLogIsNotFollowed) {
  // Link targets live in a subfolder, apart from the log's own name.
  std::filesystem::create_directory("elsewhere");
  struct Planted {
    const char *target;
    bool exists;
    uint32_t keep;
    bool fifo;  // a FIFO under the log's name instead of the link
    bool read;  // the FIFO held open by a reader
  };
  // kept: a present target with the keep bit; dangling: no target; deleted: a present target where
  // the log would be deleted; then a FIFO with a reader and one without.
  for (const Planted &p :
       {Planted{"kept", true, QOR_DEBUG_KEEP, false, false}, Planted{"dangling", false, 0, false, false},
        Planted{"deleted", true, 0, false, false}, Planted{"fifo", false, QOR_DEBUG_KEEP, true, true},
        Planted{"unread", false, QOR_DEBUG_KEEP, true, false}}) {
    SCOPED_TRACE(p.target);
    const std::string target = (dir.path() / "elsewhere" / p.target).string();
    if (p.exists) writeFile(target, "precious\n");
    if (p.fifo)
      ASSERT_EQ(mkfifo("Kestrine.log", 0600), 0);
    else
      std::filesystem::create_symlink(target, "Kestrine.log");
    // O_NONBLOCK lets a read-only open of a FIFO return at once with no writer.
    const int reader = p.read ? open("Kestrine.log", O_RDONLY | O_NONBLOCK) : -1;
    ASSERT_EQ(reader >= 0, p.read);
    // Every channel on, plus the keep bit for the cases that would append.
    SetDebug(QOR_DEBUG_CALLS | QOR_DEBUG_PACKETS | QOR_DEBUG_SOCKET | p.keep);
    EXPECT_EQ(qor_dpcd_write(0x10, 1, reinterpret_cast<const uint8_t *>("x")), QOR_SUCCESS);
    // The target is as planted: a present one still holds its text, an absent one was not created.
    EXPECT_EQ(fileExists(target), p.exists);
    EXPECT_EQ(readFile(target), p.exists ? "precious\n" : "");
    if (p.read) {
      char byte;
      EXPECT_LE(read(reader, &byte, 1), 0);  // no writer left and nothing written
      close(reader);
    }
    // remove takes the link or FIFO itself, not a target, so the next case can plant its own.
    std::filesystem::remove("Kestrine.log");
  }
}

TEST_F(LogTest, AnUnwritableFolderDoesNotAffectTheOperations) {
  // The current folder disappears: the log file cannot be created, even by root.
  std::filesystem::remove(dir.path());
  SetDebug(QOR_DEBUG_CALLS | QOR_DEBUG_PACKETS | QOR_DEBUG_SOCKET);
  sim.setReg16(0x00, 0x0020);
  uint32_t mode = 0;
  EXPECT_EQ(qor_get_mode(&mode), QOR_SUCCESS);
  EXPECT_EQ(mode, 0x20u);
  EXPECT_EQ(qor_set_mode(0x21), QOR_SUCCESS);
  const Bytes data{1, 2};
  EXPECT_EQ(qor_dpcd_write(0x10, 2, data.data()), QOR_SUCCESS);
  uint32_t sequence, status, length;
  uint64_t start, end;
  std::array<uint8_t, 16> out{};
  EXPECT_EQ(qor_results_read(&sequence, &status, &start, &end, &length, out.data()), QOR_SUCCESS);
  EXPECT_EQ(sequence, 1u);
  // The set_mode and the DPCD write reached the simulator although nothing could be logged.
  EXPECT_EQ(sim.reg16(0x00), 0x0021);
  EXPECT_EQ(sim.dpcd(0x10, 2), data);
}

}  // namespace
}  // namespace kt
