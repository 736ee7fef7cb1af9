#include "core/files/data_lookup.h"

#include <algorithm>
#include <string_view>

#include "core/files/file_error.h"
#include "core/files/file_paths.h"

namespace dm {
namespace {

// Only absolute folders count; the base directory rules ignore relative ones.
bool usable(std::string_view folder) { return !folder.empty() && isAbsolutePath(folder); }

std::vector<std::string> systemDataFolders(const std::string& dataDirs) {
  const std::string list = dataDirs.empty() ? defaultDataFolders() : dataDirs;
  std::vector<std::string> folders;
  std::size_t from = 0;
  while (from < list.size()) {
    const std::size_t end = std::min(list.find(pathListSeparator(), from), list.size());
    const std::string folder = list.substr(from, end - from);
    if (usable(folder)) folders.push_back(folder);
    from = end + 1;
  }
  return folders;
}

}  // namespace

std::vector<std::string> dataCandidates(const DataPlaces& places, const std::string& name,
                                        const std::string& subfolder) {
  std::vector<std::string> candidates = {joinPath(places.workFolder, name)};
  std::string dataHome = places.dataHome;
  if (!usable(dataHome) && usable(places.home)) dataHome = joinPath(places.home, ".local/share");
  if (usable(dataHome)) candidates.push_back(joinPath(joinPath(dataHome, subfolder), name));
  // The program's own table before the system's: a build installed under
  // /opt or a prefix must not take an older package's.
  if (usable(places.programFolder)) {
    candidates.push_back(joinPath(joinPath(places.programFolder, places.installedData), name));
  }
  for (const std::string& folder : systemDataFolders(places.dataDirs)) {
    candidates.push_back(joinPath(joinPath(folder, subfolder), name));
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

}  // namespace dm
