// The command line of dunmarrow-ce and the texts it prints about itself.
#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace dm {

struct EditorOptions {
  bool help = false;
  bool version = false;
  bool noBackup = false;
  std::string folder = ".";  // of the saves
};

// A command line the editor does not take: exit 2.
class EditorUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

EditorOptions parseEditorOptions(std::span<const std::string> args);

inline constexpr const char* kEditorUsage = "usage: dunmarrow-ce [--no-backup] [DIR]";

// The help: usage, the keys in short, and the places where language.dat is
// looked for, in the order they are tried.
std::string editorHelp(const std::vector<std::string>& dataPlaces);

}  // namespace dm
