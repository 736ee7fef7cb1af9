// A console for tests: keys come from a script, and the screen model can be
// inspected cell by cell.
#pragma once

#include <stdexcept>
#include <string_view>

#include "terminal/console/model_console.h"

namespace dm {

// Thrown when the program waits for a key the script does not have.
struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("the key script has ended") {}
};

class ScriptedConsole : public ModelConsole {
 public:
  explicit ScriptedConsole(std::string_view keys = {}) { feed(keys); }

  void feed(std::string_view keys);
  // Keys of the script that nothing has read yet.
  std::size_t keysLeft() const { return script_.size() - next_; }

 protected:
  void waitForKeys() override;
  void present() override {}

 private:
  std::string script_;
  std::size_t next_ = 0;
};

}  // namespace dm
