#include "lang/lang_tool.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "lang/language_toml.h"
#include "text/language.h"

namespace dm {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::optional<Bytes> readBytes(const std::string& path, std::ostream& err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err << "dunmarrow-lang: cannot open " << path << ": " << std::strerror(errno) << "\n";
    return std::nullopt;
  }
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    err << "dunmarrow-lang: cannot read " << path << "\n";
    return std::nullopt;
  }
  return bytes;
}

bool writeBytes(const std::string& path, const Bytes& bytes, std::ostream& err) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    err << "dunmarrow-lang: cannot write " << path << ": " << std::strerror(errno) << "\n";
    return false;
  }
  return true;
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
  for (const auto& [table, prefix] :
       {std::pair{&reading.langdat.ru, "ru"}, std::pair{&reading.langdat.en, "en"}}) {
    for (const std::string& breach : tableBreaches(*table, prefix)) {
      err << "warning: " << breach << "\n";
    }
  }
  return writeBytes(output, encodeLanguageFile(reading.langdat), err) ? 0 : 1;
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
  out << languageToToml(decodeLanguageFile(*bytes));
  return 0;
}

int check(const std::string& path, std::ostream& out, std::ostream& err) {
  const auto bytes = readBytes(path, err);
  if (!bytes) return 1;
  if (!longEnough(path, *bytes, out)) return 1;
  const std::span<const std::uint8_t> all(*bytes);
  auto breaches = rawTableBreaches(all.first<kTableSize>(), "ru");
  const auto english = rawTableBreaches(all.subspan<kTableSize, kTableSize>(), "en");
  breaches.insert(breaches.end(), english.begin(), english.end());
  for (const std::string& breach : breaches) out << breach << "\n";
  if (!breaches.empty()) return 1;
  out << path << ": OK, both tables are consistent";
  if (bytes->size() > kLanguageFileSize) {
    out << " (the editor reads only the first " << kLanguageFileSize << " bytes)";
  }
  out << "\n";
  return 0;
}

}  // namespace

int runLangTool(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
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

}  // namespace dm
