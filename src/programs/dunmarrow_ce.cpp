// The editor: the screens on the real terminal, for the saves of a folder.
#include <iostream>
#include <string>
#include <vector>

#include "core/files/data_lookup.h"
#include "terminal/console/terminal_session.h"
#include "terminal/driver/editor_program.h"

#ifndef DM_INSTALLED_DATA
#define DM_INSTALLED_DATA "../share/dunmarrow-ce"
#endif

int main(int argc, char** argv) {
  // A call a signal cuts short is tried again only when the signal does not
  // end the program.
  dm::PosixFileSystem files([] { dm::throwIfEndingSignal(); });
  const dm::EditorEnvironment environment{files,
                                          dm::dataPlacesOfThisProcess(".", DM_INSTALLED_DATA),
                                          dm::openRealTerminal, dm::endBySignal};
  const std::vector<std::string> args(argv + 1, argv + argc);
  return dm::runEditorProgram(args, environment, std::cout, std::cerr);
}
