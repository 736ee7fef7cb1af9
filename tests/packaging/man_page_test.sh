#!/usr/bin/env bash
# One built manual page: mandoc finds no warning in it, man renders it
# without a groff warning and within 80 columns, and it names every option
# that the program's help (and each command's help) names, so that the page
# cannot fall behind the program. LISTS are the hidden lists the program
# gives, each of which the page must cover:
#   commands  --list-commands: each command heads an entry of COMMANDS
#   fields    --list-fields: each field is named
#
#   man_page_test.sh PAGE PROGRAM [LISTS...]
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 PAGE PROGRAM [commands] [fields]" >&2
  exit 2
fi
page=$1
program=$2
shift 2
name=$(basename "$page")
[ -r "$page" ] || { echo "$name: cannot read $page" >&2; exit 1; }
[ -x "$program" ] || { echo "$name: $program is no program" >&2; exit 1; }

failures=0
fail() {
  echo "$name: $*" >&2
  failures=$((failures + 1))
}

if ! lint=$(mandoc -T lint -W warning "$page" 2>&1) || [ -n "$lint" ]; then
  fail "mandoc warns:"
  printf '%s\n' "$lint" >&2
fi

export LC_ALL=C.UTF-8
work=$(mktemp -d "${TMPDIR:-/tmp}/dunmarrow-man-XXXXXX")
trap 'rm -rf "$work"' EXIT
# Plain text: no pager, no bold or underline by overstriking.
if ! MANWIDTH=80 MANPAGER=cat MAN_KEEP_FORMATTING='' man --warnings -l "$page" \
    >"$work/text" 2>"$work/warnings"; then
  fail "man cannot render it"
fi
if [ -s "$work/warnings" ]; then
  fail "groff warns:"
  cat "$work/warnings" >&2
fi
text=$(sed 's/.\x08//g' "$work/text")
for heading in NAME SYNOPSIS DESCRIPTION 'EXIT STATUS' 'SEE ALSO'; do
  grep -qx "$heading" <<<"$text" || fail "no $heading section"
done
while IFS= read -r line; do
  [ "${#line}" -le 80 ] || fail "a line wider than 80 columns: $line"
done <<<"$text"

# The list LIST the program gives, its first words one a line, into the
# variable VARIABLE; a list that fails or is empty fails the test.
listed() {
  local list=$1 variable=$2 words
  if ! words=$("$program" "--list-$list" | awk '{print $1}') || [ -z "$words" ]; then
    fail "$(basename "$program") --list-$list gives no $list"
  fi
  printf -v "$variable" '%s' "$words"
}
commands='' fields=''
for list in "$@"; do
  case $list in
    commands | fields) listed "$list" "$list" ;;
    *) echo "$name: no list $list" >&2; exit 2 ;;
  esac
done

# Each command heads an entry of COMMANDS: a line that begins, at the
# indent of the section's entries, with the command's name.
entries=$(awk '/^[^ ]/ { inside = ($0 == "COMMANDS"); next } inside' <<<"$text")
if [ -n "$commands" ] && [ -z "$entries" ]; then
  fail "no COMMANDS section"
fi
indent=$(awk 'NF { match($0, /^ */); if (!least || RLENGTH < least) least = RLENGTH }
              END { print least }' <<<"$entries")
for command in $commands; do
  awk -v indent="$indent" -v command="$command" '
    substr($0, 1, indent) ~ /^ *$/ && substr($0, indent + 1, 1) != " " &&
      ($(1) == command) { found = 1 }
    END { exit !found }' <<<"$entries" || fail "no entry in COMMANDS heads the command $command"
done

# The names as whole words, in the text rendered without hyphenation and
# so wide that no paragraph breaks (a break could split magic-points).
words=$(MANWIDTH=10000 MANROFFOPT='-rHY=0' MANPAGER=cat MAN_KEEP_FORMATTING='' \
          man -l "$page" 2>/dev/null | sed 's/.\x08//g')
for field in $fields; do
  grep -qE -- "(^|[^[:alnum:]_-])$field([^[:alnum:]_-]|\$)" <<<"$words" ||
    fail "does not name the field $field"
done

# What the help names: options (-o, --dry-run) and, for each command, its
# own help's options when it has one.
helps=$("$program" --help 2>&1)
for command in $commands; do
  if command_help=$("$program" "$command" --help 2>/dev/null); then
    helps+=$'\n'$command_help
  fi
done
options=$(grep -oE -- '(^|[][ |,])--?[a-z][a-z-]*' <<<"$helps" | sed 's/^[][ |,]//' | sort -u)
for option in $options; do
  # Hyphens stand for themselves in the text man makes of the page.
  grep -qF -- "$option" <<<"$text" || fail "does not name the option $option"
done

[ "$failures" -eq 0 ] || exit 1
echo "$name: lints clean, renders, names $(wc -w <<<"$options") options," \
     "$(wc -w <<<"$commands") commands and $(wc -w <<<"$fields") fields"
