/*
 * Holds the single list of languages, in screen order, and derives the file order, the lookup by
 * code and the joined codes from it.
 */
#include "core/text/languages.h"

#include <algorithm>
#include <string>

namespace dm {

const std::array<Language, 2>& languages() {
  // Static, because the functions below hand out pointers to its entries, which must stay valid
  // after they return. English comes first here although its table lies second, at offset 3893.
  static const std::array<Language, 2> all = {{
      {"en", "English", '1', "English version", kTextTableSize, &LanguageFile::english},
      {"ru", "Russian", '2', "\x90\xE3\xE1\xE1\xAA\xA0\xEF \xA2\xA5\xE0\xE1\xA8\xEF", 0,
       &LanguageFile::russian},
  }};
  return all;
}

std::vector<const Language*> languagesInFileOrder() {
  std::vector<const Language*> order;
  for (const Language& language : languages()) order.push_back(&language);
  std::sort(order.begin(), order.end(),
            [](const Language* a, const Language* b) { return a->fileOffset < b->fileOffset; });
  return order;
}

const Language* languageOfCode(std::string_view code) {
  for (const Language& language : languages()) {
    if (language.code == code) return &language;
  }
  return nullptr;
}

std::string languageCodes(std::string_view separator) {
  std::string codes;
  for (const Language& language : languages()) {
    if (!codes.empty()) codes += separator;
    codes += language.code;
  }
  return codes;
}

}  // namespace dm
