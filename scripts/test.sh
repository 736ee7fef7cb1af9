#!/usr/bin/env bash
# Builds everything and runs every test. With --sanitize, under AddressSanitizer
# and UndefinedBehaviorSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
preset=default
if [ "${1:-}" = "--sanitize" ]; then preset=sanitize; fi
bash "$top/scripts/deps.sh"
cd "$top"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
