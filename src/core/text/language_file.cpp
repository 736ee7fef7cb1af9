/*
 * Finds the language file and converts between its bytes and a LanguageFile. Loading reads a fixed
 * number of bytes, then decoding goes through languages() and gives each language's slice to the
 * text table decoder; encoding goes through the same list in reverse direction. Offset and member
 * both come from the Language entry, so the order of the list need not match the file.
 */
#include "core/text/language_file.h"

#include <algorithm>

#include "core/files/file_error.h"
#include "core/text/languages.h"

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

std::span<const std::uint8_t, kTextTableSize> tableBytes(
    std::span<const std::uint8_t, kLanguageFileSize> bytes, const Language& language) {
  // The pointer form checks no bounds, so fileOffset must leave a whole table behind it: 3893 +
  // 3893 is exactly the file size.
  return std::span<const std::uint8_t, kTextTableSize>(bytes.data() + language.fileOffset,
                                                       kTextTableSize);
}

LanguageFile decodeLanguageFile(std::span<const std::uint8_t, kLanguageFileSize> bytes) {
  LanguageFile file;
  for (const Language& language : languages()) {
    tableOf(file, language) = decodeTextTable(tableBytes(bytes, language));
  }
  return file;
}

std::vector<std::uint8_t> encodeLanguageFile(const LanguageFile& file) {
  std::vector<std::uint8_t> bytes(kLanguageFileSize);
  for (const Language& language : languages()) {
    const auto encoded = encodeTextTable(tableOf(file, language));
    std::copy(encoded.begin(), encoded.end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(language.fileOffset));
  }
  return bytes;
}

LanguageFile loadLanguageFile(FileSystem& files, const std::string& path) {
  // A directory, a pipe or a broken link is reported as what it is.
  auto file = files.open(path, Access::kReadOnly);
  std::vector<std::uint8_t> bytes(kLanguageFileSize);
  // Checked before decoding, which takes a span of the full size; a short read would otherwise
  // leave zeros that pass as table data. A longer file is accepted.
  if (file->readAt(0, bytes) < kLanguageFileSize) {
    throw FileError(path, "read",
                    "the file is shorter than " + std::to_string(kLanguageFileSize) + " bytes");
  }
  file->close();
  return decodeLanguageFile(std::span<const std::uint8_t, kLanguageFileSize>(bytes));
}

}  // namespace dm
