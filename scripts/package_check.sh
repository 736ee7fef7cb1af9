#!/usr/bin/env bash
# Builds the Debian package and checks it as a player meets it: the files it
# holds, dated from the last commit, a Depends line computed from the
# programs, lintian finding no error and no warning, and the programs run
# from the unpacked package on a copy of its demo saves, finding language.dat
# beside themselves. As root the programs and lintian run as the user
# dunmarrow-check (made when missing), from a folder of that user's own that
# holds all they need: the checkout may lie where only root may go (a clone
# in a folder of mode 0700). Otherwise they run as the caller.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh" --package

say() { echo "package check: $*"; }
die() {
  echo "package check: $*" >&2
  exit 1
}

user=''
if [ "$(id -u)" -eq 0 ]; then
  user=dunmarrow-check
  id "$user" >/dev/null 2>&1 || useradd --create-home --shell /bin/bash "$user"
fi
# The user's folder (made below, once the package is built); the commands
# of the user start there.
check=''
as_user() {
  if [ -n "$user" ]; then
    (cd "${check:-/}" && runuser -u "$user" -- "$@")
  else
    "$@"
  fi
}

build=$top/build/default
cd "$top"
cmake --preset default >/dev/null
cmake --build --preset default >/dev/null
# A package of an older version would be taken for this one.
rm -f "$build"/dunmarrow-ce_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/dunmarrow-ce_*_"$(dpkg --print-architecture)".deb)
[ -f "${debs[0]}" ] || die "cpack made no dunmarrow-ce package in $build"
built=${debs[0]}
say "built $(basename "$built")"

# Everything the checks below read, in a folder of the user's own.
root=''
socket=''
socket_path=''
cleanup() {
  if [ -n "$socket" ]; then as_user tmux -L "$socket" kill-server 2>/dev/null || true; fi
  # The server leaves its socket behind.
  if [ -n "$socket_path" ]; then rm -f "$socket_path"; fi
  if [ -n "$root" ]; then rm -rf "$root"; fi
  if [ -n "$check" ]; then rm -rf "$check"; fi
}
trap cleanup EXIT
check=$(as_user mktemp -d "${TMPDIR:-/tmp}/dunmarrow-package-check-XXXXXX")
deb=$check/$(basename "$built")
cp "$built" "$deb"
if [ -n "$user" ]; then chown "$user" "$deb"; fi

# ---- What the package holds ----------------------------------------------

# In UTC, to compare the files' dates below.
listing=$(TZ=UTC dpkg-deb -c "$deb")
paths=$(awk '{print $6}' <<<"$listing")
expected=(
  usr/bin/dunmarrow-ce usr/bin/dunmarrow-lang usr/bin/dunmarrow-save
  usr/share/dunmarrow-ce/language.dat
  usr/share/man/man1/dunmarrow-ce.1.gz usr/share/man/man1/dunmarrow-lang.1.gz
  usr/share/man/man1/dunmarrow-save.1.gz
  usr/share/bash-completion/completions/dunmarrow-save
  usr/share/doc/dunmarrow-ce/copyright usr/share/doc/dunmarrow-ce/changelog.gz
  usr/share/doc/dunmarrow-ce/README.md.gz
)
# The demo folder as the build made it.
for file in "$build"/demo/*; do
  expected+=("usr/share/doc/dunmarrow-ce/examples/$(basename "$file")")
done
missing=0
for file in "${expected[@]}"; do
  if ! grep -qxF "./$file" <<<"$paths"; then
    echo "package check: $(basename "$deb") does not hold /$file" >&2
    missing=1
  fi
done
[ "$missing" -eq 0 ] || die "files are missing from the package (dpkg-deb -c $deb lists it)"
for program in dunmarrow-ce dunmarrow-lang dunmarrow-save; do
  grep -qE "^-rwxr-xr-x .* \./usr/bin/$program\$" <<<"$listing" ||
    die "/usr/bin/$program is not installed as a program (mode 755)"
done
stray=$(grep -vE '^\./(usr/.*)?$' <<<"$paths" || true)
[ -z "$stray" ] || die "files outside /usr: $stray"

depends=$(dpkg-deb -I "$deb" | sed -n 's/^ Depends: //p')
[ -n "$depends" ] || die "the package has no Depends line (is dpkg-shlibdeps there?)"
for library in libc6 libstdc++6 libncurses; do
  grep -q "$library" <<<"$depends" ||
    die "Depends does not name $library, so it was not computed from the programs: $depends"
done
say "holds the ${#expected[@]} files; Depends: $depends"

# Every file, and the manual pages inside (below), dated from the source's
# date that the build took (the last commit's), so that a second build of it
# gives the same package.
epoch=$(cat "$build/source_date_epoch")
stamp=$(TZ=UTC date -d "@$epoch" '+%Y-%m-%d %H:%M')
others=$(awk -v stamp="$stamp" '$4 " " $5 != stamp {print $4, $5, $6}' <<<"$listing")
[ -z "$others" ] || die "files not dated from the last commit ($stamp UTC):
$others"

# Debian's own check of the package.
as_user lintian --fail-on error,warning "$deb" ||
  die "lintian finds errors or warnings in $(basename "$deb") (above)"
say "lintian finds no error and no warning"

# ---- The programs from the unpacked package ------------------------------

root=$(mktemp -d "${TMPDIR:-/tmp}/dunmarrow-package-root-XXXXXX")
dpkg-deb -x "$deb" "$root"
chmod 755 "$root"
day=$(TZ=UTC date -d "@$epoch" +%F)
for page in dunmarrow-ce dunmarrow-lang dunmarrow-save; do
  header=$(zcat "$root/usr/share/man/man1/$page.1.gz" | sed -n '/^\.TH /p')
  grep -qF " \"$day\" " <<<"$header" || die "the manual page $page(1) is not dated $day: $header"
done
say "its files and manual pages are dated from the last commit, $stamp UTC"

# The changelog tells what NEWS.md tells: an entry for each version, each
# item of it.
news_versions=$(sed -n 's/^## \([0-9.]*\) (.*/\1/p' "$top/NEWS.md")
changelog=$(zcat "$root/usr/share/doc/dunmarrow-ce/changelog.gz")
changelog_versions=$(sed -n 's/^dunmarrow-ce (\(.*\)) unstable; urgency=medium$/\1/p' <<<"$changelog")
[ "$news_versions" = "$changelog_versions" ] ||
  die "the changelog's versions ($changelog_versions) are not NEWS.md's ($news_versions)"
items=$(grep -c '^- ' "$top/NEWS.md")
[ "$(grep -c '^  \* ' <<<"$changelog")" -eq "$items" ] ||
  die "the changelog does not hold the $items items of NEWS.md"
zcmp "$root/usr/share/doc/dunmarrow-ce/README.md.gz" "$top/README.md" ||
  die "the package's README is not the checkout's"
say "its changelog holds every version and item of NEWS.md, its README the checkout's"
saves=$check/saves
home=$check/home
as_user mkdir "$saves" "$home"
# The demo saves without their language.dat: the table must come from the
# package's share folder, beside the program.
as_user cp "$root"/usr/share/doc/dunmarrow-ce/examples/save*.sav "$saves/"

# Nothing of this machine may stand in: an empty home, and system data
# folders that hold no table.
environment=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_DIRS="$home"
             TERM=xterm-256color LANG=C.UTF-8)
editor=$root/usr/bin/dunmarrow-ce
beside=$root/usr/bin/../share/dunmarrow-ce/language.dat

places=$(as_user "${environment[@]}" "$editor" --help "$saves" |
  sed -n 's/^  \(.*language\.dat\)$/\1/p')
grep -qxF "$beside" <<<"$places" ||
  die "the editor does not look for language.dat beside itself ($beside); it looks in:
$places"
while IFS= read -r place; do
  [ "$place" = "$beside" ] && break
  [ ! -e "$place" ] || die "$place would be found before the table beside the program"
done <<<"$places"

slots=$(as_user "${environment[@]}" "$root/usr/bin/dunmarrow-save" --dir "$saves" slots) ||
  die "dunmarrow-save --dir $saves slots failed"
grep -qE '^1 +A +save0\.sav +yes ' <<<"$slots" ||
  die "dunmarrow-save slots does not list save0.sav as present:
$slots"
say "dunmarrow-save lists the demo saves with the packaged table"

socket=dunmarrow-package-$$
tmux_() { as_user tmux -L "$socket" "$@"; }
pane() { tmux_ capture-pane -t check -p -J; }
wait_for() {
  local text=$1 k
  for ((k = 0; k < 100; k++)); do
    pane | grep -qF -- "$text" && return 0
    sleep 0.1
  done
  return 1
}
tmux_ -f /dev/null new-session -d -s check -x 80 -y 25 -c "$saves" \
  "$(printf '%q ' "${environment[@]}") PS1='$ ' bash --norc --noprofile"
tmux_ set-option -g status off >/dev/null
socket_path=$(tmux_ display-message -p '#{socket_path}')
wait_for '$' || die "the shell in tmux did not start"
tmux_ send-keys -t check -l -- "$(printf '%q' "$editor"); echo \"editor exit status: \$?\""
tmux_ send-keys -t check Enter
wait_for 'English version' || die "the editor did not show the language screen:
$(pane)"
tmux_ send-keys -t check 1
wait_for 'Autosave' || die "the editor did not show the save screen after 1:
$(pane)"
# Esc until the farewell; the editor takes an Esc alone after a quiet spell.
for ((k = 0; k < 5; k++)); do
  tmux_ send-keys -t check Escape
  sleep 0.5
  pane | grep -qF 'editor exit status:' && break
done
screen=$(pane)
grep -qF 'editor exit status: 0' <<<"$screen" ||
  die "the editor did not end with status 0 after Esc:
$screen"
grep -qF 'Dunmarrow CE' <<<"$screen" || die "the editor ended without its farewell:
$screen"
say "the packaged editor ran as $(as_user id -un) with the table beside it and said farewell"
say "passed"
