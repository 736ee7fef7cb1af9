#!/usr/bin/env bash
# The checks of the code itself: clang-format over every source, and the dev
# build (every warning an error, clang-tidy on every file).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh" --lint
cd "$top"
git ls-files -z --cached --others --exclude-standard -- '*.h' '*.cpp' |
  xargs -0 clang-format --dry-run -Werror
cmake --preset dev >/dev/null
cmake --build --preset dev
echo "lint: formatted, no warnings, clang-tidy clean"
