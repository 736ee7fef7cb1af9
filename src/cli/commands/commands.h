// The commands of dunmarrow-save, a file each (heroes and show, which read
// alike, share one); the command table names them.
#pragma once

#include "cli/arguments.h"

namespace dm {

class ToolRun;

int slotsCommand(ToolRun& run);
int heroesCommand(ToolRun& run);
int showCommand(ToolRun& run);
int setCommand(ToolRun& run);
void checkSet(const Invocation& invocation);
int moneyCommand(ToolRun& run);
void checkMoney(const Invocation& invocation);
int diffCommand(ToolRun& run);
int applyCommand(ToolRun& run);
int restoreCommand(ToolRun& run);

}  // namespace dm
