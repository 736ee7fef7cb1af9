/*
 * Maps a command line to an entry of kCommands and runs its function, which returns the exit
 * status. build goes from TOML text to tables to bytes, and writes them once neither the source
 * errors nor the findings on those bytes stop it. dump and check start from a file's bytes, which
 * isLanguageFile must pass before tablesOf or findingsOf take the first kLanguageFileSize of them.
 * No state is kept between calls: results and messages go to the two streams handed in, with said
 * making the prefix. The output stream is tested last, because a failed write there turns a
 * finished command into a failed one.
 */
#include "lang/lang_tool.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

#include "core/files/file_error.h"
#include "core/files/program_output.h"
#include "core/files/whole_file.h"
#include "core/rules/table_check.h"
#include "core/text/language_file.h"
#include "core/text/languages.h"
#include "core/text/visible_text.h"
#include "core/version.h"
#include "lang/language_toml.h"

namespace dm {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Args = std::span<const std::string>;

constexpr std::string_view kProgram = "dunmarrow-lang";

// "-" stands for standard input, and for standard output after -o.
constexpr std::string_view kStandardStream = "-";

// How the messages name an input.
std::string inputName(const std::string& path) {
  return path == kStandardStream ? "standard input" : path;
}

// "dunmarrow-lang: " and, where an input is known, "FILE: ", "FILE:LINE: "
// or "FILE:LINE:COLUMN: " (standard input for "-").
std::string said(const std::string& input = {}, SourcePlace place = {}) {
  std::string prefix = std::string(kProgram) + ": ";
  if (input.empty()) return prefix;
  prefix += visibleLine(inputName(input));
  if (place.line > 0) prefix += ":" + std::to_string(place.line);
  if (place.line > 0 && place.column > 0) prefix += ":" + std::to_string(place.column);
  return prefix + ": ";
}

// Reports a failed read itself, so callers only return 1 on nullopt. Exceptions other than
// FileError pass through to the caller of runLangTool.
std::optional<Bytes> readBytes(const std::string& path, std::ostream& err) {
  try {
    return readWholeFile(path);
  } catch (const FileError& error) {
    err << said() << errorReport(error) << "\n";
    return std::nullopt;
  }
}

// Reports like readBytes; the result only decides the exit status of build.
bool writeBytes(const std::string& path, const Bytes& bytes, std::ostream& err) {
  try {
    writeWholeFile(path, bytes);
    return true;
  } catch (const FileError& error) {
    err << said() << errorReport(error) << "\n";
    return false;
  }
}

// A whole line with its line end, for the exits of build that follow a refused source or refused
// findings.
std::string notWritten(const std::string& output) {
  if (output == kStandardStream) return said() + "nothing written to standard output\n";
  return said() + visibleLine(output) + " not written\n";
}

// The tables of a file that isLanguageFile has passed.
LanguageFile tablesOf(const Bytes& bytes) {
  // The span has a fixed extent, so the vector must hold at least kLanguageFileSize bytes; those
  // behind are ignored.
  return decodeLanguageFile(
      std::span<const std::uint8_t, kLanguageFileSize>(bytes.data(), kLanguageFileSize));
}

// What checkTable finds in both tables, each line with the table's code
// before it ("en.hn: ..."). build checks the bytes it would write with it,
// check the file's: one finding is of one severity in both.
std::vector<TableFinding> findingsOf(std::span<const std::uint8_t> bytes) {
  // first has the precondition that this many bytes exist, and nothing here tests it. check meets
  // it by calling isLanguageFile before.
  const auto all = bytes.first<kLanguageFileSize>();
  std::vector<TableFinding> findings;
  for (const Language* language : languagesInFileOrder()) {
    // The findings stay grouped by table, in file order. check prints them so, while build sorts
    // them by their place in the source.
    auto found = checkTable(tableBytes(all, *language), language->code);
    std::move(found.begin(), found.end(), std::back_inserter(findings));
  }
  return findings;
}

// Warnings alone give false: build then still writes, and check still ends with 0.
bool hasErrors(const std::vector<TableFinding>& findings) {
  return std::any_of(findings.begin(), findings.end(),
                     [](const TableFinding& found) { return found.severity == Severity::kError; });
}

std::string_view labelOf(Severity severity) {
  return severity == Severity::kError ? "error: " : "warning: ";
}

// Where in the source what a finding names stands ("en.lcap[5]: ..."); none
// if nowhere.
SourcePlace placeOf(const TomlReading& reading, const std::string& finding) {
  // "en.lcap[5]: ..." is looked up as "en.lcap[5]". A finding on "en.spts" as a whole misses at
  // first and then takes the place of "en.spts[1]", because the reader records array elements
  // under their numbered names only. Without a colon the whole text is the name.
  const std::string named = finding.substr(0, finding.find(':'));
  // A field of several elements may be named without its element.
  for (const std::string& name : {named, named + "[1]"}) {
    const auto found = reading.places.find(name);
    if (found != reading.places.end()) return found->second;
  }
  return {};
}

// "-o language.dat" before or after the source.
bool hasOutput(Args args) { return args[0] == "-o" || args[1] == "-o"; }

int build(Args args, std::ostream&, std::ostream& err) {
  // runCommand has made sure of three operands with "-o" first or second. "-o out.dat in.toml" and
  // "in.toml -o out.dat" both give source in.toml and output out.dat.
  const std::string& source = args[0] == "-o" ? args[2] : args[0];
  const std::string& output = args[0] == "-o" ? args[1] : args[2];
  // Comes before the read, so a refused run takes nothing from standard input.
  if (output == kStandardStream && ::isatty(STDOUT_FILENO) == 1) {
    err << said() << "error: language.dat is not written to a terminal; redirect standard "
        << "output, or name a file with -o\n";
    return 1;
  }
  const auto bytes = readBytes(source, err);
  if (!bytes) return 1;
  const TomlReading reading = languageFromToml(std::string(bytes->begin(), bytes->end()));
  // With errors the tables are incomplete, since a field that failed was not assigned; they must
  // not be encoded.
  if (!reading.errors.empty()) {
    for (const SourceError& error : reading.errors) {
      err << said(source, error.place) << "error: " << visibleLine(error.text) << "\n";
    }
    err << notWritten(output);
    return 1;
  }
  const Bytes built = encodeLanguageFile(reading.tables);
  auto findings = findingsOf(built);
  // In the order of the source, as its errors.
  std::stable_sort(findings.begin(), findings.end(), [&](const auto& a, const auto& b) {
    // Stable, so findings at the same place keep the order in which checkTable gave them.
    return placeOf(reading, a.text) < placeOf(reading, b.text);
  });
  for (const TableFinding& found : findings) {
    err << said(source, placeOf(reading, found.text)) << labelOf(found.severity)
        << visibleLine(found.text) << "\n";
  }
  // The warnings have been printed by now and do not stop the write.
  if (hasErrors(findings)) {
    err << notWritten(output);
    return 1;
  }
  return writeBytes(output, built, err) ? 0 : 1;
}

// A language.dat holds length bytes and numbers, so control bytes: an hn of
// 0 to 13 alone has a 0 byte. Its first 7786 bytes with none but tabs and
// line ends are text, a TOML source most likely.
bool isText(std::span<const std::uint8_t> bytes) {
  // The minimum keeps first within a short input. Empty input is not text, so isLanguageFile
  // reports it as too short. Bytes from 0x80 up count as text, which lets UTF-8 letters through.
  const auto head = bytes.first(std::min(bytes.size(), kLanguageFileSize));
  return !head.empty() && std::none_of(head.begin(), head.end(), [](std::uint8_t byte) {
    return (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7F;
  });
}

// Refuses, saying why, what cannot be a language.dat: text, or a file too
// short. A longer one is one; the editor reads its first 7786 bytes.
bool isLanguageFile(const std::string& path, const Bytes& bytes, std::ostream& report) {
  // Asked before the size, as a short TOML source would otherwise be told only that it is too
  // short.
  if (isText(bytes)) {
    report << said(path) << "error: text, not a language.dat (build makes one of a TOML source)\n";
    return false;
  }
  if (bytes.size() < kLanguageFileSize) {
    report << said(path) << "error: " << bytes.size() << " bytes, shorter than the "
           << kLanguageFileSize << " of a language.dat\n";
    return false;
  }
  return true;
}

int dump(Args args, std::ostream& out, std::ostream& err) {
  const std::string& path = args[0];
  const auto bytes = readBytes(path, err);
  if (!bytes || !isLanguageFile(path, *bytes, err)) return 1;
  // The note goes to err because out carries the TOML itself, which may be redirected into a file.
  if (bytes->size() > kLanguageFileSize) {
    err << said(path) << "note: the bytes after the first " << kLanguageFileSize
        << " are not part of the tables\n";
  }
  out << languageToToml(tablesOf(*bytes));
  return 0;
}

int check(Args args, std::ostream& out, std::ostream& err) {
  const std::string& path = args[0];
  const auto bytes = readBytes(path, err);
  // A refusal is a result of check and goes to out, whereas dump sends it to err. Only a failed
  // read is reported on err here.
  if (!bytes || !isLanguageFile(path, *bytes, out)) return 1;
  const auto findings = findingsOf(*bytes);
  for (const TableFinding& found : findings) {
    out << said(path) << labelOf(found.severity) << visibleLine(found.text) << "\n";
  }
  // A file with nothing but warnings has them listed and still gets the OK line.
  if (hasErrors(findings)) return 1;
  out << said(path) << "OK, both tables are consistent";
  if (bytes->size() > kLanguageFileSize) {
    out << " (the editor reads only the first " << kLanguageFileSize << " bytes)";
  }
  out << "\n";
  return 0;
}

struct LangCommand {
  std::string_view name;
  std::string_view synopsis;
  // Counted after the command name, with "-o" as one of them: build has 3.
  std::size_t operands;
  int (*run)(Args, std::ostream&, std::ostream&);
  // What the operands must be besides their number; nullptr for nothing.
  bool (*takes)(Args);
  std::string_view help;
};

// Dispatch, usage text, command help and --list-commands all read this table. The functions index
// args without a test of their own, so the operand count here must cover the highest index they
// use.
constexpr LangCommand kCommands[] = {
    {"build", "SOURCE.toml -o language.dat", 3, build, hasOutput,
     "Builds language.dat from its TOML source, which must be UTF-8. An error\n"
     "stops the build and nothing is written: TOML that cannot be read, a field\n"
     "missing, unknown, of the wrong type, over its capacity, a character that\n"
     "code page 866 lacks, and what would make the table unfit for the saves\n"
     "(level thresholds out of order, slot file names other than save0.sav to\n"
     "save7.sav). A warning does not: hn outside 0 to 13, a text that runs out\n"
     "of its room on the screen. Each is told at its line and column.\n"
     "A SOURCE.toml of \"-\" is read from standard input; \"-o -\" writes standard\n"
     "output, unless that is a terminal.\n"},
    {"dump", "language.dat", 1, dump, nullptr,
     "Prints the TOML source of a language.dat, every text and byte of it. Text,\n"
     "and a file too short for both tables, are refused; \"-\" reads standard input.\n"},
    {"check", "language.dat", 1, check, nullptr,
     "Lists what build would find in a language.dat, with the same severity: the\n"
     "errors (exit 1), lengths over capacity among them, and the warnings. Text,\n"
     "and a file too short for both tables, are refused; \"-\" reads standard input.\n"},
};

std::string usageText() {
  std::string text = "usage:";
  for (const LangCommand& command : kCommands) {
    // The text still equals "usage:" only for the first command; later ones go on new lines,
    // indented by seven spaces to stand under it.
    text += (text == "usage:" ? " " : "\n       ") + std::string(kProgram) + " " +
            std::string(command.name) + " " + std::string(command.synopsis);
  }
  return text + "\n       " + std::string(kProgram) + " [COMMAND] --help | --version\n";
}

// Exact match only. The pointer is into kCommands, so it stays valid; nullptr means an unknown
// name.
const LangCommand* commandNamed(std::string_view name) {
  for (const LangCommand& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

int runCommand(Args args, std::ostream& out, std::ostream& err) {
  const bool help = std::find(args.begin(), args.end(), "--help") != args.end() ||
                    std::find(args.begin(), args.end(), "-h") != args.end();
  const LangCommand* command = args.empty() ? nullptr : commandNamed(args[0]);
  if (args.size() == 1 && args[0] == "--version") {
    out << kProgram << " " << kProgramVersion << "\n";
    return 0;
  }
  if (args.size() == 1 && args[0] == "--list-commands") {
    for (const LangCommand& each : kCommands) out << each.name << "\n";
    return 0;
  }
  // Must come before the dispatch: "check --help" has the right number of operands, and --help
  // would be opened as a file. Help is given for the option alone or right behind a known command.
  if (help && (args.size() == 1 || (command != nullptr && args.size() == 2))) {
    if (command == nullptr) {
      out << usageText();
    } else {
      out << "usage: " << kProgram << " " << command->name << " " << command->synopsis << "\n\n"
          << command->help;
    }
    return 0;
  }
  // One more than the operands, for the command name. takes is called after the count has passed,
  // since hasOutput reads args[1].
  if (command != nullptr && args.size() == command->operands + 1 &&
      (command->takes == nullptr || command->takes(args.subspan(1)))) {
    return command->run(args.subspan(1), out, err);
  }
  // An empty command line gets the usage text without a message before it.
  if (command == nullptr && !args.empty()) {
    err << said() << "unknown command " << visibleLine(args[0]) << "\n";
  } else if (command != nullptr) {
    err << said() << command->name << " takes " << command->synopsis << "\n";
  }
  err << usageText();
  return 2;
}

}  // namespace

// A write error on out replaces whatever status the command gave, a usage error's 2 included.
int runLangTool(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  int status = runCommand(args, out, err);
  // A dump that could not be written is no dump.
  if (const std::string why = writeFailure(out); !why.empty()) {
    err << said() << "write error: " << why << '\n';
    status = 1;
  }
  return status;
}

}  // namespace dm
