// The editor: the screens on the real terminal, for the saves of a folder.
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/files/data_lookup.h"
#include "core/files/memory_reserve.h"
#include "core/files/program_arguments.h"
#include "core/files/program_output.h"
#include "terminal/console/interrupted.h"
#include "terminal/driver/editor_program.h"

#ifndef DM_INSTALLED_DATA
#define DM_INSTALLED_DATA "../share/dunmarrow-ce"
#endif

namespace {

int run(int argc, char** argv) {
  // A call a signal cuts short is tried again only when the signal does not
  // end the program.
  const auto files = dm::makeSystemFileSystem([] { dm::throwIfEndingSignal(); });
  const dm::EditorEnvironment environment{*files,
                                          dm::dataPlacesOfThisProcess(".", DM_INSTALLED_DATA),
                                          dm::openRealTerminal, dm::endBySignal};
  dm::ProgramOutput outBuffer(STDOUT_FILENO);
  dm::ProgramOutput errBuffer(STDERR_FILENO);
  std::ostream out(&outBuffer);
  std::ostream err(&errBuffer);
  const std::vector<std::string> args = dm::programArguments(argc, argv);
  return dm::runEditorProgram(args, environment, out, err);
}

}  // namespace

int main(int argc, char** argv) {
  return dm::runWithMemoryReserve(dm::kEditorName, run, argc, argv);
}
