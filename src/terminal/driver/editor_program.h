// What the editor's main decides, apart from the main so that tests can run
// it: the options, the data lookup, the run on the terminal, the error
// reports, the lines after the farewell and the exit status.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string>

#include "core/files/data_lookup.h"
#include "core/files/file_system.h"
#include "terminal/console/console.h"

namespace dm {

// The name the editor's reports begin with.
inline constexpr const char* kEditorName = "dunmarrow-ce";

// The terminal of one run, besides drawing: how it is closed, and what
// closing could not put back.
class EditorTerminal {
 public:
  virtual ~EditorTerminal() = default;
  virtual Console& console() = 0;
  // Ends full-screen mode, leaving the last screen's text above the prompt.
  virtual void closeShowingText() = 0;
  // Puts the terminal back, e.g. before an error report.
  virtual void close() = 0;
  // Empty when all went well.
  virtual std::string restoreProblem() const = 0;
};

struct EditorEnvironment {
  // Every file of the run goes through it.
  FileSystem& files;
  // Where language.dat is looked for; the folder of the saves comes from the
  // command line.
  DataPlaces places;
  // Takes over the terminal; throws std::runtime_error when there is none.
  std::function<std::unique_ptr<EditorTerminal>()> openTerminal;
  // Ends the process by a signal that must end it as it would have without
  // the editor (one not in the exit statuses), once the terminal is back.
  std::function<void(int signal)> endBySignal;
};

// args are the arguments after the program's name. Returns the exit status:
// 0 after the farewell, 1 after an error report, 2 for a usage error,
// 128 + n after the signal n ended the run.
int runEditorProgram(std::span<const std::string> args, const EditorEnvironment& environment,
                     std::ostream& out, std::ostream& err);

// The real terminal, for the main: the platform's backend
// (posix_real_terminal.cpp, or another platform's file).
std::unique_ptr<EditorTerminal> openRealTerminal();

}  // namespace dm
