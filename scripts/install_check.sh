#!/usr/bin/env bash
# Installs the programs to a prefix in the home of an unprivileged user and
# through DESTDIR, the way a player installs from source without root, and
# checks what landed where; then the uninstall of the prefix. As root it
# makes (or reuses) the user dunmarrow-check and works as that user;
# otherwise as the caller.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

if [ "$(id -u)" -eq 0 ] && [ "${1:-}" != "--as-user" ]; then
  user=dunmarrow-check
  id "$user" >/dev/null 2>&1 || useradd --create-home --shell /bin/bash "$user"
  home=$(getent passwd "$user" | cut -d: -f6)
  work=$(runuser -u "$user" -- mktemp -d "$home/install-check-XXXXXX")
  trap 'rm -rf "$work"' EXIT
  # The user builds from a copy of its own: the checkout belongs to root.
  (cd "$top" && git ls-files -z --cached --others --exclude-standard |
    tar --null --ignore-failed-read -cf - -T -) 2>/dev/null |
    runuser -u "$user" -- tar -xf - -C "$work"
  runuser -u "$user" -- env HOME="$home" bash "$work/scripts/install_check.sh" --as-user
  exit 0
fi

build=$(mktemp -d "${TMPDIR:-/tmp}/dunmarrow-install-build-XXXXXX")
trap 'rm -rf "$build"' EXIT
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" >/dev/null

prefix="$HOME/.local"
stage="$build/stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
# The prefix's install last: its manifest is the one the uninstall reads.
cmake --install "$build" --prefix "$prefix" >/dev/null

missing=0
for root in "$prefix" "$stage/usr"; do
  for file in bin/dunmarrow-ce bin/dunmarrow-save bin/dunmarrow-lang \
      share/dunmarrow-ce/language.dat; do
    if [ ! -e "$root/$file" ]; then
      echo "install check: $root/$file is missing" >&2
      missing=1
    fi
  done
done
# The installed table is the one the build made.
cmp "$prefix/share/dunmarrow-ce/language.dat" "$build/data/language.dat"
[ "$missing" -eq 0 ]
# Staged elsewhere, the programs find their table beside themselves.
saves=$(mktemp -d "$build/saves-XXXXXX")
XDG_DATA_HOME=/nonexistent XDG_DATA_DIRS=/nonexistent \
  "$stage/usr/bin/dunmarrow-save" --dir "$saves" slots >/dev/null
# The install to the prefix, undone: no file and no folder of the
# project's is left there.
cmake --build "$build" --target uninstall >/dev/null
left=$(cd "$prefix" && find . -path '*dunmarrow*' -print)
if [ -n "$left" ]; then
  echo "install check: the uninstall left in $prefix:" $left >&2
  exit 1
fi
echo "install check: installed as $(id -un) to $prefix and through DESTDIR, and uninstalled"
