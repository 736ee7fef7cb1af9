// The slot probe: any file as save0.sav gives a title made of exactly the
// bytes its count byte covers, converted one by one, and marks the slot as
// present; the probe never throws and never changes the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "savefile/slot_catalogue.h"
#include "text/language.h"

namespace dm::fuzz {
namespace {

constexpr std::size_t kCountAt = 24;
constexpr std::size_t kTitleAt = 28;

// Code page 1251 to code page 866, as the game's saves need it: Russian
// letters move, bytes below 0xA0 stay, the rest of 0xA0..0xBF drops out.
std::string convertTitleByte(std::uint8_t b) {
  if (b < 0xA0) return std::string(1, static_cast<char>(b));
  if (b == 0xA8) return "\xF0";
  if (b == 0xB8) return "\xF1";
  if (b >= 0xC0 && b < 0xF0) return std::string(1, static_cast<char>(0x80 + (b - 0xC0)));
  if (b >= 0xF0) return std::string(1, static_cast<char>(0xE0 + (b - 0xF0)));
  return {};
}

// The title bytes are 28 up to 27 + n - 1, as far as the file has them.
std::string expectedTitle(const Bytes& file) {
  const std::size_t n = file.size() > kCountAt ? file[kCountAt] : 0;
  std::string title;
  for (std::size_t at = kTitleAt; at + 1 < kTitleAt + n && at < file.size(); ++at) {
    title += convertTitleByte(file[at]);
  }
  return title;
}

Ls slotTable() {
  Ls lang;
  for (int k = 0; k < 8; ++k) lang.saves[k] = "save" + std::to_string(k) + ".sav";
  return lang;
}

}  // namespace
}  // namespace dm::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dm::fuzz;
  static const dm::Ls lang = slotTable();
  ScratchFileSystem files;
  const Bytes save(data, data + size);
  writeFile(scratchDir().file("save0.sav"), save);

  dm::SlotCatalogue catalogue;
  std::string title;
  try {
    title = dm::testsave(files, lang, 1, catalogue);
  } catch (...) {
    fail("testsave threw", __FILE__, __LINE__);
  }
  DM_FUZZ_CHECK(catalogue.savf[1] == 1);
  DM_FUZZ_CHECK(title.size() <= 254);
  DM_FUZZ_CHECK(title == expectedTitle(save));
  // A second probe finds the same; the file is only read.
  DM_FUZZ_CHECK(dm::testsave(files, lang, 1, catalogue) == title);
  DM_FUZZ_CHECK(catalogue.savf[1] == 1);
  DM_FUZZ_CHECK(readFile(scratchDir().file("save0.sav")) == save);
  // A slot without a file beside it stays empty.
  DM_FUZZ_CHECK(dm::testsave(files, lang, 2, catalogue) == "empty slot");
  DM_FUZZ_CHECK(catalogue.savf[2] == -1);
  for (int k = 3; k <= dm::kSlots; ++k) DM_FUZZ_CHECK(catalogue.savf[k] == 0);
  return 0;
}
