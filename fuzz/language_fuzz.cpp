// language.dat: any record of 7786 bytes or more decodes, a shorter file is
// refused with FileError, the codec keeps every field it decoded, and the
// breach report never throws and says the same of raw and re-encoded bytes,
// less the lengths over capacity that encoding cuts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/files/file_error.h"
#include "core/rules/table_check.h"
#include "core/text/language_file.h"
#include "core/text/text_table.h"
#include "fuzz_support.h"

namespace dm::fuzz {
namespace {

void checkShortFileIsRefused(std::span<const std::uint8_t> input) {
  const std::string path = scratchDir().file("language.dat");
  writeFile(path, Bytes(input.begin(), input.end()));
  bool refused = false;
  try {
    loadLanguageFile(systemFileSystem(), path);
  } catch (const FileError&) {
    refused = true;
  }
  DM_FUZZ_CHECK(refused);
}

// The length bytes of a table above their field's capacity.
std::size_t overCapacity(std::span<const std::uint8_t, kTextTableSize> bytes) {
  const TextTable layoutOnly;
  std::size_t count = 0;
  for (const auto& field : textTableLayout(layoutOnly)) {
    if (field.capacity == 0) continue;
    for (std::size_t k = 0; k < field.count(); ++k) {
      if (bytes[field.offset + k * field.elementSize()] > field.capacity) ++count;
    }
  }
  return count;
}

// The raw report names every length over capacity, and besides them what
// the report on the decoded table says.
void checkBreaches(std::span<const std::uint8_t, kTextTableSize> raw,
                   std::span<const std::uint8_t, kTextTableSize> encoded, const TextTable& table) {
  const auto rawBreaches = rawTableBreaches(raw, "t");
  const auto decodedBreaches = tableBreaches(table, "t");
  DM_FUZZ_CHECK(rawBreaches.size() == decodedBreaches.size() + overCapacity(raw));
  for (const std::string& line : decodedBreaches) {
    DM_FUZZ_CHECK(std::find(rawBreaches.begin(), rawBreaches.end(), line) != rawBreaches.end());
  }
  DM_FUZZ_CHECK(overCapacity(encoded) == 0);
}

void checkRecord(std::span<const std::uint8_t> input) {
  // Bytes after the first record play no part: decoding takes a record.
  const LanguageFile tables = decodeLanguageFile(input.first<kLanguageFileSize>());
  const std::vector<std::uint8_t> encoded = encodeLanguageFile(tables);
  DM_FUZZ_CHECK(encoded.size() == kLanguageFileSize);
  const std::span<const std::uint8_t> bytes(encoded);
  DM_FUZZ_CHECK(decodeLanguageFile(bytes.first<kLanguageFileSize>()) == tables);

  checkBreaches(input.first<kTextTableSize>(), bytes.first<kTextTableSize>(), tables.russian);
  checkBreaches(input.subspan<kTextTableSize, kTextTableSize>(),
                bytes.subspan<kTextTableSize, kTextTableSize>(), tables.english);
}

}  // namespace
}  // namespace dm::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  if (size < dm::kLanguageFileSize) {
    dm::fuzz::checkShortFileIsRefused(input);
  } else {
    dm::fuzz::checkRecord(input);
  }
  return 0;
}
