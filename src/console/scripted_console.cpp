#include "console/scripted_console.h"

namespace dm {

void ScriptedConsole::feed(std::string_view keys) { script_.append(keys); }

bool ScriptedConsole::refreshDue() {
  return refreshEvery_ > 0 && ++refreshAsks_ % refreshEvery_ == 0;
}

void ScriptedConsole::waitForKeys() {
  if (next_ >= script_.size()) throw ScriptEnded();
  queueKey(static_cast<std::uint8_t>(script_[next_++]));
}

// A scripted key "arrives" only when asked for, one at a time, so that the
// key-waiting test sees the same as with a real keyboard typed ahead.
void ScriptedConsole::pollKeys() {
  if (next_ < script_.size()) queueKey(static_cast<std::uint8_t>(script_[next_++]));
}

}  // namespace dm
