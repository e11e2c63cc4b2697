// The single-register operations: mode, state, abort, hot plug, HPD pulses, DP power,
// version, and the two operations that are not provided.
#include <array>
#include <functional>

#include "LibraryTestSupport.h"

namespace kt {
namespace {

using RegistersTest = LibraryTest;

// Only the low 16 bits are sent, high byte first: 0xABCD0F21 goes out as 0x0F 0x21 and 0x00010180
// as 0x01 0x80. The simulator's registers keep the last value written to each.
TEST_F(RegistersTest, SetModeAndSetStateWriteTheLow16BitsHighByteFirst) {
  EXPECT_EQ(qor_set_mode(0x11), QOR_SUCCESS);
  EXPECT_EQ(qor_set_mode(0xABCD0F21), QOR_SUCCESS);
  EXPECT_EQ(qor_set_state(QOR_STATE_RUN), QOR_SUCCESS);
  EXPECT_EQ(qor_set_state(0x00010180), QOR_SUCCESS);
  EXPECT_EQ(framesBeforeFence(), (std::vector<Bytes>{writeFrame(0x00, {0x00, 0x11}), writeFrame(0x00, {0x0F, 0x21}),
                                                    writeFrame(0x02, {0x00, 0x01}), writeFrame(0x02, {0x01, 0x80})}));
  EXPECT_EQ(sim.reg16(0x00), 0x0F21);
  EXPECT_EQ(sim.reg16(0x02), 0x0180);
}

// Each get is one two-byte read of its register, mode at 0x00 and state at 0x02, returned with no
// masking.
TEST_F(RegistersTest, GetModeAndGetStateReturnThe16BitRegister) {
  sim.setReg16(0x00, 0x1230);
  sim.setReg16(0x02, 0x0181);
  uint32_t mode = 0;
  uint32_t state = 0;
  ASSERT_EQ(qor_get_mode(&mode), QOR_SUCCESS);
  ASSERT_EQ(qor_get_state(&state), QOR_SUCCESS);
  EXPECT_EQ(mode, 0x1230u);
  EXPECT_EQ(state, 0x0181u);
  EXPECT_EQ(frames(), (std::vector<Bytes>{readFrame(0x00, 2), readFrame(0x02, 2)}));
}

// Hot plug reads register 0x06 and keeps bits 0 to 2. 0x01FF gives 7, and 0xF9FA, whose low byte
// 0xFA ends in binary 010, gives 2.
TEST_F(RegistersTest, GetHotplugKeepsOnlyTheThreeInputBits) {
  uint32_t hotplug = 0xFFFFFFFF;
  sim.setReg16(0x06, 0x01FF);
  ASSERT_EQ(qor_get_hotplug(&hotplug), QOR_SUCCESS);
  EXPECT_EQ(hotplug, 7u);
  sim.setReg16(0x06, 0xF9FA);
  ASSERT_EQ(qor_get_hotplug(&hotplug), QOR_SUCCESS);
  EXPECT_EQ(hotplug, 2u);
  EXPECT_EQ(frames(), (std::vector<Bytes>{readFrame(0x06, 2), readFrame(0x06, 2)}));
}

// Plug in writes 0x0100 to register 0x06 and plug out writes 0x0000, so only bit 8 differs between
// them.
TEST_F(RegistersTest, PlugInAndOutDriveTheHpdOutput) {
  EXPECT_EQ(qor_plug_in(), QOR_SUCCESS);
  uint32_t hotplug = 0;
  ASSERT_EQ(qor_get_hotplug(&hotplug), QOR_SUCCESS);
  EXPECT_EQ(hotplug, 1u);  // the simulator loops the HPD output back to its input
  EXPECT_EQ(qor_plug_out(), QOR_SUCCESS);
  ASSERT_EQ(qor_get_hotplug(&hotplug), QOR_SUCCESS);
  EXPECT_EQ(hotplug, 0u);
  EXPECT_EQ(frames(), (std::vector<Bytes>{writeFrame(0x06, {0x01, 0x00}), readFrame(0x06, 2),
                                          writeFrame(0x06, {0x00, 0x00}), readFrame(0x06, 2)}));
}

// The width goes to bits 12 to 15 with 0x0900 added: 15 gives 0xF900, 6 gives 0x6900 and 0 gives
// 0x0900. A width above 15 is refused with no frame sent, even 0x80000006, whose low bits alone
// would fit.
TEST_F(RegistersTest, InterruptRequestPutsWidthPulseAndOutputBits) {
  EXPECT_EQ(qor_interrupt_request(15), QOR_SUCCESS);
  EXPECT_EQ(qor_interrupt_request(6), QOR_SUCCESS);
  EXPECT_EQ(qor_interrupt_request(0), QOR_SUCCESS);
  EXPECT_EQ(qor_interrupt_request(16), QOR_BAD_PARAMETER);
  EXPECT_EQ(qor_interrupt_request(0x80000006), QOR_BAD_PARAMETER);
  EXPECT_EQ(framesBeforeFence(), (std::vector<Bytes>{writeFrame(0x06, {0xF9, 0x00}), writeFrame(0x06, {0x69, 0x00}),
                                                    writeFrame(0x06, {0x09, 0x00})}));
}

// Enable writes 0x8000 and disable writes 0x0000 to register 0x08. The get returns all 16 bits, so
// other bits the simulator has set show up in 0x8CE4.
TEST_F(RegistersTest, DpPowerSwitchesBit15AndReadsTheWholeRegister) {
  EXPECT_EQ(qor_enable_dppwr(), QOR_SUCCESS);
  uint32_t power = 0;
  ASSERT_EQ(qor_get_dppwr(&power), QOR_SUCCESS);
  EXPECT_EQ(power, 0x8CE4u);
  EXPECT_EQ(qor_disable_dppwr(), QOR_SUCCESS);
  ASSERT_EQ(qor_get_dppwr(&power), QOR_SUCCESS);
  EXPECT_EQ(power, 0u);
  EXPECT_EQ(frames(), (std::vector<Bytes>{writeFrame(0x08, {0x80, 0x00}), readFrame(0x08, 2),
                                          writeFrame(0x08, {0x00, 0x00}), readFrame(0x08, 2)}));
}

// Abort reads the state and writes it back with 0x80 added: 0x0001 becomes 0x0081 and 0x0300
// becomes 0x0380.
TEST_F(RegistersTest, AbortSetsBit7OfTheStateItReadBack) {
  sim.setReg16(0x02, 0x0001);
  EXPECT_EQ(qor_abort(), QOR_SUCCESS);
  ASSERT_TRUE(sim.waitForFrames(2, 1s));  // the write back has landed before the next value is set
  sim.setReg16(0x02, 0x0300);
  EXPECT_EQ(qor_abort(), QOR_SUCCESS);
  EXPECT_EQ(framesBeforeFence(), (std::vector<Bytes>{readFrame(0x02, 2), writeFrame(0x02, {0x00, 0x81}),
                                                    readFrame(0x02, 2), writeFrame(0x02, {0x03, 0x80})}));
}

// A wrong marker in the read reply fails the abort with QOR_BAD_XFER_SIZE, and the register keeps
// 0x0001.
TEST_F(RegistersTest, AbortWritesNothingWhenItsReadFails) {
  sim.setReg16(0x02, 0x0001);
  sim.scriptReply({sim::ReplyKind::WrongMarker});
  EXPECT_EQ(qor_abort(), QOR_BAD_XFER_SIZE);
  EXPECT_EQ(framesBeforeFence(), std::vector<Bytes>{readFrame(0x02, 2)});
  EXPECT_EQ(sim.reg16(0x02), 0x0001);
}

// The get operations write their out-value only when the register read succeeded.
struct GetOperation {
  // Name of the operation, used for the instance names and by PrintTo.
  const char *name;
  std::function<uint32_t(uint32_t *)> call;
};

// GoogleTest calls this to print the parameter in failure messages.
void PrintTo(const GetOperation &operation, std::ostream *out) { *out << "qor_get_" << operation.name; }

class GetOutValueTest : public LibraryTest, public ::testing::WithParamInterface<GetOperation> {};

// Every register is seeded so that each get's real value differs from the sentinel, which lets the
// last check see the write. A wrong marker gives QOR_BAD_XFER_SIZE and a short reply gives
// QOR_CONNECT_ERROR. The third call has no reply scripted and succeeds.
TEST_P(GetOutValueTest, OutValueIsWrittenOnlyOnSuccess) {
  sim.setReg16(0x00, 0x0020);
  sim.setReg16(0x02, 0x0001);
  sim.setReg16(0x06, 0x0101);
  sim.setReg16(0x08, 0x8CE4);
  uint32_t value = 0xDEADBEEF;
  sim.scriptReply({sim::ReplyKind::WrongMarker});
  EXPECT_EQ(GetParam().call(&value), QOR_BAD_XFER_SIZE);
  EXPECT_EQ(value, 0xDEADBEEFu);
  sim.scriptReply({sim::ReplyKind::Short});
  EXPECT_EQ(GetParam().call(&value), QOR_CONNECT_ERROR);
  EXPECT_EQ(value, 0xDEADBEEFu);
  EXPECT_EQ(GetParam().call(&value), QOR_SUCCESS);
  EXPECT_NE(value, 0xDEADBEEFu);
}

// The name generator turns each parameter's name into the instance suffix, such as mode or dppwr.
INSTANTIATE_TEST_SUITE_P(AllGets, GetOutValueTest,
                         ::testing::Values(GetOperation{"mode", qor_get_mode}, GetOperation{"state", qor_get_state},
                                           GetOperation{"hotplug", qor_get_hotplug},
                                           GetOperation{"dppwr", qor_get_dppwr}),
                         [](const auto &info) { return std::string(info.param.name); });

// Both calls return without touching the summary buffer. Pumping the main context for 200 ms then
// shows that neither call opened a connection.
TEST_F(RegistersTest, UnprovidedOperationsReportUnimplemented) {
  std::array<uint8_t, 16> summary;
  summary.fill(0xAA);
  const std::array<uint8_t, 16> before = summary;
  EXPECT_EQ(qor_force_error(1), QOR_UNIMPLEMENTED);
  EXPECT_EQ(qor_read_error_summary(summary.data()), QOR_UNIMPLEMENTED);
  EXPECT_EQ(summary, before);
  pumpMainContext(200ms);
  EXPECT_EQ(sim.connectionsAccepted(), 0u);
}

}  // namespace
}  // namespace kt
