// The command line of dunmarrow-save: global options, a command, its
// operands and its own options.
#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace dm {

// A command line that asks for something the program does not do: exit 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Invocation {
  std::string folder = ".";  // --dir
  std::string language = "en";
  bool json = false;
  bool help = false;
  bool version = false;
  std::string command;
  std::vector<std::string> operands;
  // Options of the commands that write.
  bool dryRun = false;
  bool backup = false;
  bool grantTalent = false;
  std::optional<std::string> newBalance;   // money --set
  std::optional<std::string> findBalance;  // money --find
};

// Throws UsageError for an option it does not know or one without its value.
Invocation parseInvocation(std::span<const std::string> args);

// Refuses what the command does not take: options of other commands, the
// wrong number of operands.
void checkInvocation(const Invocation& invocation);

}  // namespace dm
