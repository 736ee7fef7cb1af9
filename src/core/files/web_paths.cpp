// Paths and data places on the web platform: "/" parts a path and starts an
// absolute one, ":" parts a list of folders, and the environment, the
// program's folder and the data folders are what the host says: node's
// own for the tools, the page's (its bundled table) in the browser.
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

bool isPathSeparator(char c) { return c == '/'; }

char pathSeparator() { return '/'; }

bool isAbsolutePath(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::size_t rootLength(std::string_view path) { return isAbsolutePath(path) ? 1 : 0; }

bool mayStandInAName(char c) { return c != '/' && c != '\0'; }

char pathListSeparator() { return ':'; }

std::string defaultDataFolders() { return takeHostText(dm_host_default_data_folders()); }

std::vector<std::string> programArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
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
