#include "core/files/file_paths.h"

namespace dm {
namespace {

// Where the last separator of path stands; npos for none.
std::size_t lastSeparator(const std::string& path) {
  for (std::size_t k = path.size(); k > 0; --k) {
    if (isPathSeparator(path[k - 1])) return k - 1;
  }
  return std::string::npos;
}

}  // namespace

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder == ".") return name;
  return isPathSeparator(folder.back()) ? folder + name : folder + pathSeparator() + name;
}

std::string folderOf(const std::string& path) {
  const std::size_t separator = lastSeparator(path);
  if (separator == std::string::npos) return ".";
  return path.substr(0, separator == 0 ? 1 : separator);
}

std::string fileNameOf(const std::string& path) {
  const std::size_t separator = lastSeparator(path);
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

}  // namespace dm
