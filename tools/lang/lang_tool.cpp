#include "lang/lang_tool.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "core/files/file_error.h"
#include "core/files/program_output.h"
#include "core/files/whole_file.h"
#include "core/rules/table_check.h"
#include "core/text/language_file.h"
#include "core/text/languages.h"
#include "lang/language_toml.h"

namespace dm {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::optional<Bytes> readBytes(const std::string& path, std::ostream& err) {
  try {
    return readWholeFile(path);
  } catch (const FileError& error) {
    err << "dunmarrow-lang: " << error.what() << "\n";
    return std::nullopt;
  }
}

bool writeBytes(const std::string& path, const Bytes& bytes, std::ostream& err) {
  try {
    writeWholeFile(path, bytes);
    return true;
  } catch (const FileError& error) {
    err << "dunmarrow-lang: " << error.what() << "\n";
    return false;
  }
}

// The tables of a file that longEnough has passed.
LanguageFile tablesOf(const Bytes& bytes) {
  return decodeLanguageFile(
      std::span<const std::uint8_t, kLanguageFileSize>(bytes.data(), kLanguageFileSize));
}

int usage(std::ostream& err) {
  err << kLangUsage << "\n";
  return 2;
}

int build(const std::string& source, const std::string& output, std::ostream& err) {
  const auto bytes = readBytes(source, err);
  if (!bytes) return 1;
  const std::string text(bytes->begin(), bytes->end());
  const TomlReading reading = languageFromToml(text, source);
  if (!reading.errors.empty()) {
    for (const std::string& error : reading.errors) err << error << "\n";
    err << "dunmarrow-lang: " << output << " not written\n";
    return 1;
  }
  // The editor runs with an inconsistent table too, so these do not stop
  // the build; check reports them as well.
  for (const Language* language : languagesInFileOrder()) {
    for (const std::string& breach :
         tableBreaches(tableOf(reading.tables, *language), language->code)) {
      err << "warning: " << breach << "\n";
    }
  }
  return writeBytes(output, encodeLanguageFile(reading.tables), err) ? 0 : 1;
}

bool longEnough(const std::string& path, const Bytes& bytes, std::ostream& report) {
  if (bytes.size() >= kLanguageFileSize) return true;
  report << path << ": " << bytes.size() << " bytes, shorter than the " << kLanguageFileSize
         << " of a language file\n";
  return false;
}

int dump(const std::string& path, std::ostream& out, std::ostream& err) {
  const auto bytes = readBytes(path, err);
  if (!bytes) return 1;
  if (!longEnough(path, *bytes, err)) return 1;
  if (bytes->size() > kLanguageFileSize) {
    err << "note: " << path << ": the bytes after the first " << kLanguageFileSize
        << " are not part of the tables\n";
  }
  out << languageToToml(tablesOf(*bytes));
  return 0;
}

int check(const std::string& path, std::ostream& out, std::ostream& err) {
  const auto bytes = readBytes(path, err);
  if (!bytes) return 1;
  if (!longEnough(path, *bytes, out)) return 1;
  const std::span<const std::uint8_t, kLanguageFileSize> all(bytes->data(), kLanguageFileSize);
  std::vector<std::string> breaches;
  for (const Language* language : languagesInFileOrder()) {
    const auto found = rawTableBreaches(tableBytes(all, *language), language->code);
    breaches.insert(breaches.end(), found.begin(), found.end());
  }
  for (const std::string& breach : breaches) out << breach << "\n";
  if (!breaches.empty()) return 1;
  out << path << ": OK, both tables are consistent";
  if (bytes->size() > kLanguageFileSize) {
    out << " (the editor reads only the first " << kLanguageFileSize << " bytes)";
  }
  out << "\n";
  return 0;
}

int runCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
    out << kLangUsage << "\n";
    return 0;
  }
  if (args.size() == 2 && args[0] == "dump") return dump(args[1], out, err);
  if (args.size() == 2 && args[0] == "check") return check(args[1], out, err);
  if (args.size() == 4 && args[0] == "build") {
    if (args[2] == "-o") return build(args[1], args[3], err);
    if (args[1] == "-o") return build(args[3], args[2], err);
  }
  return usage(err);
}

}  // namespace

int runLangTool(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  int status = runCommand(args, out, err);
  // A dump that could not be written is no dump.
  if (const std::string why = writeFailure(out); !why.empty()) {
    err << "dunmarrow-lang: write error: " << why << '\n';
    status = 1;
  }
  return status;
}

}  // namespace dm
