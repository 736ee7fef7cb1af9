// The ending signals on the web platform: no process sends any there, but
// the editor's keys stand for those a terminal sends (Ctrl+C for SIGINT),
// so that a run ends with the statuses it has everywhere.
#include <signal.h>

#include <algorithm>
#include <array>

#include "core/files/ending_signals.h"

namespace dm {
namespace {

constexpr std::array kEndingWithStatus = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

}  // namespace

std::span<const int> signalsEndingWithStatus() { return kEndingWithStatus; }

bool endsWithStatus(int signal) {
  return std::find(kEndingWithStatus.begin(), kEndingWithStatus.end(), signal) !=
         kEndingWithStatus.end();
}

std::vector<int> otherEndingSignals() { return {}; }

}  // namespace dm
