// dunmarrow-save: reads and edits saves from the shell.
#include <iostream>
#include <string>
#include <vector>

#include "cli/save_tool.h"

#ifndef DM_INSTALLED_DATA
#define DM_INSTALLED_DATA "../share/dunmarrow-ce"
#endif

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const dm::SaveToolEnvironment environment{dm::posixFileSystem(),
                                            dm::dataPlacesOfThisProcess(".", DM_INSTALLED_DATA)};
  return dm::runSaveTool(args, environment, std::cout, std::cerr);
}
