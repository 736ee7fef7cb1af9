#include "terminal/driver/editor_options.h"

namespace dm {

EditorOptions parseEditorOptions(std::span<const std::string> args) {
  EditorOptions options;
  bool folderGiven = false;
  bool onlyOperands = false;
  for (const std::string& arg : args) {
    if (!onlyOperands && arg == "--") {
      onlyOperands = true;
    } else if (!onlyOperands && (arg == "--help" || arg == "-h")) {
      options.help = true;
    } else if (!onlyOperands && arg == "--version") {
      options.version = true;
    } else if (!onlyOperands && arg == "--no-backup") {
      options.noBackup = true;
    } else if (!onlyOperands && arg.size() > 1 && arg[0] == '-') {
      throw EditorUsageError("unknown option " + arg);
    } else if (folderGiven) {
      throw EditorUsageError("one folder of saves at most, not " + options.folder + " and " + arg);
    } else {
      options.folder = arg;
      folderGiven = true;
    }
  }
  return options;
}

std::string editorHelp(const std::vector<std::string>& dataPlaces) {
  std::string text = std::string(kEditorUsage) + R"(

Edits the saves of Dunmarrow in DIR (default: the current folder), the files
save0.sav to save7.sav, full-screen on an 80x25 terminal.

  --no-backup  write without copying the save to SAVE.bak first
  --help       this text
  --version    the version

Keys:
  language screen   1 English, 2 Russian, Esc ends
  save screen       A, Q, 1 to 6 pick slots 1 to 8, Esc ends
  hero menu         1 to 9 and A to D heroes 1 to 13, M the money, Esc ends
  parameter editor  1 to 8 and A to E edit a value, 9 the talent, Space
                    restores the values read, Enter writes, Esc leaves
  money             Y searches for the balance typed, N goes back; the new
                    balance is written at once
  number prompts    a number, or $ and hex digits, then Enter; Backspace,
                    Esc or Ctrl+A take typing back, Esc on an empty line
                    leaves the prompt, Ctrl+D and Ctrl+F recall

language.dat is looked for in these places, in this order:
)";
  for (const std::string& place : dataPlaces) {
    text += (place.find('/') == std::string::npos ? "  ./" : "  ") + place + "\n";
  }
  text += R"(
Before its first write a run copies the save to SAVE.bak beside it; after
the farewell it lists what it wrote. Exit status: 0 after the farewell, 1
after an error report, 2 for a usage error, 128 + n after SIGINT, SIGTERM,
SIGHUP or SIGQUIT.
)";
  return text;
}

}  // namespace dm
