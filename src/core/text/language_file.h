// language.dat: the Russian text table followed by the English one, read
// once at start-up.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/files/data_lookup.h"
#include "core/files/file_system.h"
#include "core/text/text_table.h"

namespace dm {

constexpr std::size_t kLanguageFileSize = 2 * kTextTableSize;

struct LanguageFile {
  TextTable russian;
  TextTable english;
  bool operator==(const LanguageFile&) const = default;
};

struct Language;

LanguageFile decodeLanguageFile(std::span<const std::uint8_t, kLanguageFileSize> bytes);
// The bytes of one language's table within the file's.
std::span<const std::uint8_t, kTextTableSize> tableBytes(
    std::span<const std::uint8_t, kLanguageFileSize> bytes, const Language& language);
std::vector<std::uint8_t> encodeLanguageFile(const LanguageFile& file);

// Where language.dat is looked for, in order: the places of the data lookup,
// with the file in a folder dunmarrow-ce below each data folder.
std::vector<std::string> languageFilePlaces(const DataPlaces& places);
// The first of them that is there; FileError listing them all when none is.
std::string findLanguageFile(FileSystem& files, const DataPlaces& places);

// Opens the file read-only (nothing ever writes it) and reads its first 7786
// bytes; the rest plays no part. Missing, unreadable or short: FileError.
LanguageFile loadLanguageFile(FileSystem& files, const std::string& path);

}  // namespace dm
