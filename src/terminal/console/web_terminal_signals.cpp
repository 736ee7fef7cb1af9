#include "terminal/console/web_terminal_signals.h"

#include <atomic>
#include <cstdlib>

#include "terminal/console/interrupted.h"

namespace dm {
namespace {

// As a signal's flag: left by the key, taken by the next look.
constinit std::atomic<int> gEnding{0};

}  // namespace

void noteEndingSignal(int signal) { gEnding = signal; }

void throwIfEndingSignal() {
  if (const int signal = gEnding.exchange(0)) throw Interrupted(signal);
}

// Nothing kills a page: the status says it in numbers.
void endBySignal(int signal) { std::exit(128 + signal); }

}  // namespace dm
