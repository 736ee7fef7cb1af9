// The two languages of the editor, in the order the language screen lists
// them: their codes and names, the key that picks each, and where each one's
// table lies in language.dat (the file keeps the Russian table first).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/language_file.h"

namespace dm {

struct Language {
  std::string_view code;        // "en", as --lang and the TOML source name it
  std::string_view name;        // "English", as the editor's help names it
  std::uint8_t screenKey;       // the key that picks it on the language screen
  std::string_view screenName;  // how the language screen names it (code page 866)
  std::size_t fileOffset;       // where its table begins in language.dat
  TextTable LanguageFile::*table;
};

const std::array<Language, 2>& languages();
// The languages in the order their tables lie in language.dat.
std::vector<const Language*> languagesInFileOrder();
// nullptr for a code that is no language's.
const Language* languageOfCode(std::string_view code);
// "en|ru"
std::string languageCodes(std::string_view separator);

inline const TextTable& tableOf(const LanguageFile& file, const Language& language) {
  return file.*language.table;
}
inline TextTable& tableOf(LanguageFile& file, const Language& language) {
  return file.*language.table;
}

}  // namespace dm
