#!/usr/bin/env bash
# Builds the editor as a web page (build/web/site) and serves it on
# http://localhost:8080/ (PORT=... for another port): a secure context,
# where the browser lets the page open a save folder. Ctrl+C stops it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh" --web
# xterm.js from the committed lock file, installed again when it changed.
if [ ! "$top/web/node_modules/.package-lock.json" -nt "$top/web/package-lock.json" ]; then
  (cd "$top/web" && npm ci --no-audit --no-fund --loglevel=error)
fi
cd "$top"
cmake --preset web >/dev/null
cmake --build --preset web --target web_site >/dev/null
exec node web/serve.mjs build/web/site "${PORT:-8080}"
