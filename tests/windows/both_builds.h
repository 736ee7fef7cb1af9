// The Linux build the tests belong to and the Windows build they compare
// it with, whose programs run under wine: where each program is, and a run
// of one in a folder, with what it printed, its exit status and the files
// the folder holds after it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/tmux_terminal.h"
#include "support/editor_command.h"
#include "support/fixtures.h"

namespace dm::test {

// The Windows build named by DM_WINDOWS_BUILD_DIR (bash
// scripts/windows_check.sh gives it).
inline std::filesystem::path windowsBuildDir() {
  const char* dir = std::getenv("DM_WINDOWS_BUILD_DIR");
  if (dir == nullptr || *dir == '\0') {
    throw std::runtime_error("DM_WINDOWS_BUILD_DIR names no Windows build");
  }
  return std::filesystem::absolute(dir);
}

// The environment of wine: its prefix in the Windows build, no messages of
// its own, no installers of what the programs do not use.
inline std::string wineEnvironment() {
  return "WINEPREFIX=" + shellQuote((windowsBuildDir() / "wine").string()) +
         " WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=";
}

// How a shell starts wine. Its loader lies at a fixed address, the heap
// right behind it at a random distance, and wine maps its shared user data
// at another fixed address, which the heap now and then covers: one start
// in a few thousand then fails ("failed to map the shared user data").
// Without the randomization every start finds the place free.
inline constexpr const char* kWine = "setarch -R wine";

// A program of either build, as a shell runs it in a folder of its own:
// nothing installed is found by either, and the Windows program's own
// folder holds no table.
struct BuildSide {
  std::string name;  // "linux", "windows"
  std::string saveTool;
  std::string editor;
  std::string environment;
  std::string runner;  // "" or kWine
};

inline BuildSide linuxSide() {
  const std::filesystem::path programs = buildDir() / "src" / "programs";
  return {"linux", (programs / "dunmarrow-save").string(), (programs / "dunmarrow-ce").string(),
          std::string("env -i PATH=/usr/bin:/bin ") + kNothingInstalled + " LANG=C.UTF-8", ""};
}

inline BuildSide windowsSide() {
  const std::filesystem::path programs = windowsBuildDir() / "src" / "programs";
  return {"windows", (programs / "dunmarrow-save.exe").string(),
          (programs / "dunmarrow-ce.exe").string(),
          "env -i PATH=/usr/bin:/bin HOME=/nowhere/home LANG=C.UTF-8 " + wineEnvironment(), kWine};
}

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
  std::map<std::string, Bytes> files;  // the folder after the run
};

// Every file of the folder by name, with its bytes.
inline std::map<std::string, Bytes> filesIn(const std::filesystem::path& folder) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    files[std::filesystem::relative(entry.path(), folder).string()] =
        readFile(entry.path().string());
  }
  return files;
}

// Runs the side's dunmarrow-save with the arguments in folder, standard
// input from input when given.
inline Outcome runSaveTool(const BuildSide& side, const std::filesystem::path& folder,
                           const std::vector<std::string>& args, const std::string& input = {}) {
  const std::filesystem::path out = folder.parent_path() / (side.name + ".out");
  const std::filesystem::path err = folder.parent_path() / (side.name + ".err");
  std::string line = "cd " + shellQuote(folder.string()) + " && " + side.environment + " " +
                     side.runner + " " + shellQuote(side.saveTool);
  for (const std::string& arg : args) line += " " + shellQuote(arg);
  line += " <" + (input.empty() ? std::string("/dev/null") : shellQuote(input));
  line += " >" + shellQuote(out.string()) + " 2>" + shellQuote(err.string());
  const int raw = std::system(("bash -c " + shellQuote(line)).c_str());
  Outcome outcome;
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  const Bytes printed = readFile(out.string());
  const Bytes said = readFile(err.string());
  outcome.out.assign(printed.begin(), printed.end());
  outcome.err.assign(said.begin(), said.end());
  outcome.files = filesIn(folder);
  return outcome;
}

}  // namespace dm::test
