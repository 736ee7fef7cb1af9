/*
 * Builds the help as plain strings; nothing is printed here. The help of the program and that of
 * one command take the same steps: a usage line, prose wrapped to the text width, then lines with
 * a name on the left and its explanation beside or below it. The command, option, field and
 * language tables supply the parts, while figures and option names written into the prose have to
 * be kept in step by hand.
 */
#include "cli/save_tool_help.h"

#include <algorithm>
#include <vector>

#include "cli/save_tool.h"
#include "core/rules/hero_fields.h"
#include "core/text/languages.h"
#include "core/text/word_wrap.h"

namespace dm {
namespace {

constexpr std::string_view kProgram = kSaveToolName;
// How far in the summaries of the commands and the texts of the options
// start.
constexpr std::size_t kCommandSummaryIndent = 31;
constexpr std::size_t kOptionHelpIndent = 18;

// This text and the exit statuses below go into the help as they stand, without wrapped(), so
// their own line breaks have to keep the lines short.
constexpr std::string_view kAbout =
    R"(Reads and edits the saves of Dunmarrow with the rules of the editor
dunmarrow-ce: the same searches, the same bytes.
)";

constexpr std::string_view kExitStatus =
    R"(Exit status: 0 done; 1 a file cannot be read or written, the output
included; 2 a usage error (unknown command, field or option, a value out of
range, a hero or money field the save does not hold); 128 + n after the
signal n (SIGINT, SIGTERM, SIGHUP, SIGQUIT), which waits for a write begun to
end. diff: 0 equal, 1 different, 2 trouble.
)";

// "--lang en|ru", "--dir DIR", "--json".
std::string optionWithValue(const CommandOption& option) {
  std::string text(option.name);
  if (option.name == "--lang") return text + " " + languageCodes("|");  // the codes, not LANG
  if (option.valueOptional) return text + "[=" + std::string(option.valueName) + "]";
  if (!option.valueName.empty()) text += " " + std::string(option.valueName);
  return text;
}

// "  name synopsis" and the text beside it, indent characters in; a left
// part too long for that puts the text on the lines below.
std::string besideOrBelow(std::string left, std::string_view text, std::size_t indent) {
  // At least one blank has to stay between the two parts: with indent 18, a left part of 17
  // characters still shares its line, one of 18 does not.
  if (left.size() + 1 > indent) return left + "\n" + wrapped(text, indent, indent);
  // The test above leaves left shorter than indent, so resize only pads it. wrapped() starts with
  // indent blanks of its own, which substr cuts off because left fills their place.
  left.resize(indent, ' ');
  return left + wrapped(text, indent, indent).substr(indent);
}

std::string formLine(const Command& command, const CommandForm& form) {
  std::string left = "  " + std::string(command.name);
  if (!form.synopsis.empty()) left += " " + std::string(form.synopsis);
  return besideOrBelow(left, form.summary, kCommandSummaryIndent);
}

// An option's line of the help: for --lang with the language taken without
// it, the first of the file.
std::string optionHelp(const CommandOption& option) {
  std::string help(option.help);
  if (option.name == "--lang") help += " (default: " + std::string(languages().front().code) + ")";
  return help;
}

// "  --dir DIR       the folder ...", wrapped under the text.
std::string optionLine(const CommandOption& option) {
  return besideOrBelow("  " + optionWithValue(option), optionHelp(option), kOptionHelpIndent);
}

std::string globalUsage() {
  std::string usage;
  for (const CommandOption& option : commandOptions()) {
    if (option.global && !option.valueName.empty()) usage += "[" + optionWithValue(option) + "] ";
  }
  return usage + "[--json]";
}

// "set, money and apply can write ...", from the commands that write.
std::string writersParagraph() {
  std::vector<std::string_view> names;
  for (const Command& command : commands()) {
    if (command.writes) names.push_back(command.name);
  }
  return wrapped(inWords(names) +
                     " can write the save, each run in one write (apply its whole "
                     "document). As the editor does, each copies the save to SAVE.bak first "
                     "(--no-backup: not), and restore puts SAVE.bak back; --dry-run writes "
                     "nothing.",
                 0, 0);
}

// Text of paragraphs parted by an empty line, each wrapped anew: the table
// may break its lines anywhere.
std::string paragraphs(std::string_view text) {
  std::string out;
  // The last paragraph has no empty line after it: find gives npos, min turns that into the size,
  // and end + 2 then passes the size and ends the loop. "a\nb\n\nc" is cut into 0 to 3 and 5 to 6.
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t end = std::min(text.find("\n\n", from), text.size());
    std::string paragraph(text.substr(from, end - from));
    std::replace(paragraph.begin(), paragraph.end(), '\n', ' ');
    if (!out.empty()) out += "\n";
    out += wrapped(paragraph, 0, 0);
    from = end + 2;
  }
  return out;
}

// A settable field whose role is not kEditable is listed among the names but not among the keys.
std::string fieldsParagraph() {
  std::string names;
  std::string keys;
  for (const HeroField& field : heroFields()) {
    if (field.settable()) names += (names.empty() ? "" : " ") + std::string(field.name);
    if (field.role == FieldRole::kEditable) {
      keys += (keys.empty() ? "" : " ") + std::string(1, field.key);
    }
  }
  return wrapped(
      "SLOT is 1 to 8 or the slot's file name (save0.sav); HERO is 1 to 13 or a hero's "
      "name. FIELD is one of " +
          names + ", or the editor's key for it (" + keys + ").",
      0, 0);
}

}  // namespace

// The first name is tested for before the last, so that a lone one gets no " and ": one gives "a",
// two "a and b", three "a, b and c". No names give an empty text.
std::string inWords(const std::vector<std::string_view>& names) {
  std::string text;
  for (std::size_t k = 0; k < names.size(); ++k) {
    text.append(k == 0 ? "" : k + 1 == names.size() ? " and " : ", ").append(names[k]);
  }
  return text;
}

// Both indents have to be smaller than width: the differences are unsigned and would wrap round to
// huge line lengths. The result ends with a line end whatever the text, which the callers count on
// when they join pieces.
std::string wrapped(std::string_view text, std::size_t firstIndent, std::size_t indent,
                    std::size_t width) {
  const std::vector<std::string> lines = wrapWords(text, width - firstIndent, width - indent);
  std::string out(firstIndent, ' ');
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (k > 0) out += "\n" + std::string(indent, ' ');
    out += lines[k];
  }
  return out + "\n";
}

std::string programHelp() {
  std::string text = "usage: " + std::string(kProgram) + " " + globalUsage() + " COMMAND ...\n\n";
  text += kAbout;
  text += "\n";
  for (const Command& command : commands()) {
    for (const CommandForm& form : command.forms) text += formLine(command, form);
  }
  text += "\n" + fieldsParagraph() + "\n" + writersParagraph() + "\n";
  for (const CommandOption& option : commandOptions()) {
    if (!option.hidden) text += optionLine(option);
  }
  return text + "\n" + std::string(kExitStatus);
}

std::string commandHelp(const Command& command) {
  std::string usage =
      "usage: " + std::string(kProgram) + " " + globalUsage() + " " + std::string(command.name);
  if (!command.forms.front().synopsis.empty()) {
    usage += " " + std::string(command.forms.front().synopsis);
  }
  std::vector<const CommandOption*> options;
  for (const std::string_view name : command.options) {
    // The pointer is used untested, so each name a command lists has to be in the option table.
    // Hidden options drop out here, before the usage and the option lines are made from the same
    // list.
    if (const CommandOption* option = findOption(name); !option->hidden) options.push_back(option);
  }
  for (const CommandOption* option : options) usage += " [" + optionWithValue(*option) + "]";
  // The 7 is the length of "usage: ", so further lines of the usage start under the program's
  // name.
  std::string text = wrapped(usage, 0, 7) + "\n" + paragraphs(command.help);
  if (!options.empty()) {
    text += "\n";
    for (const CommandOption* option : options) text += optionLine(*option);
  }
  return text;
}

}  // namespace dm
