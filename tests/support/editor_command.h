// Where the tests find what the build made: the programs and the shipped
// language file.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace dm::test {

// The build folder that CMake names in DM_BUILD_DIR.
inline std::filesystem::path buildDir() {
  const char* dir = std::getenv("DM_BUILD_DIR");
  return dir != nullptr ? std::filesystem::path(dir) : std::filesystem::current_path();
}

// The editor, as the shell starts it.
inline std::string editorPath() {
  return (buildDir() / "src" / "programs" / "dunmarrow-ce").string();
}

// The command line tool, as the shell starts it.
inline std::string saveToolPath() {
  return (buildDir() / "src" / "programs" / "dunmarrow-save").string();
}

// The language file the build makes from data/language.toml.
inline std::filesystem::path shippedLanguageFile() { return buildDir() / "data" / "language.dat"; }

}  // namespace dm::test
