// The list of the eight save slots.
#pragma once

#include "console/console.h"
#include "files/file_system.h"
#include "savefile/slot_catalogue.h"
#include "text/language.h"

namespace dm {

// Draws the slot list below the header, probing every slot (sets savf).
void savemenu(Console& con, FileSystem& files, const Ls& lang, SlotCatalogue& catalogue);

}  // namespace dm
