/*
 * Checks how the command line becomes debug flags. debug_flags_of must find the words debug,
 * packet, socket and keep, in any case and anywhere inside each parameter, and combine their bits.
 * apply_debug_parameters must then make one SetDebug call on the fake library when any word
 * matched and none otherwise; the fake library is reset before each such test.
 */
#include "FakeLibrary.h"
#include "Unit1.h"

#include <gtest/gtest.h>

namespace {

struct ScanCase {
    std::vector<std::string> parameters;
    uint32_t flags;
};

class CommandLineScan : public testing::TestWithParam<ScanCase>
{
};

TEST_P(CommandLineScan, BuildsDebugFlagsFromEveryParameter)
{
    EXPECT_EQ(debug_flags_of(GetParam().parameters), GetParam().flags);
}

// debug gives 0x1, packet 0x2, socket 0x4 and keep bit 31. Bits are ORed, so a repeated word adds
// nothing. A word split across parameters or broken by a space does not match.
INSTANTIATE_TEST_SUITE_P(
    Words, CommandLineScan,
    testing::Values(ScanCase{{}, 0u}, ScanCase{{"verbose", "-x", "log"}, 0u}, ScanCase{{"debug"}, 0x1u},
                    ScanCase{{"packet"}, 0x2u}, ScanCase{{"socket"}, 0x4u}, ScanCase{{"keep"}, 0x80000000u},
                    // Capitals, run together, behind a dash.
                    ScanCase{{"-DEBUGSOCKET"}, 0x5u},
                    // Anywhere in the parameter, also at its end.
                    ScanCase{{"dontkeep"}, 0x80000000u}, ScanCase{{"xPaCkEtx"}, 0x2u},
                    // Several parameters add up; a word may come twice.
                    ScanCase{{"debug", "packet", "debug", "Keep"}, 0x80000003u},
                    ScanCase{{"debugpacketsocketkeep"}, 0x80000007u}, ScanCase{{"deb", "ug", "sock et"}, 0u}));

class DebugParameters : public testing::Test
{
protected:
    void SetUp() override { fake_library::reset(); }
};

TEST_F(DebugParameters, NoMatchingWordDoesNotCallSetDebug)
{
    // With no matching word there is no SetDebug call at all, not even a call with 0.
    apply_debug_parameters({});
    apply_debug_parameters({"-geometry", "800x600"});
    EXPECT_EQ(fake_library::count_of("SetDebug"), 0);
}

TEST_F(DebugParameters, MatchingWordsCallSetDebugOnceWithAllBits)
{
    apply_debug_parameters({"-DEBUGSOCKET", "keep"});
    const auto calls = fake_library::calls_of("SetDebug");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, std::vector<uint64_t>{0x80000005u});
    // SetDebug is the only library call made.
    EXPECT_EQ(fake_library::calls().size(), 1u);
}

TEST_F(DebugParameters, KeepAloneSetsOnlyBit31)
{
    apply_debug_parameters({"keep"});
    const auto calls = fake_library::calls_of("SetDebug");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0], 0x80000000u);
}

} // namespace
