// Data places on the web platform (its paths are POSIX's, slash_paths.cpp):
// the environment, the program's folder and the data folders are what the
// host says: node's own for the tools, the page's (its bundled table) in
// the browser.
#include <string>
#include <vector>

#include "core/files/data_lookup.h"
#include "core/files/file_paths.h"
#include "core/files/program_arguments.h"
#include "core/files/web_host.h"

namespace dm {
namespace {

std::string environment(const char* name) { return takeHostText(dm_host_environment(name)); }

}  // namespace

std::string defaultDataFolders() { return takeHostText(dm_host_default_data_folders()); }

std::vector<std::string> programArguments(int argc, char** argv) {
  return argumentsAsMainHasThem(argc, argv);
}

DataPlaces dataPlacesOfThisProcess(const std::string& workFolder,
                                   const std::string& installedData) {
  return {workFolder,
          environment("XDG_DATA_HOME"),
          environment("HOME"),
          environment("XDG_DATA_DIRS"),
          takeHostText(dm_host_program_folder()),
          installedData};
}

}  // namespace dm
