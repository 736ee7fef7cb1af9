// Where the tests find what the build made: the programs and the shipped
// language file; and where the programs they run find nothing else.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/data_lookup.h"

namespace dm::test {

// The places of the data lookup besides the folder of the saves, all where
// nothing lies: a test sees only the tables it puts down itself, whatever
// the machine has installed and whoever runs it.
inline DataPlaces placesWithNothingInstalled() {
  DataPlaces places;
  places.dataHome = "/nowhere/home";
  places.dataDirs = "/nowhere/system";
  return places;
}

// The same for a program a test starts, as the words that env or a shell
// line takes before the command.
inline constexpr const char* kNothingInstalled =
    "XDG_DATA_HOME=/nowhere/home XDG_DATA_DIRS=/nowhere/system HOME=/nowhere/home";

// The environment of a program a test starts: those words, then more.
inline std::vector<std::string> environmentWithNothingInstalled(
    std::initializer_list<std::string> more = {}) {
  std::vector<std::string> words;
  std::string_view rest = kNothingInstalled;
  while (!rest.empty()) {
    const std::size_t blank = std::min(rest.find(' '), rest.size());
    words.emplace_back(rest.substr(0, blank));
    rest.remove_prefix(std::min(blank + 1, rest.size()));
  }
  words.insert(words.end(), more);
  return words;
}

// The C view of strings, for execve and posix_spawn: pointers into them
// and a null at the end.
inline std::vector<char*> cStrings(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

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
