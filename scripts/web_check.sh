#!/usr/bin/env bash
# The checks of the web build: the unit tests under node, the tools of the
# web build against the Linux build's, and the page in headless chromium
# against the Linux editor in tmux (tests/web/browser_test.mjs).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh"
bash "$top/scripts/deps.sh" --web
if [ ! "$top/web/node_modules/.package-lock.json" -nt "$top/web/package-lock.json" ]; then
  (cd "$top/web" && npm ci --no-audit --no-fund --loglevel=error)
fi
cd "$top"
cmake --preset default >/dev/null
cmake --build --preset default
cmake --preset web >/dev/null
cmake --build --preset web
ctest --preset web
bash tests/web/compare_tools.sh build/default build/web
node --test tests/web/browser_test.mjs
echo "web check: passed"
