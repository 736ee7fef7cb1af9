// The editor's signals on the web platform. There are none in a browser:
// the keys that a terminal turns into signals (Ctrl+C, Ctrl+\) are turned
// into them here by the console, so that they end a run as they do in a
// terminal, with the same status.
#pragma once

namespace dm {

// Notes that the key standing for the signal was pressed; the next
// throwIfEndingSignal() acts on it.
void noteEndingSignal(int signal);

}  // namespace dm
