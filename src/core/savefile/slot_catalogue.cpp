#include "core/savefile/slot_catalogue.h"

#include <vector>

#include "core/files/file_error.h"
#include "core/files/file_paths.h"

namespace dm {

std::string titleCharacter(std::uint8_t b) {
  if (b <= 0x9F) return std::string(1, static_cast<char>(b));
  if (b == 0xA8) return "\xF0";  // Ё
  if (b == 0xB8) return "\xF1";  // ё
  if (b >= 0xC0 && b <= 0xEF) return std::string(1, static_cast<char>(b - 64));
  if (b >= 0xF0) return std::string(1, static_cast<char>(b - 16));
  return {};
}

SlotProbe readSlot(FileSystem& files, const TextTable& table, int slot, const std::string& folder) {
  const auto absent = [] { return SlotProbe{false, "empty slot", std::nullopt}; };
  const std::string& name = table.slotFiles[static_cast<std::size_t>(slot - 1)];
  if (!isPlainFileName(name)) return absent();
  const std::string path = joinPath(folder, name);
  // Checked before opening: a device node in a slot's place is never opened.
  if (!files.isRegularFile(path)) return absent();
  std::unique_ptr<OpenFile> file;
  try {
    file = files.open(path, Access::kReadOnly);
  } catch (const FileError& error) {
    // A file we may not read is no save we can edit.
    SlotProbe unopened = absent();
    unopened.unopened = error;
    return unopened;
  }
  std::uint8_t count = 0;
  file->readAt(kTitleCountAt, std::span(&count, 1));
  // A file that ends inside the title gives only the bytes it has.
  std::vector<std::uint8_t> bytes(count > 1 ? count - 1u : 0u);
  bytes.resize(file->readAt(kTitleAt, bytes));
  std::string title;
  for (std::uint8_t b : bytes) title += titleCharacter(b);
  file->close();
  return {true, title, std::nullopt};
}

std::string probeSlot(FileSystem& files, const TextTable& table, int slot, SlotCatalogue& catalogue,
                      const std::string& folder) {
  SlotPresence& presence = catalogue.presence[static_cast<std::size_t>(slot - 1)];
  presence = SlotPresence::kAbsent;
  SlotProbe probe = readSlot(files, table, slot, folder);
  if (probe.present) presence = SlotPresence::kPresent;
  return std::move(probe.title);
}

}  // namespace dm
