#include "core/text/language_file.h"

#include "core/files/file_error.h"

namespace dm {
namespace {

constexpr const char* kLanguageFileName = "language.dat";
constexpr const char* kDataSubfolder = "dunmarrow-ce";

}  // namespace

std::vector<std::string> languageFilePlaces(const DataPlaces& places) {
  return dataCandidates(places, kLanguageFileName, kDataSubfolder);
}

std::string findLanguageFile(FileSystem& files, const DataPlaces& places) {
  return findDataFile(files, places, kLanguageFileName, kDataSubfolder);
}

LanguageFile decodeLanguageFile(std::span<const std::uint8_t, kLanguageFileSize> bytes) {
  return LanguageFile{decodeTextTable(bytes.first<kTextTableSize>()),
                      decodeTextTable(bytes.last<kTextTableSize>())};
}

std::vector<std::uint8_t> encodeLanguageFile(const LanguageFile& file) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(kLanguageFileSize);
  for (const TextTable* table : {&file.russian, &file.english}) {
    const auto encoded = encodeTextTable(*table);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  }
  return bytes;
}

LanguageFile loadLanguageFile(FileSystem& files, const std::string& path) {
  // A directory, a pipe or a broken link is reported as what it is.
  auto file = files.open(path, Access::kReadOnly);
  std::vector<std::uint8_t> bytes(kLanguageFileSize);
  if (file->readAt(0, bytes) < kLanguageFileSize) {
    throw FileError(path, "read",
                    "the file is shorter than " + std::to_string(kLanguageFileSize) + " bytes");
  }
  file->close();
  return decodeLanguageFile(std::span<const std::uint8_t, kLanguageFileSize>(bytes));
}

}  // namespace dm
