#!/usr/bin/env bash
# Runs the suite of build/PRESET (default: default) as on a machine that has
# tables of its own installed: a decoy language.dat (every byte 0, which no
# test could pass with) in /usr/local/share/dunmarrow-ce/ and, unless a real
# one is installed there, /usr/share/dunmarrow-ce/; another in
# $XDG_DATA_HOME/dunmarrow-ce/; HOME an empty folder, the C locale, and the
# tests started from another folder. A test that finds any of them fails.
#
#   scripts/installed_tables_check.sh [PRESET]
#
# Needs root (it writes below /usr); it removes what it put there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
preset=${1:-default}
if [ "$(id -u)" -ne 0 ]; then
  echo "installed tables check: needs root to put tables below /usr" >&2
  exit 1
fi

work=$(mktemp -d)
planted=()
cleanUp() {
  for file in "${planted[@]}"; do
    rm -f "$file"
    rmdir "$(dirname "$file")" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanUp EXIT

decoy=$work/decoy.dat
head -c 7786 /dev/zero >"$decoy"
plant() {
  local folder=$1
  [ -e "$folder/language.dat" ] && return 0
  mkdir -p "$folder"
  cp "$decoy" "$folder/language.dat"
  planted+=("$folder/language.dat")
}
plant /usr/local/share/dunmarrow-ce
plant /usr/share/dunmarrow-ce
mkdir -p "$work/home" "$work/data/dunmarrow-ce" "$work/elsewhere"
cp "$decoy" "$work/data/dunmarrow-ce/language.dat"

cd "$work/elsewhere"
env -u XDG_DATA_DIRS HOME="$work/home" XDG_DATA_HOME="$work/data" LC_ALL=C LANG=C \
  ctest --test-dir "$top/build/$preset" --output-on-failure -j 8
echo "installed tables check: the suite passes with tables installed and HOME elsewhere"
