// The TOML source of dunmarrow-lang: the dump of any language.dat builds
// back into the same file, every byte that the tables keep included (the
// bytes behind the texts are 0 either way). Apart from the codec's target
// because the TOML round trip costs ten times as much per input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "core/text/language_file.h"
#include "fuzz_support.h"
#include "lang/language_toml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A short input stands for a record that ends in zeros.
  std::vector<std::uint8_t> record(data, data + size);
  if (record.size() < dm::kLanguageFileSize) record.resize(dm::kLanguageFileSize, 0);
  const dm::LanguageFile tables =
      dm::decodeLanguageFile(std::span<const std::uint8_t>(record).first<dm::kLanguageFileSize>());
  const dm::TomlReading rebuilt = dm::languageFromToml(dm::languageToToml(tables));
  for (const dm::SourceError& error : rebuilt.errors) {
    std::fprintf(stderr, "%d:%d: %s\n", error.place.line, error.place.column, error.text.c_str());
  }
  DM_FUZZ_CHECK(rebuilt.errors.empty());
  DM_FUZZ_CHECK(encodeLanguageFile(rebuilt.tables) == encodeLanguageFile(tables));
  return 0;
}
