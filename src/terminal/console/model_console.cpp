/*
 * Keys leave a queue in arrival order; when it is empty, the screen model is shown once before the
 * wait, so a prompt is visible while the user types.
 */
#include "terminal/console/model_console.h"

#include <string>

namespace dm {

ModelConsole::ModelConsole() : lineInput_(screen_, [this] { return readKey(); }) {}

void ModelConsole::writeNumber(std::int64_t value) { screen_.write(std::to_string(value)); }

std::uint8_t ModelConsole::readKey() {
  if (keys_.empty()) {
    present();
    while (keys_.empty()) waitForKeys();
  }
  const std::uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

void ModelConsole::waitForKey() {
  if (!keys_.empty()) return;
  present();
  while (keys_.empty()) waitForKeys();
}

}  // namespace dm
