#pragma once
// Shared helpers of the end-to-end tests: the main window aimed at a simulated
// instrument of the test's own, the frames the simulator takes, and an event loop that
// runs until a condition holds.
#include "Displayport_api_1.h"
#include "InstrumentSim.h"
#include "program_fixture.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

using Bytes = std::vector<uint8_t>;

inline Bytes read_frame(uint16_t address, uint16_t count)
{
    return {0xF6, 0, 0, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address), 0, 0,
            static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)};
}

inline Bytes write_frame16(uint16_t address, uint16_t value)
{
    return {0xF5, 0, 0, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address), 0, 0, 0, 2,
            static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

// The five reads of one Setup page refresh, in the order the page makes them.
inline std::vector<Bytes> refresh_frames()
{
    return {read_frame(sim::reg::kVersion, 8), read_frame(sim::reg::kMode, 2), read_frame(sim::reg::kState, 2),
            read_frame(sim::reg::kHotPlug, 2), read_frame(sim::reg::kPower, 2)};
}

// Runs the event loop in short steps until done() holds or timeout_ms has passed;
// returns done().
inline bool run_until(const std::function<bool()> &done, int timeout_ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeout_ms)
        QTest::qWait(10);
    return done();
}

// The lines of the log pane.
inline std::vector<std::string> log_lines(const TForm1 &form)
{
    std::vector<std::string> lines;
    for (int i = 0; i < form.ProgramLog->LineCount(); ++i)
        lines.push_back(form.ProgramLog->Line(i));
    return lines;
}

// The main window with its address and port fields set to a simulator of the test's
// own on 127.0.0.1, before anything touches the instrument. The fields' change
// handlers hand both to the library; SetUp checks that they arrived.
class EndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = &main_form();
        form->SocketIPEdit->SetText("127.0.0.1");
        form->SocketPortEdit->SetText(std::to_string(instrument.port()));
        char address[64] = {};
        GetDeviceIP(address);
        ASSERT_STREQ(address, "127.0.0.1");
        uint32_t port = 0;
        GetDevicePort(&port);
        ASSERT_EQ(port, instrument.port());
    }

    // The frames the simulator has taken, in order, as bytes.
    std::vector<Bytes> frames() const
    {
        std::vector<Bytes> bytes;
        for (const sim::Frame &frame : instrument.frames())
            bytes.push_back(frame.bytes);
        return bytes;
    }

    // How many reads of the version register the simulator has taken: one per refresh.
    std::size_t version_reads() const
    {
        std::size_t count = 0;
        for (const sim::Frame &frame : instrument.frames())
            count += frame.bytes == read_frame(sim::reg::kVersion, 8) ? 1 : 0;
        return count;
    }

    // Writes arrive without an answer: wait until the simulator has taken count frames.
    std::vector<Bytes> frames_once(std::size_t count)
    {
        EXPECT_TRUE(instrument.waitForFrames(count, std::chrono::milliseconds(2000)));
        return frames();
    }

    sim::InstrumentSim instrument;
    TForm1 *form = nullptr;
};

} // namespace e2e
