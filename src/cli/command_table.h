// The commands and options of dunmarrow-save, each spelled once: the parser,
// the dispatch, the help, the manual page's test and the completion take
// them from here. Adding a command is adding a row (docs/adding.md).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/arguments.h"

namespace dm {

class ToolRun;

struct CommandOption {
  std::string_view name{};       // "--dir"
  std::string_view shortName{};  // "-h"; empty for none
  std::string_view valueName{};  // "DIR"; empty for a flag
  // The value may be left out; given, it follows an "=" ("--wait=5").
  bool valueOptional = false;
  std::string_view help{};  // one line of the help
  // Taken before or after any command; otherwise only by the commands that
  // list it.
  bool global = false;
  // Kept out of the help: the lists the completion asks for.
  bool hidden = false;
  // Where the parser puts it.
  std::variant<bool Invocation::*, std::string Invocation::*,
               std::optional<std::string> Invocation::*>
      target{};
};

// One way to call a command, as the help lists it.
struct CommandForm {
  std::string_view synopsis{};  // what follows the command's name: "SLOT HERO"
  std::string_view summary{};   // one line
};

struct Command {
  std::string_view name{};
  std::vector<CommandForm> forms{};
  std::size_t fewestOperands = 0;
  std::size_t mostOperands = 0;
  std::vector<std::string_view> options{};  // its own, besides the global ones
  bool writes = false;                      // may change a save
  int (*run)(ToolRun&) = nullptr;
  // Rules of its own beyond operands and options; throws UsageError.
  void (*check)(const Invocation&) = nullptr;
  std::string_view help{};  // the paragraphs of its help, below the usage line
  // The exit status of a run that went wrong: 1, or 2 where 1 says
  // something else (diff: the files differ).
  int troubleStatus = 1;
};

const std::vector<Command>& commands();
const std::vector<CommandOption>& commandOptions();

const Command* findCommand(std::string_view name);
// An option by its name or short name; nullptr for none.
const CommandOption* findOption(std::string_view name);
bool takesOption(const Command& command, const CommandOption& option);

// Refuses what the command does not take: the wrong number of operands,
// another command's options, its own rules. Throws UsageError.
void checkInvocation(const Invocation& invocation, const Command& command);

}  // namespace dm
