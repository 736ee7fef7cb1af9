// The slot probe: any file as save0.sav gives a title made of exactly the
// bytes its count byte covers, converted one by one, and marks the slot as
// present; the probe never throws and never changes the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/savefile/save_slots.h"
#include "core/savefile/slot_catalogue.h"
#include "core/text/text_table.h"
#include "fuzz_support.h"
#include "support/reference_searches.h"

namespace dm::fuzz {
namespace {

TextTable slotTable() {
  TextTable table;
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    table.slotFiles[static_cast<std::size_t>(slot - 1)] = slotFileName(slot);
  }
  return table;
}

}  // namespace
}  // namespace dm::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dm::fuzz;
  static const dm::TextTable table = slotTable();
  ScratchFileSystem files;
  const Bytes save(data, data + size);
  writeFile(scratchDir().file("save0.sav"), save);

  dm::SlotCatalogue catalogue;
  std::string title;
  try {
    title = dm::probeSlot(files, table, 1, catalogue);
  } catch (...) {
    fail("probeSlot threw", __FILE__, __LINE__);
  }
  DM_FUZZ_CHECK(catalogue.slotPresent(1));
  DM_FUZZ_CHECK(title.size() <= 254);
  DM_FUZZ_CHECK(title == dm::test::referenceTitle(save));
  // A second probe finds the same; the file is only read.
  DM_FUZZ_CHECK(dm::probeSlot(files, table, 1, catalogue) == title);
  DM_FUZZ_CHECK(catalogue.slotPresent(1));
  DM_FUZZ_CHECK(readFile(scratchDir().file("save0.sav")) == save);
  // A slot without a file beside it stays empty.
  DM_FUZZ_CHECK(dm::probeSlot(files, table, 2, catalogue) == "empty slot");
  DM_FUZZ_CHECK(catalogue.presence[1] == dm::SlotPresence::kAbsent);
  for (std::size_t k = 2; k < dm::kSlotCount; ++k) {
    DM_FUZZ_CHECK(catalogue.presence[k] == dm::SlotPresence::kNotProbed);
  }
  return 0;
}
