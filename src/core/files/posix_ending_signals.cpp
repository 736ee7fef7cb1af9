/*
 * Keeps two separate sets of signals: a fixed table, which can be listed or searched, and a longer
 * list put together on each call from what the system defines.
 */
#include <signal.h>

#include <algorithm>
#include <array>

#include "core/files/ending_signals.h"

namespace dm {
namespace {

constexpr std::array kEndingWithStatus = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

}  // namespace

// The span views static storage, so it stays valid after the call.
std::span<const int> signalsEndingWithStatus() { return kEndingWithStatus; }

bool endsWithStatus(int signal) {
  return std::find(kEndingWithStatus.begin(), kEndingWithStatus.end(), signal) !=
         kEndingWithStatus.end();
}

// Built at run time because glibc's SIGRTMIN is a function call, not a constant.
std::vector<int> otherEndingSignals() {
  std::vector<int> signals = {SIGUSR1,   SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGXFSZ,
                              SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,  SIGTRAP};
#ifdef SIGPWR
  signals.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
  signals.push_back(SIGSTKFLT);
#endif
  // The real-time signals, where the system has them (macOS has none).
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) signals.push_back(signal);
#endif
  return signals;
}

}  // namespace dm
