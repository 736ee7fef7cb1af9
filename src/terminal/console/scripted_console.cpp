/*
 * Feeds scripted keys to the queue, one byte per wait.
 */
#include "terminal/console/scripted_console.h"

namespace dm {

void ScriptedConsole::feed(std::string_view keys) { script_.append(keys); }

void ScriptedConsole::waitForKeys() {
  // Throwing leaves next_ in place, so a later feed() resumes there.
  if (next_ >= script_.size()) throw ScriptEnded();
  queueKey(static_cast<std::uint8_t>(script_[next_++]));
}

}  // namespace dm
