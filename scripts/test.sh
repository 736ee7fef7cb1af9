#!/usr/bin/env bash
# Builds everything and runs every test: the suite of the Linux build, then
# the Windows build's (under wine, beside the Linux programs) and the web
# page's (under node and in headless chromium). One build alone: --native
# (the Linux build), --sanitize (under AddressSanitizer and
# UndefinedBehaviorSanitizer), --clang-libcxx (built by clang with libc++).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
preset=default
case "${1:-}" in
  "" | --native) ;;
  --sanitize) preset=sanitize ;;
  --clang-libcxx) preset=clang-libcxx ;;
  *)
    echo "usage: $0 [--native | --sanitize | --clang-libcxx]" >&2
    exit 2
    ;;
esac
bash "$top/scripts/deps.sh" ${1:+"$1"}
cd "$top"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
if [ -z "${1:-}" ]; then
  bash "$top/scripts/windows_check.sh"
  bash "$top/scripts/web_check.sh"
fi
