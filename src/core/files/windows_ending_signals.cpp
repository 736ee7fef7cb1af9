// The signals that end a program, on Windows: what the console sends, by
// the numbers of the signals they stand for on POSIX, so that the exit
// statuses are the same. Ctrl+C and Ctrl+Break are SIGINT (130); the
// console window closed, the user logging off and the system shutting down
// are SIGHUP (129), as a terminal that went away; SIGTERM (143) is kept
// for what ends the program on purpose.
#include <array>

#include "core/files/ending_signals.h"
#include "core/files/windows_system.h"

namespace dm {
namespace {

constexpr int kInterrupt = 2;   // SIGINT
constexpr int kTerminate = 15;  // SIGTERM
constexpr int kHangUp = 1;      // SIGHUP
constexpr std::array kEndingWithStatus = {kInterrupt, kTerminate, kHangUp};

}  // namespace

int signalOfConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      return kInterrupt;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      return kHangUp;
    default:
      return 0;
  }
}

bool endsAfterTheHandler(DWORD event) {
  return event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
}

std::span<const int> signalsEndingWithStatus() { return kEndingWithStatus; }

bool endsWithStatus(int signal) {
  for (const int ending : kEndingWithStatus) {
    if (ending == signal) return true;
  }
  return false;
}

// Windows sends no other.
std::vector<int> otherEndingSignals() { return {}; }

}  // namespace dm
