#include "cli/save_tool.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "cli/arguments.h"
#include "cli/command_table.h"
#include "cli/hero_report.h"
#include "cli/save_tool_help.h"
#include "cli/tool_run.h"
#include "core/files/held_signals.h"
#include "core/files/program_output.h"
#include "core/rules/hero_fields.h"
#include "core/savefile/save_slots.h"
#include "core/text/cp866.h"
#include "core/text/languages.h"
#include "core/text/visible_text.h"
#include "core/version.h"

namespace dm {
namespace {

constexpr const char* kProgram = kSaveToolName;

void checkLanguage(const Invocation& invocation) {
  const bool given = std::find(invocation.optionsGiven.begin(), invocation.optionsGiven.end(),
                               "--lang") != invocation.optionsGiven.end();
  if (given && languageOfCode(invocation.language) == nullptr) {
    throw UsageError("--lang takes " + languageCodes(" or ") + ", not " +
                     inQuotes(invocation.language));
  }
}

// The lists the completion and the tests take: every command with its
// operands, the options a command takes (every one without a command) with
// the name of the value an option takes, the fields set takes with their
// keys, the languages.
bool printList(const Invocation& invocation, std::ostream& out) {
  if (invocation.listCommands) {
    // Each with the operands of its first form, the kinds the completion
    // offers: "set SLOT HERO FIELD=VALUE...".
    for (const Command& command : commands()) {
      out << command.name;
      if (!command.forms.front().synopsis.empty()) out << ' ' << command.forms.front().synopsis;
      out << '\n';
    }
  } else if (invocation.listOptions) {
    const Command* command = findCommand(invocation.command);
    for (const CommandOption& option : commandOptions()) {
      if (!option.hidden && (command == nullptr || takesOption(*command, option))) {
        out << option.name;
        // A value that may be left out follows an "=", never as a word of its own.
        if (!option.valueName.empty() && !option.valueOptional) out << ' ' << option.valueName;
        out << '\n';
      }
    }
  } else if (invocation.listLanguages) {
    for (const Language& language : languages()) out << language.code << '\n';
  } else if (invocation.listFields) {
    // The name, and the editor's key for a field on its screen.
    for (const HeroField& field : heroFields()) {
      if (!field.settable()) continue;
      out << field.name;
      if (field.role == FieldRole::kEditable) out << ' ' << field.key;
      out << '\n';
    }
  } else {
    return false;
  }
  return true;
}

// What the table names, for the completion: the heroes the menu lists by
// number and name (with a SLOT where the command would stand, only those its
// save holds), or the slots by number and file name.
int listFromTheTable(const Invocation& invocation, const SaveToolEnvironment& environment,
                     std::ostream& out) {
  checkLanguage(invocation);
  ToolRun tool(invocation, environment, out);
  if (invocation.listSlots) {
    for (int slot = 1; slot <= kSlotCount; ++slot) {
      out << slot << ' ' << tool.table().slotFiles[static_cast<std::size_t>(slot - 1)] << '\n';
    }
    return 0;
  }
  if (!invocation.command.empty()) {
    const int slot = tool.slotOf(invocation.command);
    const auto save = tool.take(slot, false);
    SaveSearches searches(tool.files(), save->path(), tool.table());
    for (const HeroReport& report : searches.listedHeroes()) {
      if (report.session) out << report.hero << ' ' << report.name << '\n';
    }
    return 0;
  }
  const TextTable& table = tool.table();
  const int count = listedHeroCount(table);
  for (int hero = 1; hero <= count; ++hero) {
    out << hero << ' ' << cp866ToUtf8(table.heroNames[static_cast<std::size_t>(hero - 1)]) << '\n';
  }
  return 0;
}

// What the command line asks for, run; throws UsageError for a command line
// the program does not take.
int run(const Invocation& invocation, const SaveToolEnvironment& environment, std::ostream& out) {
  if (invocation.version) {
    out << kProgram << " " << kProgramVersion << '\n';
    return 0;
  }
  if (printList(invocation, out)) return 0;
  if (invocation.listHeroes || invocation.listSlots) {
    return listFromTheTable(invocation, environment, out);
  }
  const Command* command = findCommand(invocation.command);
  if (invocation.help && (command != nullptr || invocation.command.empty())) {
    out << (command != nullptr ? commandHelp(*command) : programHelp());
    return 0;
  }
  if (command == nullptr) {
    throw UsageError(invocation.command.empty() ? "no command given"
                                                : "unknown command " + invocation.command);
  }
  checkInvocation(invocation, *command);
  checkLanguage(invocation);
  ToolRun tool(invocation, environment, out);
  int status = 0;
  try {
    status = command->run(tool);
  } catch (const std::bad_alloc&) {
    // What the memory kept back gives room for: the report, and whether the
    // save was written.
    throw std::runtime_error(tool.wrote() ? "out of memory, after the save was written"
                                          : "out of memory; nothing was written");
  }
  // Written while the signals are still held, if the run wrote.
  out.flush();
  return status;
}

}  // namespace

int runSaveTool(std::span<const std::string> args, const SaveToolEnvironment& environment,
                std::ostream& out, std::ostream& err) {
  Invocation invocation;
  const auto trouble = [&] {
    const Command* command = findCommand(invocation.command);
    return command != nullptr ? command->troubleStatus : 1;
  };
  int status = 0;
  try {
    invocation = parseInvocation(args);
    status = run(invocation, environment, out);
  } catch (const UsageError& error) {
    err << kProgram << ": " << errorReport(error) << '\n';
    if (dynamic_cast<const RefusedInput*>(&error) == nullptr) {
      err << "(" << kProgram << " --help tells more)\n";
    }
    status = 2;
  } catch (const std::exception& error) {
    // A FileError, or whatever else stopped the command before its end.
    err << kProgram << ": " << errorReport(error) << '\n';
    status = trouble();
  }
  // A signal that came during a write ends the program once it is done.
  if (const int signal = HeldSignals::came(); signal != 0) status = 128 + signal;
  // Output that could not be written is a failure, whatever came before.
  if (const std::string why = writeFailure(out); !why.empty()) {
    err << kProgram << ": write error: " << why << '\n';
    status = trouble();
  }
  return status;
}

}  // namespace dm
