/*
 * Builds an ordered list of paths from the work folder, the environment and the program's own
 * place, and returns the first at which something exists. dataPlacesOfThisProcess gathers the
 * inputs, dataCandidates turns them into paths without touching the disk, and findDataFile probes
 * those in order through the given file system. Apart from the work folder, places that are empty
 * or relative drop out without an error.
 */
#include "core/files/data_lookup.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "core/files/file_error.h"
#include "core/files/file_paths.h"

namespace dm {
namespace {

// Only absolute folders count; the base directory rules ignore relative ones.
bool usable(std::string_view folder) { return !folder.empty() && folder.front() == '/'; }

// Splits at the colons; /a::b gives only /a, since the empty part and the relative one are
// dropped.
std::vector<std::string> systemDataFolders(const std::string& dataDirs) {
  const std::string list = dataDirs.empty() ? std::string("/usr/local/share:/usr/share") : dataDirs;
  std::vector<std::string> folders;
  std::size_t from = 0;
  while (from <= list.size()) {
    const std::size_t colon = std::min(list.find(':', from), list.size());
    const std::string folder = list.substr(from, colon - from);
    if (usable(folder)) folders.push_back(folder);
    // The last part has colon at list.size(), so from passes the end and the loop stops.
    from = colon + 1;
  }
  return folders;
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string folderOfThisProgram() {
  std::string path(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return {};
  // readlink writes no terminating zero and returns the length, so the buffer is cut to it.
  path.resize(static_cast<std::size_t>(length));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::vector<std::string> dataCandidates(const DataPlaces& places, const std::string& name,
                                        const std::string& subfolder) {
  std::vector<std::string> candidates = {joinPath(places.workFolder, name)};
  std::string dataHome = places.dataHome;
  // An unset or relative dataHome falls back on home: /home/u gives /home/u/.local/share.
  if (!usable(dataHome) && usable(places.home)) dataHome = joinPath(places.home, ".local/share");
  if (usable(dataHome)) candidates.push_back(joinPath(joinPath(dataHome, subfolder), name));
  for (const std::string& folder : systemDataFolders(places.dataDirs)) {
    candidates.push_back(joinPath(joinPath(folder, subfolder), name));
  }
  if (usable(places.programFolder)) {
    candidates.push_back(joinPath(joinPath(places.programFolder, places.installedData), name));
  }
  return candidates;
}

std::string findDataFile(FileSystem& files, const DataPlaces& places, const std::string& name,
                         const std::string& subfolder) {
  const std::vector<std::string> candidates = dataCandidates(places, name, subfolder);
  for (const std::string& candidate : candidates) {
    if (files.exists(candidate)) return candidate;
  }
  throw FileError::withList(name, "find", name + " is in none of these places:", candidates);
}

DataPlaces dataPlacesOfThisProcess(const std::string& workFolder,
                                   const std::string& installedData) {
  // The values go in by position and are all strings, so a changed order of the fields in
  // DataPlaces would still compile.
  return {workFolder,
          environment("XDG_DATA_HOME"),
          environment("HOME"),
          environment("XDG_DATA_DIRS"),
          folderOfThisProgram(),
          installedData};
}

}  // namespace dm
