// How a signal, or a console that went away, ends the editor: thrown on the
// normal path so that the program unwinds and the terminal is put back.
// Each platform's signal handling (posix_terminal_signals.cpp) throws it
// and defines the two functions below.
#pragma once

#include <stdexcept>

namespace dm {

// The signals of core/files/ending_signals.h that end with a status then
// end the program with exitStatus(); any other must be raised again
// (endBySignal), so that the program ends killed by it, as it would have
// without the editor.
class Interrupted : public std::runtime_error {
 public:
  explicit Interrupted(int signal);
  int signal() const { return signal_; }
  int exitStatus() const { return 128 + signal_; }
  bool mustRaiseAgain() const;

 private:
  int signal_;
};

// Throws Interrupted when a signal that ends the program has come and has
// not been acted on yet.
void throwIfEndingSignal();

// Ends the process killed by the signal, by its default action: for once
// the terminal is back.
[[noreturn]] void endBySignal(int signal);

}  // namespace dm
