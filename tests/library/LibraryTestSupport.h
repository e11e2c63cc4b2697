// Shared helpers of the library tests: a fixture that points the library at a fresh
// simulated instrument, frame builders, a temporary working folder for the log file,
// and the GLib main context pump that stands in for a host's event loop.
//
// Every test runs in its own process (the library keeps one connection, one sequence
// counter and its log flags for the whole process).
#ifndef KESTRINE_TESTS_LIBRARY_SUPPORT_H
#define KESTRINE_TESTS_LIBRARY_SUPPORT_H

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Displayport_api_1.h"
#include "InstrumentSim.h"

namespace kt {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

Bytes readFrame(uint16_t address, uint16_t count);
Bytes writeFrame(uint16_t address, const Bytes &data);
Bytes concat(std::initializer_list<Bytes> parts);
// The 16-bit big-endian register bytes of value.
Bytes be16(uint16_t value);

// Milliseconds since start, as a double for readable failure messages.
double msSince(Clock::time_point start);

// Dispatches the calling thread's default GLib main context for the given time, as a
// host's idle event loop would between library calls.
void pumpMainContext(std::chrono::milliseconds duration);

// CPU time (user + system) of the whole process so far.
std::chrono::microseconds processCpuTime();

// Events posted from another thread, 37 ms apart, while a register read waits about a
// second for its reply.
struct DispatchDuringAWait {
  uint32_t status = 0;  // of the read
  double readMs = 0;
  std::chrono::microseconds cpu{};  // used by the whole process during the read
  // From posting to dispatch, one per event; an event the read's wait did not dispatch
  // is left out.
  std::vector<double> latenciesMs;
  std::size_t posted = 0;

  double medianMs() const;
  double maxMs() const;
};
// The library must be connected to sim already.
DispatchDuringAWait postEventsDuringAWait(sim::InstrumentSim &sim);

// A fresh folder that is the current folder for the object's lifetime.
class TempWorkDir {
 public:
  TempWorkDir();
  ~TempWorkDir();
  TempWorkDir(const TempWorkDir &) = delete;
  TempWorkDir &operator=(const TempWorkDir &) = delete;
  const std::filesystem::path &path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

// The log file of the current folder, split into entries ("\n" kept). Each entry must
// begin with a time stamp "yyyy-mm:dd-hh:mm:ss " (checked with a gtest failure); the
// texts are returned without it.
std::vector<std::string> logTexts(const std::string &file = "Kestrine.log");
// The raw stamps of the same entries.
std::vector<std::string> logStamps(const std::string &file = "Kestrine.log");
std::string readFile(const std::string &file);
void writeFile(const std::string &file, const std::string &text);
bool fileExists(const std::string &file);

// The library aimed at a simulator of its own on an ephemeral port.
class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // The bytes of every frame the simulator has taken, in order.
  std::vector<Bytes> frames() const;
  // A register read that must succeed: once it has returned, every byte the library sent
  // before it has reached the simulator, so the frame list is complete.
  void fence();
  // frames() after a fence, without the fence's own frame.
  std::vector<Bytes> framesBeforeFence();
  // Brings the connection up (first operation) and forgets its frames.
  void connectAndForget();

  sim::InstrumentSim sim;
};

}  // namespace kt

#endif
