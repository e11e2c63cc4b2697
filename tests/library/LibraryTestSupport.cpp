/*
 * Builds the register frames the tests expect on the wire, splits and checks the stamped log file,
 * runs each test in a throwaway working folder, and measures how soon GLib events posted from
 * another thread are dispatched while a library read waits. LibraryTest points the library at its
 * own simulator in SetUp. fence() sends a register read whose frame marks the end of everything
 * sent before it, and framesBeforeFence() and connectAndForget() build on that.
 */
#include "LibraryTestSupport.h"

#include <glib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace kt {

Bytes readFrame(uint16_t address, uint16_t count) {
  // Marker 0xF6, two zero bytes, the address big-endian, two zero bytes, the count big-endian:
  // readFrame(0x0102, 5) is F6 00 00 01 02 00 00 00 05.
  return {0xF6, 0x00, 0x00, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address), 0x00, 0x00,
          static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)};
}

Bytes writeFrame(uint16_t address, const Bytes &data) {
  // Same 9-byte header with marker 0xF5 and the data size as count, then the data; only the low 16
  // bits of the size fit, so 0x10002 bytes would be announced as 2.
  Bytes frame{0xF5, 0x00, 0x00, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address), 0x00, 0x00,
              static_cast<uint8_t>(data.size() >> 8), static_cast<uint8_t>(data.size())};
  frame.insert(frame.end(), data.begin(), data.end());
  return frame;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes &part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes be16(uint16_t value) { return {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)}; }

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void pumpMainContext(std::chrono::milliseconds duration) {
  const auto end = Clock::now() + duration;
  while (Clock::now() < end) {
    // Runs every ready source without blocking, then sleeps 5 ms so the loop does not spin.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(5ms);
  }
}

std::chrono::microseconds processCpuTime() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto us = [](const timeval &t) { return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec); };
  return us(usage.ru_utime) + us(usage.ru_stime);
}

double DispatchDuringAWait::medianMs() const {
  if (latenciesMs.empty()) return 0;
  std::vector<double> sorted = latenciesMs;
  std::sort(sorted.begin(), sorted.end());
  // Upper median for an even count: four values give the third smallest.
  return sorted[sorted.size() / 2];
}

double DispatchDuringAWait::maxMs() const {
  return latenciesMs.empty() ? 0 : *std::max_element(latenciesMs.begin(), latenciesMs.end());
}

DispatchDuringAWait postEventsDuringAWait(sim::InstrumentSim &sim) {
  struct Posted {
    Clock::time_point at, dispatched;
    bool done = false;
    guint source = 0;
  };
  std::array<Posted, 20> posted{};
  // The reply is held back long enough that all 20 events, 37 ms apart (740 ms in all), are posted
  // while the read below waits.
  sim.scriptReply({sim::ReplyKind::Normal, 1000});
  std::thread poster([&] {
    for (Posted &p : posted) {
      std::this_thread::sleep_for(37ms);
      p.at = Clock::now();
      // g_idle_add puts each source on the default main context; the callback stamps the dispatch
      // time into the Posted entry it points to, so every pending source must be gone before the
      // array is.
      p.source = g_idle_add(
          [](gpointer data) -> gboolean {
            auto *p = static_cast<Posted *>(data);
            p->dispatched = Clock::now();
            p->done = true;
            return G_SOURCE_REMOVE;
          },
          &p);
    }
  });
  DispatchDuringAWait result;
  const auto cpuBefore = processCpuTime();
  const auto start = Clock::now();
  uint32_t mode = 0;
  result.status = qor_get_mode(&mode);
  result.cpu = processCpuTime() - cpuBefore;
  result.readMs = msSince(start);
  // Joined first so every source has been posted before its entry is read below.
  poster.join();
  result.posted = posted.size();
  for (const Posted &p : posted) {
    // Only events dispatched during the wait are counted, while posted stays 20, so the two can be
    // compared.
    if (p.done)
      result.latenciesMs.push_back(std::chrono::duration<double, std::milli>(p.dispatched - p.at).count());
    else
      g_source_remove(p.source);  // its data goes out of scope here
  }
  return result;
}

TempWorkDir::TempWorkDir() : previous_(std::filesystem::current_path()) {
  // mkdtemp replaces the trailing XXXXXX in the string itself, which is why it gets
  // pattern.data().
  std::string pattern = (std::filesystem::temp_directory_path() / "kestrine-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  std::filesystem::current_path(path_);
}

TempWorkDir::~TempWorkDir() {
  std::error_code ec;
  // Leaves the folder before removing it; the error_code overloads keep the destructor from
  // throwing even when a test has already removed the folder.
  std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::string &file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const std::string &file, const std::string &text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

bool fileExists(const std::string &file) { return std::filesystem::exists(file); }

namespace {

std::vector<std::string> entries(const std::string &file) {
  std::vector<std::string> lines;
  const std::string text = readFile(file);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // The newline stays with its entry, a last line without one runs to the end, and an empty file
    // gives no entries: "a\nb" splits into "a\n" and "b".
    end = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

const std::regex &stampPattern() {
  // Built once on first use; group 1 is the stamp without its trailing space.
  static const std::regex pattern(R"(^(\d{4}-\d{2}:\d{2}-\d{2}:\d{2}:\d{2}) )");
  return pattern;
}

}  // namespace

std::vector<std::string> logTexts(const std::string &file) {
  std::vector<std::string> texts;
  for (const std::string &line : entries(file)) {
    std::smatch match;
    if (!std::regex_search(line, match, stampPattern())) {
      ADD_FAILURE() << "log entry without its time stamp: '" << line << "'";
      // An unstamped entry is kept whole after the failure, so the list still lines up with the
      // file.
      texts.push_back(line);
      continue;
    }
    // match.length(0) includes the space after the stamp.
    texts.push_back(line.substr(match.length(0)));
  }
  return texts;
}

std::vector<std::string> logStamps(const std::string &file) {
  std::vector<std::string> stamps;
  for (const std::string &line : entries(file)) {
    std::smatch match;
    // Unstamped entries are skipped without a failure, so this list can be shorter than the one
    // from logTexts.
    if (std::regex_search(line, match, stampPattern())) stamps.push_back(match[1]);
  }
  return stamps;
}

void LibraryTest::SetUp() {
  SetDeviceIP("127.0.0.1");
  SetDevicePort(sim.port());
}

std::vector<Bytes> LibraryTest::frames() const {
  std::vector<Bytes> out;
  for (const sim::Frame &frame : sim.frames()) out.push_back(frame.bytes);
  return out;
}

void LibraryTest::fence() {
  uint8_t scratch[2];
  // A failing ASSERT returns from fence only; the calling test goes on.
  ASSERT_EQ(qor_control_read(0x0004, 2, scratch), QOR_SUCCESS) << "the fence read failed";
}

std::vector<Bytes> LibraryTest::framesBeforeFence() {
  fence();
  std::vector<Bytes> all = frames();
  EXPECT_FALSE(all.empty());
  if (all.empty()) return all;
  // The fence's frame must come last; it is dropped even when this check fails.
  EXPECT_EQ(all.back(), readFrame(0x0004, 2)) << "the fence is not the last frame";
  all.pop_back();
  return all;
}

void LibraryTest::connectAndForget() {
  fence();
  // The fence is the first operation and brings the connection up; clearing afterwards leaves
  // frames() empty for what the test sends next.
  sim.clearFrames();
}

}  // namespace kt
