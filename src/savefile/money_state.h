// What the money editor remembers for the run.
#pragma once

#include <cstdint>

namespace dm {

struct MoneyState {
  std::int16_t mf = 0;      // 1 when the money field is known
  std::int32_t money = 0;   // the balance the user typed last
  std::int32_t smoney = 0;  // the balance as stored at the field
};

}  // namespace dm
