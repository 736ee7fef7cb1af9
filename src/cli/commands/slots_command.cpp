// slots: the eight slots, with their files and titles.
#include "cli/commands/commands.h"
#include "cli/text_table_output.h"
#include "cli/tool_run.h"
#include "core/savefile/save_slots.h"
#include "core/savefile/slot_catalogue.h"
#include "core/text/cp866.h"

namespace dm {

int slotsCommand(ToolRun& run) {
  // probeSlot must run for a slot before slotPresent is asked about it, since the catalogue starts
  // out new here.
  SlotCatalogue catalogue;
  Json list = Json::array();
  Columns columns({"SLOT", "KEY", "FILE", "PRESENT", "TITLE"});
  columns.fitLastColumn();
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    const std::string title =
        cp866ToUtf8(probeSlot(run.files(), run.table(), slot, catalogue, run.folder()));
    const bool present = catalogue.slotPresent(slot);
    const std::string key(1, static_cast<char>(slotKey(slot)));
    // Slots count from 1 and the file names from 0, so slot 8 takes index 7.
    const std::string& file = run.table().slotFiles[static_cast<std::size_t>(slot - 1)];
    // An absent slot has a null title in JSON, while the text row takes the title as probed. Both
    // outputs are filled in one pass and one is printed.
    list.push_back({{"slot", slot},
                    {"key", key},
                    {"file", file},
                    {"present", present},
                    {"title", present ? Json(title) : Json(nullptr)}});
    columns.add({std::to_string(slot), key, file, present ? "yes" : "no", title});
  }
  if (run.json()) {
    run.print({{"slots", list}});
  } else {
    columns.print(run.out());
  }
  return 0;
}

}  // namespace dm
