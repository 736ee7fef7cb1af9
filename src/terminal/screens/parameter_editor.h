// The screen on which one hero's values are changed.
#pragma once

#include <cstdint>

#include "core/rules/hero_edit_session.h"
#include "core/text/text_table.h"
#include "terminal/console/console.h"

namespace dm {

// Draws the session and drives it with the keys until Enter or Esc, which
// it returns. Drawing changes nothing; every change is an operation of the
// session.
std::uint8_t parameterEditor(Console& con, const TextTable& table, HeroEditSession& session);

}  // namespace dm
