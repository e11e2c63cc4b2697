// instrument-sim: the simulated instrument as a stand-alone process, for trying the
// program without hardware.
//
//   instrument-sim [--port N] [--seconds S]
//
// Listens on 127.0.0.1 only (port 40010 by default, 0 for any free port), prints one
// line once it listens, and runs until SIGINT or SIGTERM, or for S seconds when given.
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "InstrumentSim.h"

namespace {

bool parseNumber(const char *text, unsigned long max, unsigned long &value) {
  char *end = nullptr;
  errno = 0;
  value = std::strtoul(text, &end, 10);
  return errno == 0 && end != text && *end == '\0' && value <= max;
}

int usage(const char *program) {
  std::fprintf(stderr, "usage: %s [--port N] [--seconds S]\n", program);
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  unsigned long port = 40010;
  unsigned long seconds = 0;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--port") == 0 && hasValue) {
      if (!parseNumber(argv[++i], 65535, port)) return usage(argv[0]);
    } else if (std::strcmp(argv[i], "--seconds") == 0 && hasValue) {
      if (!parseNumber(argv[++i], 86400 * 365UL, seconds)) return usage(argv[0]);
    } else {
      return usage(argv[0]);
    }
  }

  // Block the stop signals before the serving thread starts, so that only the
  // sigtimedwait below takes them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  try {
    sim::InstrumentSim instrument(static_cast<uint16_t>(port));
    std::printf("instrument-sim listening on 127.0.0.1:%u\n", instrument.port());
    std::fflush(stdout);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      timespec slice{1, 0};
      if (seconds != 0) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) break;
        if (left < std::chrono::seconds(1)) {
          slice = {0, static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(left).count())};
        }
      }
      if (sigtimedwait(&stopSignals, nullptr, &slice) > 0) break;
    }
    instrument.stop();
  } catch (const std::exception &e) {
    std::fprintf(stderr, "instrument-sim: %s\n", e.what());
    return 1;
  }
  return 0;
}
