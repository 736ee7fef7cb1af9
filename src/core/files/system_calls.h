// System calls that a signal may cut short, tried again.
#pragma once

#include <cerrno>
#include <functional>

namespace dm {

// Calls call until it does not fail with EINTR, and returns what it gave.
// Before each new try beforeRetry, when given, has its say: it may throw to
// end the program for the signal that cut the call short.
template <class Call>
auto retryingAfterSignals(const std::function<void()>& beforeRetry, Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
    if (beforeRetry) beforeRetry();
  }
}

}  // namespace dm
