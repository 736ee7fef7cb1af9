/*
 * Checks the folder with stat, which follows links, so a link to a folder passes and one that
 * leads nowhere fails.
 */
#include "core/files/folder_check.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "core/files/file_error.h"

namespace dm {

void requireFolder(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) {
    throw FileError::withMessage(folder, "open", folder + ": " + std::strerror(errno));
  }
  if (!S_ISDIR(st.st_mode)) {
    throw FileError::withMessage(folder, "open", folder + " is not a folder");
  }
}

}  // namespace dm
