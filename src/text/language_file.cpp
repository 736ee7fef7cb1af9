/*
 * Loads language.dat in one read and hands the bytes to the decoder, turning a missing or short
 * file into a FileError.
 */
#include "text/language_file.h"

#include <cerrno>
#include <vector>

#include "files/file_error.h"

#ifndef DM_DATA_DIR
// Must be a string literal, as it is joined to its neighbours in the message below.
#define DM_DATA_DIR "/usr/local/share/dunmarrow-ce"
#endif

namespace dm {

Langdat loadLanguageFile(FileSystem& files, const std::string& path) {
  if (!files.isRegularFile(path)) {
    throw FileError(path, "open",
                    "there is no such file here; a default copy is installed as " DM_DATA_DIR
                    "/language.dat");
  }
  auto file = files.open(path, Access::kReadOnly);
  std::vector<std::uint8_t> bytes(kLanguageFileSize);
  // Guarantees the two full tables decodeLanguageFile relies on; a longer file passes.
  if (file->readAt(0, bytes) < kLanguageFileSize) {
    throw FileError(path, "read",
                    "the file is shorter than " + std::to_string(kLanguageFileSize) + " bytes");
  }
  file->close();
  return decodeLanguageFile(bytes);
}

}  // namespace dm
