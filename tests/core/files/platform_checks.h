// What the tests of each platform's files share (posix_*_test.cpp,
// windows_*_test.cpp): the parts of paths in a table, and the report of
// opening a name.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "core/files/file_error.h"
#include "core/files/file_paths.h"
#include "core/files/file_system.h"

namespace dm::test {

// A path, the folder and the name in it, and whether it names its folder.
struct PathParts {
  const char* path;
  const char* folder;
  const char* name;
  bool namesItsFolder;
};

inline void expectParts(std::span<const PathParts> cases) {
  for (const PathParts& c : cases) {
    EXPECT_EQ(folderOf(c.path), c.folder) << c.path;
    EXPECT_EQ(fileNameOf(c.path), c.name) << c.path;
    EXPECT_EQ(namesItsFolder(c.path), c.namesItsFolder) << c.path;
  }
}

// The report for opening path; empty when it opens.
inline std::string openFailure(const std::string& path, Access access = Access::kReadOnly) {
  try {
    systemFileSystem().open(path, access);
  } catch (const FileError& error) {
    return error.what();
  }
  return {};
}

}  // namespace dm::test
