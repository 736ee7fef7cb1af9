#!/usr/bin/env bash
# One built manual page: mandoc finds no warning in it, man renders it
# without a groff warning and within 80 columns, and it names every command
# the program lists (--list-commands, for a program with commands) and every
# option that the program's help (and each command's help) names, so that
# the page cannot fall behind the program.
#
#   man_page_test.sh PAGE PROGRAM
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 PAGE PROGRAM" >&2
  exit 2
fi
page=$1
program=$2
# shellcheck disable=SC2046
set -- $("$program" --list-commands 2>/dev/null || true)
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

# What the help names: options (-o, --dry-run) and, for each command, its
# own help's options when it has one.
helps=$("$program" --help 2>&1)
for command in "$@"; do
  grep -qw -- "$command" <<<"$text" || fail "does not name the command $command"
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
echo "$name: lints clean, renders, names $(wc -w <<<"$options") options and $# commands"
