#include "savefile/slot_catalogue.h"

#include <vector>

#include "files/file_error.h"

namespace dm {
namespace {

constexpr std::int64_t kCountAt = 24;
constexpr std::int64_t kTitleAt = 28;

}  // namespace

std::string titleCharacter(std::uint8_t b) {
  if (b <= 0x9F) return std::string(1, static_cast<char>(b));
  if (b == 0xA8) return "\xF0";  // Ё
  if (b == 0xB8) return "\xF1";  // ё
  if (b >= 0xC0 && b <= 0xEF) return std::string(1, static_cast<char>(b - 64));
  if (b >= 0xF0) return std::string(1, static_cast<char>(b - 16));
  return {};
}

bool isPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

std::string testsave(FileSystem& files, const Ls& lang, int spi, SlotCatalogue& catalogue) {
  catalogue.savf[spi] = -1;
  const std::string& name = lang.saves[spi - 1];
  if (!isPlainFileName(name) || !files.isRegularFile(name)) return "empty slot";
  std::unique_ptr<OpenFile> file;
  try {
    file = files.open(name, Access::kReadOnly);
  } catch (const FileError&) {
    return "empty slot";  // a file we may not read is no save we can edit
  }
  std::uint8_t count = 0;
  file->readAt(kCountAt, std::span(&count, 1));
  // A file that ends inside the title gives only the bytes it has.
  std::vector<std::uint8_t> bytes(count > 1 ? count - 1u : 0u);
  bytes.resize(file->readAt(kTitleAt, bytes));
  std::string saven;
  for (std::uint8_t b : bytes) saven += titleCharacter(b);
  catalogue.savf[spi] = 1;
  file->close();
  return saven;
}

}  // namespace dm
