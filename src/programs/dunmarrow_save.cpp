// dunmarrow-save: reads and edits saves from the shell.
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "cli/save_tool.h"
#include "core/files/held_signals.h"
#include "core/files/memory_reserve.h"
#include "core/files/program_arguments.h"
#include "core/files/program_output.h"

#ifndef DM_INSTALLED_DATA
// This fallback holds only when the build has not already defined a path of its own.
#define DM_INSTALLED_DATA "../share/dunmarrow-ce"
#endif

namespace {

int run(int argc, char** argv) {
  // The hook comes first, before any output buffer exists or an argument is read.
  dm::HeldSignals::hook();
  dm::ProgramOutput outBuffer(STDOUT_FILENO);
  dm::ProgramOutput errBuffer(STDERR_FILENO);
  // A std::ostream does not own its buffer, so both buffers are declared first and outlive the
  // streams that point to them.
  std::ostream out(&outBuffer);
  std::ostream err(&errBuffer);
  const std::vector<std::string> args = dm::programArguments(argc, argv);
  const dm::SaveToolEnvironment environment{dm::systemFileSystem(),
                                            dm::dataPlacesOfThisProcess(".", DM_INSTALLED_DATA)};
  return dm::runSaveTool(args, environment, out, err);
}

}  // namespace

// The work is in run, passed as a function so that it executes under the memory reserve.
int main(int argc, char** argv) {
  return dm::runWithMemoryReserve(dm::kSaveToolName, run, argc, argv);
}
