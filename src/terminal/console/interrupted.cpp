/*
 * Carries a signal number in an exception and tells how it ends the program.
 */
#include "terminal/console/interrupted.h"

#include <string>

#include "core/files/ending_signals.h"

namespace dm {

// The base is built before signal_, so the message reads the parameter.
Interrupted::Interrupted(int signal)
    : std::runtime_error("interrupted by signal " + std::to_string(signal)), signal_(signal) {}

bool Interrupted::mustRaiseAgain() const { return !endsWithStatus(signal_); }

}  // namespace dm
