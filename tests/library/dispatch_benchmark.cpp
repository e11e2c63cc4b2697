// How soon events posted during a library wait are dispatched: prints the median and the
// largest delay over a few waits against the 20 ms within which a window still feels
// immediate. Built but not run by ctest: the figures depend on the machine's load.
#include <cstdio>

#include "LibraryTestSupport.h"

int main() {
  constexpr int kWaits = 5;
  constexpr double kTargetMs = 20.0;
  sim::InstrumentSim sim;
  SetDeviceIP("127.0.0.1");
  SetDevicePort(sim.port());
  uint32_t mode = 0;
  if (qor_get_mode(&mode) != QOR_SUCCESS) {
    std::fprintf(stderr, "no connection to the simulated instrument\n");
    return 1;
  }
  kt::DispatchDuringAWait all;
  for (int wait = 0; wait < kWaits; ++wait) {
    const kt::DispatchDuringAWait one = kt::postEventsDuringAWait(sim);
    all.posted += one.posted;
    all.latenciesMs.insert(all.latenciesMs.end(), one.latenciesMs.begin(), one.latenciesMs.end());
  }
  std::printf("events posted during %d waits: %zu, dispatched in the wait: %zu\n", kWaits, all.posted,
              all.latenciesMs.size());
  std::printf("delay from posting to dispatch: median %.2f ms, max %.2f ms (target: under %.0f ms)\n",
              all.medianMs(), all.maxMs(), kTargetMs);
  return 0;
}
