#include "cli/arguments.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace dm {
namespace {

struct CommandShape {
  std::string_view name;
  std::size_t fewest;
  std::size_t most;
  bool writes;  // takes --dry-run, --backup and --grant-talent
};

constexpr std::array<CommandShape, 6> kCommands = {{
    {"slots", 0, 0, false},
    {"heroes", 1, 1, false},
    {"show", 2, 2, false},
    {"set", 3, 1000, true},
    {"money", 1, 1, true},
    {"diff", 2, 2, false},
}};

const CommandShape* shapeOf(std::string_view command) {
  const auto found = std::find_if(kCommands.begin(), kCommands.end(),
                                  [&](const CommandShape& c) { return c.name == command; });
  return found == kCommands.end() ? nullptr : &*found;
}

// The value of an option: "--dir=x" or "--dir x".
std::string valueOf(std::span<const std::string> args, std::size_t& k, std::string_view option) {
  const std::string& arg = args[k];
  if (arg.size() > option.size() && arg[option.size()] == '=') return arg.substr(option.size() + 1);
  if (k + 1 >= args.size()) throw UsageError(std::string(option) + " needs a value");
  return args[++k];
}

bool isOption(const std::string& arg, std::string_view option) {
  return arg == option ||
         (arg.starts_with(option) && arg.size() > option.size() && arg[option.size()] == '=');
}

// An option that stands before or after the command; false when arg is none.
bool takeOption(std::span<const std::string> args, std::size_t& k, Invocation& out) {
  const std::string& arg = args[k];
  if (isOption(arg, "--dir")) {
    out.folder = valueOf(args, k, "--dir");
  } else if (isOption(arg, "--lang")) {
    out.language = valueOf(args, k, "--lang");
    if (out.language != "en" && out.language != "ru") {
      throw UsageError("--lang takes en or ru, not " + out.language);
    }
  } else if (isOption(arg, "--set")) {
    out.newBalance = valueOf(args, k, "--set");
  } else if (isOption(arg, "--find")) {
    out.findBalance = valueOf(args, k, "--find");
  } else if (arg == "--json") {
    out.json = true;
  } else if (arg == "--help" || arg == "-h") {
    out.help = true;
  } else if (arg == "--version") {
    out.version = true;
  } else if (arg == "--dry-run") {
    out.dryRun = true;
  } else if (arg == "--backup") {
    out.backup = true;
  } else if (arg == "--grant-talent") {
    out.grantTalent = true;
  } else {
    return false;
  }
  return true;
}

}  // namespace

Invocation parseInvocation(std::span<const std::string> args) {
  Invocation out;
  bool onlyOperands = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    if (!onlyOperands && arg == "--") {
      onlyOperands = true;
    } else if (!onlyOperands && arg.size() > 1 && arg[0] == '-') {
      if (!takeOption(args, k, out)) throw UsageError("unknown option " + arg);
    } else if (out.command.empty()) {
      out.command = arg;
    } else {
      out.operands.push_back(arg);
    }
  }
  return out;
}

void checkInvocation(const Invocation& invocation) {
  const CommandShape* shape = shapeOf(invocation.command);
  if (shape == nullptr) {
    throw UsageError(invocation.command.empty() ? "no command given"
                                                : "unknown command " + invocation.command);
  }
  const std::string name(shape->name);
  const std::size_t count = invocation.operands.size();
  if (count < shape->fewest || count > shape->most) {
    throw UsageError(name + " takes " +
                     (shape->fewest == shape->most ? std::to_string(shape->fewest)
                                                   : "at least " + std::to_string(shape->fewest)) +
                     " operand" + (shape->most == 1 ? "" : "s") + ", not " + std::to_string(count));
  }
  const bool money = shape->name == "money";
  if (!money && (invocation.newBalance || invocation.findBalance)) {
    throw UsageError("--set and --find are options of money");
  }
  const bool writes = shape->writes && (!money || invocation.newBalance);
  if (!writes && (invocation.dryRun || invocation.backup || invocation.grantTalent)) {
    throw UsageError("--dry-run, --backup and --grant-talent are options of set and money --set");
  }
  if (money && invocation.grantTalent) throw UsageError("--grant-talent is an option of set");
}

}  // namespace dm
