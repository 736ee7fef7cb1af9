#!/usr/bin/env bash
# Builds everything and runs every test. With --sanitize, under AddressSanitizer
# and UndefinedBehaviorSanitizer; with --clang-libcxx, built by clang with
# libc++.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
preset=default
case "${1:-}" in
  --sanitize) preset=sanitize ;;
  --clang-libcxx) preset=clang-libcxx ;;
esac
bash "$top/scripts/deps.sh" ${1:+"$1"}
cd "$top"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
