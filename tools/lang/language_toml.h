// The readable TOML source of language.dat: both text tables, every field by
// its name. Texts are UTF-8 there and code page 866 in the file; identifiers
// and markers are raw bytes.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/language_file.h"
#include "lang/toml_syntax.h"

namespace dm {

// The TOML text of both tables, comments included, as `dump` prints it.
// Every byte of every text is kept; bytes behind a text's length are not.
std::string languageToToml(const LanguageFile& file);

struct TomlReading {
  LanguageFile tables;
  // What keeps the source from building, in the order of the source: TOML
  // that cannot be read, or a field missing, unknown, of the wrong type, out
  // of range, over capacity, with a character code page 866 lacks, each
  // naming the field ("en.hn: not an integer"); empty when the source builds.
  std::vector<SourceError> errors;
  // Where each element stands in the source, by the name the checks give it
  // ("en.lcap[5]", "en.hn").
  std::map<std::string, SourcePlace> places;
};

// Reads the TOML source.
TomlReading languageFromToml(std::string_view text);

}  // namespace dm
