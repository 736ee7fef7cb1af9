#include "core/files/file_paths.h"

namespace dm {
namespace {

// Where the last separator of path stands; npos for none.
std::size_t lastSeparator(std::string_view path) {
  for (std::size_t k = path.size(); k > 0; --k) {
    if (isPathSeparator(path[k - 1])) return k - 1;
  }
  return std::string::npos;
}

}  // namespace

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder == ".") return name;
  // A root that ends without a separator ("C:", the current folder of a
  // drive) takes the name as it is; a share's ("\\server\share") is a
  // folder like any other.
  const bool driveAlone = rootLength(folder) == folder.size() && !isAbsolutePath(folder);
  if (isPathSeparator(folder.back()) || driveAlone) return folder + name;
  // Where the platform has two separators, the one the folder was written
  // with goes on.
  const std::size_t last = lastSeparator(folder);
  return folder + (last != std::string::npos ? folder[last] : pathSeparator()) + name;
}

std::string folderOf(const std::string& path) {
  const std::size_t root = rootLength(path);
  const std::size_t separator = lastSeparator(path);
  if (separator == std::string::npos || separator < root) {
    return root > 0 ? path.substr(0, root) : ".";
  }
  return path.substr(0, separator);
}

std::string fileNameOf(const std::string& path) {
  const std::size_t separator = lastSeparator(path);
  const std::size_t root = rootLength(path);
  if (separator == std::string::npos || separator < root) return path.substr(root);
  return path.substr(separator + 1);
}

bool namesItsFolder(std::string_view path) {
  return lastSeparator(path) != std::string::npos || rootLength(path) > 0;
}

}  // namespace dm
