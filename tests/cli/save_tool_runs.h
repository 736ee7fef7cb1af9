// dunmarrow-save run in the test's process on a folder of demo saves.
#pragma once

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/save_tool.h"
#include "support/editor_command.h"
#include "support/fixtures.h"

namespace dm::test {

struct ToolResult {
  int status = 0;
  std::string out;
  std::string err;
  nlohmann::json json() const { return nlohmann::json::parse(out); }
};

// out, when given, takes the standard output instead of the result; files
// every file of the run.
inline ToolResult saveTool(const std::vector<std::string>& args, std::ostream* out = nullptr,
                           FileSystem& files = systemFileSystem()) {
  std::ostringstream text;
  std::ostringstream err;
  const SaveToolEnvironment environment{files, placesWithNothingInstalled()};
  const int status = runSaveTool(args, environment, out != nullptr ? *out : text, err);
  return {status, text.str(), err.str()};
}

// The demo folder the build makes (the shipped table and the demo saves),
// copied into the test's own folder.
inline void copyDemoFolder(const std::filesystem::path& to = ".") {
  std::filesystem::create_directories(to);
  for (const auto& entry : std::filesystem::directory_iterator(buildDir() / "demo")) {
    std::filesystem::copy_file(entry.path(), to / entry.path().filename());
  }
}

// Every file of the folder: its bytes and when it was last written.
inline std::map<std::string, std::pair<Bytes, std::filesystem::file_time_type>> folderState(
    const std::filesystem::path& folder = ".") {
  std::map<std::string, std::pair<Bytes, std::filesystem::file_time_type>> state;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    state[entry.path().filename().string()] = {readFile(entry.path().string()),
                                               entry.last_write_time()};
  }
  return state;
}

}  // namespace dm::test
