// HeldSignals on the web platform, which has no signals: nothing to hook,
// and none ever comes during a write.
#include "core/files/held_signals.h"

namespace dm {

void HeldSignals::hook() {}

HeldSignals::DuringWrite::DuringWrite() = default;

HeldSignals::DuringWrite::~DuringWrite() = default;

int HeldSignals::came() { return 0; }

}  // namespace dm
