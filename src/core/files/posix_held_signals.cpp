// HeldSignals on the POSIX systems: a handler for each signal that ends
// the program with a status.
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "core/files/ending_signals.h"
#include "core/files/held_signals.h"

namespace dm {
namespace {

// A signal handler may only touch static storage.
constinit std::atomic<int> gWrites{0};
constinit std::atomic<int> gCame{0};
static_assert(std::atomic<int>::is_always_lock_free);

void onEndingSignal(int signal) {
  if (gWrites.load() == 0) ::_exit(128 + signal);
  gCame.store(signal);
}

// A write into a pipe whose reader has gone, or past the limit of a file's
// size, is an error the program reports (EPIPE, EFBIG), as it reports any
// other write that fails, not a death in silence.
void ignoreWriteSignals() {
  for (const int signal : {SIGPIPE, SIGXFSZ}) {
    struct sigaction ignored {};
    ignored.sa_handler = SIG_IGN;
    sigemptyset(&ignored.sa_mask);
    ::sigaction(signal, &ignored, nullptr);
  }
}

}  // namespace

void HeldSignals::hook() {
  ignoreWriteSignals();
  for (const int signal : signalsEndingWithStatus()) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction held {};
    held.sa_handler = onEndingSignal;
    sigemptyset(&held.sa_mask);
    ::sigaction(signal, &held, nullptr);
  }
}

HeldSignals::DuringWrite::DuringWrite() { ++gWrites; }

HeldSignals::DuringWrite::~DuringWrite() { --gWrites; }

int HeldSignals::came() { return gCame.load(); }

}  // namespace dm
