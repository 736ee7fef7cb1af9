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

// Whether every step takes several times as long as in an optimized native
// build: under the sanitizers' checks, unoptimized (a debug build), or as
// WebAssembly under node.
#if defined(__EMSCRIPTEN__) || !defined(__OPTIMIZE__)
constexpr bool kSlowBuild = true;
#else
constexpr bool kSlowBuild = kAddressSanitizer;
#endif

}  // namespace dm::test
