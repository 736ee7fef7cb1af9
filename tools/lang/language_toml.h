// The readable TOML source of language.dat: both text tables, every field by
// its name. Texts are UTF-8 there and code page 866 in the file; identifiers
// and markers are raw bytes.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/language_file.h"

namespace dm {

// The TOML text of both tables, comments included, as `dump` prints it.
// Every byte of every text is kept; bytes behind a text's length are not.
std::string languageToToml(const LanguageFile& file);

struct TomlReading {
  LanguageFile tables;
  // One line per field that cannot be built (missing, unknown, wrong type,
  // out of range, over capacity, a character code page 866 lacks), each
  // naming the field; empty when the source builds.
  std::vector<std::string> errors;
  // The line of the source each element stands on, by the name the checks
  // give it ("en.lcap[5]", "en.hn").
  std::map<std::string, int> lines;
};

// Reads the TOML source; sourceName prefixes the error lines.
TomlReading languageFromToml(std::string_view text, std::string_view sourceName);

}  // namespace dm
