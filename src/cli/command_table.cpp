/*
 * Holds the rows that say which options and commands exist, and answers the questions asked of
 * them. Both tables are built on first use and stay unchanged after that, so the pointers
 * findCommand and findOption return keep pointing at the same rows. A command line meets the
 * tables twice: while it is parsed, findOption turns a word into the row whose target tells where
 * the value goes; once the command is known, checkInvocation holds the operands and the options
 * given against that command's row. Option names, compared as text, are all that joins the two
 * tables.
 */
#include "cli/command_table.h"

#include <algorithm>

#include "cli/commands/commands.h"
#include "cli/save_tool_help.h"

namespace dm {
namespace {

using I = Invocation;

// The fields of a row have to agree, since take in arguments.cpp relies on them together. A bool
// target makes a flag, and its valueName must stay empty for "--json=1" to be refused. A string
// target takes its value from behind the "=" or from the next word. valueOptional needs an
// optional string as target, or std::get throws std::bad_variant_access. findOption returns the
// first match, so a name or short name used twice would hide the later row. An option that is
// neither global nor listed by a command is refused with every command.
std::vector<CommandOption> makeOptions() {
  return {
      {.name = "--dir",
       .valueName = "DIR",
       .help = "the folder of the saves; language.dat is looked for there first (default: the "
               "current folder)",
       .global = true,
       .target = &I::folder},
      {.name = "--lang",
       .valueName = "LANG",
       .help = "the table whose identifiers, markers and slot file names count",
       .global = true,
       .target = &I::language},
      {.name = "--json",
       .help = "one JSON document on standard output",
       .global = true,
       .target = &I::json},
      {.name = "--dry-run",
       .help = "show what the command would change, write nothing",
       .target = &I::dryRun},
      {.name = "--no-backup",
       .help = "write without copying the save to SAVE.bak first",
       .target = &I::noBackup},
      // The default since backups are made without it.
      {.name = "--backup", .hidden = true, .target = &I::backup},
      {.name = "--wait",
       .valueName = "SECONDS",
       .valueOptional = true,
       .help = "wait for another run that holds the save to end (10 seconds, or SECONDS), "
               "instead of giving up at once",
       .target = &I::wait},
      {.name = "--grant-talent",
       .help = "what the editor's key 9 does, with set",
       .target = &I::grantTalent},
      {.name = "--set", .valueName = "N", .help = "the new balance", .target = &I::newBalance},
      {.name = "--find",
       .valueName = "V",
       .help = "the balance the party has now, to find the field by",
       .target = &I::findBalance},
      {.name = "--at",
       .valueName = "POSITION",
       .help = "with --find: the place of the field, where the balance is at several",
       .target = &I::balanceAt},
      {.name = "--help",
       .shortName = "-h",
       .help = "this text; COMMAND --help tells of one command",
       .global = true,
       .target = &I::help},
      {.name = "--version", .help = "the version", .global = true, .target = &I::version},
      {.name = "--list-commands", .global = true, .hidden = true, .target = &I::listCommands},
      {.name = "--list-options", .global = true, .hidden = true, .target = &I::listOptions},
      {.name = "--list-fields", .global = true, .hidden = true, .target = &I::listFields},
      {.name = "--list-heroes", .global = true, .hidden = true, .target = &I::listHeroes},
      {.name = "--list-slots", .global = true, .hidden = true, .target = &I::listSlots},
      {.name = "--list-languages", .global = true, .hidden = true, .target = &I::listLanguages},
  };
}

// An entry in options has to be the full name from makeOptions, as takesOption compares the text:
// a short name or a misspelling there would still build, but the option would be refused. A row
// without operand counts, such as slots, takes no operands. restore lists only --dry-run and
// --wait, so --no-backup given with it ends in a UsageError. What counts and option names cannot
// express goes into check, which set and money have.
std::vector<Command> makeCommands() {
  return {
      {.name = "slots",
       .forms = {{"", "the eight slots: number, key, file, title"}},
       .run = slotsCommand,
       .help = R"(The eight save slots: number 1 to 8, the key that picks them in the editor
(A, Q, 1 to 6), the file the table names, whether it is there, and its title.
)"},
      {.name = "heroes",
       .forms = {{"SLOT", "every hero of the table, found or not, with its values"}},
       .fewestOperands = 1,
       .mostOperands = 1,
       .options = {"--wait"},
       .run = heroesCommand,
       .help = R"(Every hero of the table, searched for in menu order as a fresh run of the
editor would, one after the other: whether it is found, where its key and its
block lie, and for a found hero its values, with the level, next level and
points the editor shows when it opens the hero.
)"},
      {.name = "show",
       .forms = {{"SLOT HERO", "one hero's values, level, next level and points"}},
       .fewestOperands = 2,
       .mostOperands = 2,
       .options = {"--wait"},
       .run = showCommand,
       .help = R"(One hero's values as read, searched for as a fresh run of the editor that
chooses that hero first; the level, next level and points are those the
editor shows when it opens the hero.
)"},
      {.name = "set",
       .forms = {{"SLOT HERO FIELD=VALUE...", "edit one hero and write it"}},
       .fewestOperands = 2,
       .mostOperands = 1000,
       .options = {"--dry-run", "--no-backup", "--backup", "--grant-talent", "--wait"},
       .writes = true,
       .run = setCommand,
       .check = checkSet,
       .help = R"(Edits one hero as the editor does when it is opened in a fresh run and
written with Enter: a main attribute takes its current value along, and the
level and points follow the experience by the level rule; with --grant-talent
the FIELD=VALUE may be left out. The one-byte fields take 0 to 255,
experience any 32-bit value; anything else is refused and nothing is
written. Only the places whose bytes change are written, in one opening of
the save, flushed before it is closed, once the save is copied to SAVE.bak;
the changes are listed.
)"},
      {.name = "money",
       .forms = {{"SLOT", "the balance the money marker leads to"},
                 {"SLOT --set N", "write a new balance there"},
                 {"SLOT --find V", "without a marker: every place that holds the balance V"},
                 {"SLOT --find V [--at POSITION] --set N", "write N at the one place of V"}},
       .fewestOperands = 1,
       .mostOperands = 1,
       .options = {"--set", "--find", "--at", "--dry-run", "--no-backup", "--backup", "--wait"},
       .writes = true,
       .run = moneyCommand,
       .check = checkMoney,
       .help = R"(The party's money: the field the money marker leads to, its position (as the
editor's account page shows it) and the balance. --set N writes N there,
once the save is copied to SAVE.bak.

Without a marker, --find V searches for the field by the balance V the party
has now, where the editor searches for it, and lists every place that holds
V with what the save's heroes have there; the first is the one the editor
takes. With --set, a V that is at one place only is written over; at
several, --at POSITION picks one (it must hold V), and without it nothing
is written.
)"},
      {.name = "apply",
       .forms = {{"SLOT FILE|-", "write the values of an edited export of heroes"}},
       .fewestOperands = 2,
       .mostOperands = 2,
       .options = {"--dry-run", "--no-backup", "--backup", "--wait"},
       .writes = true,
       .run = applyCommand,
       .help = R"(Takes the document that heroes --json or show --json prints, from FILE or
from standard input (-), edited in any tool, and writes every hero whose
values differ from the save's: the same rules as set (each changed field,
then the level rule), in the menu order of the heroes, in one write with one
backup. What the export only tells (what the level rule derives, a hero's
name and block) is passed over; a hero whose key the document puts
elsewhere than this save holds it is refused; a hero whose values equal the
save's is not written at all. A top-level balance writes the money field as
money --set does. Everything is checked before the first byte is written,
and the save is copied to SAVE.bak first.
)"},
      {.name = "restore",
       .forms = {{"SLOT", "put SAVE.bak back; the save becomes the new SAVE.bak"}},
       .fewestOperands = 1,
       .mostOperands = 1,
       .options = {"--dry-run", "--wait"},
       .writes = true,
       .run = restoreCommand,
       .help = R"(Puts SAVE.bak, the copy of the save that the last write of set, money,
apply or the editor made before it, back into the save: only the bytes that
differ are written, named as diff names them, and the save as it was becomes
the new SAVE.bak, so that a second restore undoes the first. A SAVE.bak of
another size than the save is no backup of it and is refused. --dry-run
lists the bytes and writes nothing.
)"},
      {.name = "diff",
       .forms = {{"FILE_A FILE_B", "the bytes that differ, named by FILE_A's layout"}},
       .fewestOperands = 2,
       .mostOperands = 2,
       .run = diffCommand,
       .help = R"(The bytes in which the two files differ, each named by the hero and field or
as the balance where FILE_A's layout puts one there, else as unknown. Exit
status 0 when the files are equal, 1 when they differ, 2 for trouble.
)",
       .troubleStatus = 2},
  };
}

// Words the count for the error in checkInvocation: show (2 to 2) gives "2 operands", money (1 to
// 1) "1 operand", set (2 to 1000) "at least 2 operands", and slots (0 to 0) "0 operands".
std::string operandCount(const Command& command) {
  const std::size_t fewest = command.fewestOperands;
  std::string count = command.fewestOperands == command.mostOperands
                          ? std::to_string(fewest)
                          : "at least " + std::to_string(fewest);
  return count + (command.mostOperands == 1 ? " operand" : " operands");
}

// "set and money": the commands that take an option.
std::string commandsTaking(const CommandOption& option) {
  std::vector<std::string_view> names;
  for (const Command& command : commands()) {
    // Names come out in the order of the command table. checkInvocation asks only about an option
    // that a command has just refused, so it is never a global one, for which every command would
    // be listed.
    if (takesOption(command, option)) names.push_back(command.name);
  }
  return inWords(names);
}

}  // namespace

const std::vector<Command>& commands() {
  // Built by the first call and kept for the rest of the run; later calls return the same vector.
  // The rows are const and the vector never grows, which is what lets callers hold pointers into
  // it. makeCommands must not call commands() itself, as that would enter this initialization
  // again.
  static const std::vector<Command> all = makeCommands();
  return all;
}

const std::vector<CommandOption>& commandOptions() {
  static const std::vector<CommandOption> all = makeOptions();
  return all;
}

// Only the whole name matches: "hero" does not find heroes. An unknown name gives nullptr, and so
// does the empty command of an Invocation that was given none.
const Command* findCommand(std::string_view name) {
  const auto& all = commands();
  const auto found =
      std::find_if(all.begin(), all.end(), [&](const Command& c) { return c.name == name; });
  return found == all.end() ? nullptr : &*found;
}

const CommandOption* findOption(std::string_view name) {
  const auto& all = commandOptions();
  const auto found = std::find_if(all.begin(), all.end(), [&](const CommandOption& o) {
    // Most rows have no short name. Without the test for empty, an empty name would match the
    // first of them, --dir, instead of giving nullptr.
    return o.name == name || (!o.shortName.empty() && o.shortName == name);
  });
  return found == all.end() ? nullptr : &*found;
}

// Global options pass before the command's list is searched, which is why no row has to repeat
// --json or --help.
bool takesOption(const Command& command, const CommandOption& option) {
  return option.global || std::find(command.options.begin(), command.options.end(), option.name) !=
                              command.options.end();
}

void checkInvocation(const Invocation& invocation, const Command& command) {
  const std::size_t count = invocation.operands.size();
  // Both limits are inclusive. This is also where a value set apart from --wait shows up: "heroes
  // 3 --wait 5" leaves 3 and 5 as operands, and as heroes takes one, the error reads "heroes takes
  // 1 operand, not 2".
  if (count < command.fewestOperands || count > command.mostOperands) {
    throw UsageError(std::string(command.name) + " takes " + operandCount(command) + ", not " +
                     std::to_string(count));
  }
  for (const std::string& given : invocation.optionsGiven) {
    // findOption can give nullptr, but not for a name that take recorded: it comes from a row of
    // the same table. Anything else that fills optionsGiven has to keep to names in that table, or
    // this dereferences null.
    const CommandOption& option = *findOption(given);
    if (!takesOption(command, option)) {
      throw UsageError(std::string(command.name) + " does not take " + std::string(option.name) +
                       " (an option of " + commandsTaking(option) + ")");
    }
  }
  // Runs last, so the command's own check can count on the number of operands being within its
  // limits and on every option given being one it takes.
  if (command.check != nullptr) command.check(invocation);
}

}  // namespace dm
