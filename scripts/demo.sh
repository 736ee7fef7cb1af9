#!/usr/bin/env bash
# Builds the editor and opens it on a fresh copy of the bundled demo saves.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh"
cmake --preset default -S "$top" >/dev/null
cmake --build --preset default --target dunmarrow-ce demo_saves >/dev/null
play=$(mktemp -d "${TMPDIR:-/tmp}/dunmarrow-demo-XXXXXX")
cp "$top/build/default/demo/"* "$play/"
echo "Demo saves copied to $play"
cd "$play"
# Said again once the editor has ended: its full screen hides the line above.
status=0
"$top/build/default/src/programs/dunmarrow-ce" || status=$?
echo "The demo saves, as the editor left them, are in $play"
exit "$status"
