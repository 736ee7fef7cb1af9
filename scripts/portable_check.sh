#!/usr/bin/env bash
# The builds that keep the core portable, beside the default one: clang with
# libc++ (built to wake the key wait by a pipe, as on the systems without
# ppoll), the programs without the editor and without curses, and, as root,
# the suite on a machine that has tables of its own installed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/test.sh --clang-libcxx

bash scripts/deps.sh
cmake --preset no-editor >/dev/null
cmake --build --preset no-editor
ctest --preset no-editor
if grep -qi '^CURSES' build/no-editor/CMakeCache.txt; then
  echo "portable check: the build without the editor looked for curses" >&2
  exit 1
fi
if readelf -d build/no-editor/src/programs/dunmarrow-save | grep -qE 'curses|tinfo'; then
  echo "portable check: dunmarrow-save needs curses" >&2
  exit 1
fi

if [ "$(id -u)" -eq 0 ]; then
  bash scripts/installed_tables_check.sh default
else
  echo "portable check: the suite beside installed tables needs root; left out"
fi
echo "portable check: passed"
