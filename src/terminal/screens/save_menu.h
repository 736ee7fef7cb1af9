// The list of the eight save slots.
#pragma once

#include <string>

#include "core/files/file_system.h"
#include "core/savefile/slot_catalogue.h"
#include "core/text/text_table.h"
#include "terminal/console/console.h"

namespace dm {

// Draws the slot list below the header, probing every slot in the folder
// of the saves.
void drawSaveMenu(Console& con, FileSystem& files, const TextTable& table, SlotCatalogue& catalogue,
                  const std::string& folder = ".");

}  // namespace dm
