// The signals that end a program, as the platform has them
// (posix_ending_signals.cpp, or another platform's file): written once for
// the command line's held signals and the editor's own handling.
#pragma once

#include <span>
#include <vector>

namespace dm {

// SIGINT, SIGTERM, SIGHUP and SIGQUIT: a program ends with the exit status
// 128 + n after one of them, once a write begun is finished; scripts know
// 130 for Ctrl+C and 143 for SIGTERM.
std::span<const int> signalsEndingWithStatus();
bool endsWithStatus(int signal);

// Every other signal whose default action ends the process, but SIGKILL
// and the crash signals: the editor holds them off as well while it
// writes, then ends by them as it would have without its handler.
std::vector<int> otherEndingSignals();

}  // namespace dm
