#!/usr/bin/env bash
# The Windows programs, cross-built on Linux: the windows preset built with
# mingw-w64 and its unit tests run under wine, the zip made and tried as a
# player unpacks it, then dunmarrow-save, dunmarrow-lang and the editor
# compared under wine with the Linux build's programs (build/default).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh" --windows
cd "$top"

# One prefix in the build folder, made once: its first start is slow. One
# wineserver for every run of the check, ended on the way out. Wine starts
# without address randomization (setarch -R), which now and then puts the
# heap where wine must map its own data (tests/windows/both_builds.h).
export WINEPREFIX="$top/build/windows/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p build/windows
if [ ! -e "$WINEPREFIX/system.reg" ]; then
  echo "windows check: making the wine prefix"
  # A server of a prefix removed a moment ago may still be ending: once more
  # after it is gone.
  if ! setarch -R wineboot --init >build/windows/wineboot.log 2>&1; then
    wineserver --kill 2>/dev/null || true
    setarch -R wineboot --init >build/windows/wineboot.log 2>&1 || { cat build/windows/wineboot.log >&2; exit 1; }
  fi
fi
# Whatever server the prefix had (wineboot's lingers a moment) is ended first.
wineserver --kill 2>/dev/null || true
wineserver --wait 2>/dev/null || true
wineserver --persistent
trap 'wineserver --kill 2>/dev/null || true' EXIT
# Its services start with the first program and live as long as the
# server: started here, they hold no output of the build open.
setarch -R wine cmd /c exit >/dev/null 2>&1 </dev/null

cmake --preset windows >/dev/null
cmake --build --preset windows
ctest --preset windows

# The zip: what it holds, its texts in CR LF, and its programs finding the
# table beside them from a folder of saves alone.
zip="build/windows/dunmarrow-ce-$(sed -n 's/^project(dunmarrow_ce VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)-win64.zip"
rm -f "$zip"
(cd build/windows && cpack -G ZIP >/dev/null)
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"; wineserver --kill 2>/dev/null || true' EXIT
(cd "$unpacked" && cmake -E tar xf "$top/$zip")
expected="LICENSE.txt README.txt dunmarrow-ce.exe dunmarrow-lang.exe dunmarrow-save.exe examples language.dat"
found=$(cd "$unpacked" && ls | sort | tr '\n' ' ' | sed 's/ $//')
if [ "$found" != "$expected" ]; then
  echo "windows check: the zip holds $found, not $expected" >&2
  exit 1
fi
for text in README.txt LICENSE.txt; do
  if grep -q -e $'[^\r]$' -e '^$' "$unpacked/$text" || ! grep -q $'\r$' "$unpacked/$text"; then
    echo "windows check: $text has a line end that is no CR LF" >&2
    exit 1
  fi
done
mkdir "$unpacked/saves"
cp "$unpacked"/examples/save*.sav "$unpacked/saves/"
slots=$(cd "$unpacked/saves" && setarch -R wine "$unpacked/dunmarrow-save.exe" slots)
if ! grep -q "^1     A    save0.sav  yes" <<<"$slots"; then
  echo "windows check: the unpacked dunmarrow-save.exe did not list the saves:" >&2
  echo "$slots" >&2
  exit 1
fi

# The same commands, screens and bytes as the Linux build's.
cmake --preset default >/dev/null
cmake --build --preset default
DM_BUILD_DIR="$top/build/default" DM_WINDOWS_BUILD_DIR="$top/build/windows" \
  build/default/tests/windows_comparison_tests
echo "windows check: passed ($zip)"
