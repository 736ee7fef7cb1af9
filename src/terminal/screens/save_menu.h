// The list of the eight save slots.
#pragma once

#include "core/files/file_system.h"
#include "core/savefile/slot_catalogue.h"
#include "core/text/text_table.h"
#include "terminal/console/console.h"

namespace dm {

// Draws the slot list below the header, probing every slot.
void drawSaveMenu(Console& con, FileSystem& files, const TextTable& table,
                  SlotCatalogue& catalogue);

}  // namespace dm
