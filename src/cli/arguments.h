// The command line of dunmarrow-save as parsed: the global options, the
// command, its operands and its own options. Which options there are, and
// which command takes which, is the command table's (command_table.h).
#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace dm {

// A command line that asks for something the program does not do: exit 2,
// with a pointer to the help.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a command line names that the save, its table or the document does
// not hold (a hero not found, no money marker, a document apply refuses):
// exit 2 as well, but the help has nothing more to tell of it.
class RefusedInput : public UsageError {
 public:
  using UsageError::UsageError;
};

struct Invocation {
  std::string folder = ".";  // --dir
  std::string language;      // --lang; the first language of languages() when not given
  bool json = false;
  bool help = false;
  bool version = false;
  // The hidden lists that the completion and the tests ask for.
  bool listCommands = false;
  bool listOptions = false;
  bool listFields = false;
  bool listHeroes = false;
  bool listSlots = false;
  bool listLanguages = false;
  std::string command;
  std::vector<std::string> operands;
  // Options of the commands that write.
  bool dryRun = false;
  bool noBackup = false;
  // --backup, the default now: taken still, for the scripts that give it.
  bool backup = false;
  bool grantTalent = false;
  // --wait[=SECONDS]: "" when given without its number.
  std::optional<std::string> wait;
  std::optional<std::string> newBalance;   // money --set
  std::optional<std::string> findBalance;  // money --find
  std::optional<std::string> balanceAt;    // money --at
  // The options given, as the command line spelled them ("--set"), to be
  // checked against the command.
  std::vector<std::string> optionsGiven;
};

// A value of the command line as the errors show it: in single quotes, so
// that blanks and an empty value show ("not ' 5'").
std::string inQuotes(const std::string& value);

// Throws UsageError for an option it does not know or one without its value.
Invocation parseInvocation(std::span<const std::string> args);

}  // namespace dm
