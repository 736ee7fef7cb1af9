/*
 * Turns the words of the command line into an Invocation in one pass from left to right. Each
 * option word is looked up in the command table, whose row points to the Invocation member that
 * take fills. Options may stand before or after the command, so whether the command accepts them
 * is not decided here: optionsGiven carries their names on to checkInvocation.
 */
#include "cli/arguments.h"

#include <string_view>

#include "cli/command_table.h"

namespace dm {
namespace {

// "--dir=x" names "--dir"; any other word names itself.
std::string_view optionName(const std::string& arg) {
  const std::size_t equals = arg.find('=');
  return equals == std::string::npos ? std::string_view(arg)
                                     : std::string_view(arg).substr(0, equals);
}

// The value of an option: "--dir=x" or "--dir x".
std::string valueOf(std::span<const std::string> args, std::size_t& k, std::string_view name) {
  const std::string& arg = args[k];
  // The size tells the two forms apart: "--dir=" is one longer than its name, so it gives an empty
  // value and leaves the next word alone.
  if (arg.size() > name.size()) return arg.substr(name.size() + 1);
  if (k + 1 >= args.size()) throw UsageError(std::string(name) + " needs a value");
  // Moving k on keeps the caller's loop from reading the value again; the next word is taken even
  // when it starts with a dash.
  return args[++k];
}

void take(const CommandOption& option, std::span<const std::string> args, std::size_t& k,
          Invocation& out) {
  const std::string_view given = optionName(args[k]);
  if (option.valueName.empty() && given.size() != args[k].size()) {
    throw UsageError(std::string(option.name) + " takes no value");
  }
  if (option.valueOptional) {
    // Only "--wait=5" gives the value: "--wait 5" leaves 5 an operand.
    const std::string value =
        given.size() == args[k].size() ? std::string() : args[k].substr(given.size() + 1);
    out.*std::get<std::optional<std::string> Invocation::*>(option.target) = value;
    out.optionsGiven.emplace_back(option.name);
    return;
  }
  std::visit(
      [&](auto member) {
        using T = std::remove_reference_t<decltype(out.*member)>;
        if constexpr (std::is_same_v<T, bool>) {
          out.*member = true;
        } else {
          out.*member = valueOf(args, k, given);
        }
      },
      option.target);
  // The row's name, not the word given: "-h" is listed as "--help".
  out.optionsGiven.emplace_back(option.name);
}

}  // namespace

std::string inQuotes(const std::string& value) { return "'" + value + "'"; }

Invocation parseInvocation(std::span<const std::string> args) {
  Invocation out;
  bool onlyOperands = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    // A lone "-" has size 1 and so passes as an operand.
    if (!onlyOperands && arg == "--") {
      onlyOperands = true;
    } else if (!onlyOperands && arg.size() > 1 && arg[0] == '-') {
      const CommandOption* option = findOption(optionName(arg));
      if (option == nullptr) throw UsageError("unknown option " + arg);
      take(*option, args, k, out);
    } else if (out.command.empty()) {
      out.command = arg;
    } else {
      out.operands.push_back(arg);
    }
  }
  return out;
}

}  // namespace dm
