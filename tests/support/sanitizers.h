// Whether the tests run under AddressSanitizer, which takes SIGSEGV, SIGBUS
// and SIGFPE over: it reports the fault itself and exits with 1.
#pragma once

namespace dm::test {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

}  // namespace dm::test
