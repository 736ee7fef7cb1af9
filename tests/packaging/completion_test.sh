#!/usr/bin/env bash
# The bash completion of dunmarrow-save, run the way bash runs it at a Tab:
# command lines split into COMP_WORDS as readline splits them, then the
# candidates in COMPREPLY compared with the expected ones.
#
#   completion_test.sh BASH_COMPLETION COMPLETION_SCRIPT
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 BASH_COMPLETION COMPLETION_SCRIPT" >&2
  exit 2
fi
framework=$1
script=$2
for file in "$framework" "$script"; do
  [ -r "$file" ] || { echo "completion test: cannot read $file" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/dunmarrow-completion-XXXXXX")
trap 'rm -rf "$work"' EXIT
# A folder of saves beside things that only look like saves.
mkdir -p "$work/saves" "$work/home/games" "$work/my saves" "$work/empty" "$work/saves/save5.sav"
touch "$work/saves/save0.sav" "$work/saves/save3.sav" "$work/saves/save9.sav" \
      "$work/saves/save1.sav.bak" "$work/saves/notes.txt"
touch "$work/home/games/save7.sav" "$work/my saves/save2.sav"

# bash-completion is written for an interactive shell: neither errexit nor
# nounset, and compopt only works inside a completion bash started itself.
set +eu
# shellcheck disable=SC1090
source "$framework"
# shellcheck disable=SC1090
source "$script"
compopt() {
  while [ $# -gt 0 ]; do
    if [ "$1" = -o ]; then
      options+=" $2"
      shift
    fi
    shift
  done
}

# COMP_WORDS of a line as readline makes them: words end at unquoted blanks,
# and an unquoted "=" stands as a word of its own.
split_line() {
  local line=$1 word='' quote='' c k
  words=()
  for ((k = 0; k < ${#line}; k++)); do
    c=${line:k:1}
    if [ -n "$quote" ]; then
      word+=$c
      [ "$c" = "$quote" ] && quote=''
    elif [ "$c" = "'" ] || [ "$c" = '"' ]; then
      word+=$c
      quote=$c
    elif [ "$c" = ' ' ]; then
      [ -n "$word" ] && words+=("$word")
      word=''
    elif [ "$c" = '=' ]; then
      [ -n "$word" ] && words+=("$word")
      words+=("=")
      word=''
    else
      word+=$c
    fi
  done
  words+=("$word")
}

# The candidates for a Tab at the end of the line, sorted, one line.
candidates() {
  local words=()
  split_line "$1"
  COMP_LINE=$1
  COMP_POINT=${#1}
  COMP_WORDS=("${words[@]}")
  COMP_CWORD=$((${#words[@]} - 1))
  COMPREPLY=()
  options=''
  _dunmarrow_save
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd' '
}

failures=0
expect() {
  local line=$1 want=$2 got
  got=$(candidates "$line")
  if [ "$got" != "$want" ]; then
    echo "FAIL: '$line': got '$got', expected '$want'" >&2
    failures=$((failures + 1))
  fi
}

cd "$work/saves"
expect 'dunmarrow-save ' 'diff heroes money set show slots'
expect 'dunmarrow-save s' 'set show slots'
expect 'dunmarrow-save --' '--dir --help --json --lang --version'
expect 'dunmarrow-save --lang ' 'en ru'
expect 'dunmarrow-save --lang=' 'en ru'
expect 'dunmarrow-save set 1 1 li' 'life='
expect 'dunmarrow-save set 1 1 s' 'shock-resist= spell-resist= strength='
# Fields go on after the first, and an option between them changes nothing.
expect 'dunmarrow-save set 1 1 life=5 --dry-run ma' 'magic-points='
expect 'dunmarrow-save set 1 1 life=5' ''
expect 'dunmarrow-save set 1 --d' '--dir --dry-run'
expect 'dunmarrow-save money 1 --' '--backup --dir --dry-run --find --help --json --lang --set --version'
expect 'dunmarrow-save money 1 --set ' ''
# Slots of the current folder: files only, save0.sav to save7.sav only.
expect 'dunmarrow-save heroes ' '1 4 save0.sav save3.sav'
expect 'dunmarrow-save money save' 'save0.sav save3.sav'
expect 'dunmarrow-save show 3 1' '1 10 11 12 13'
expect 'dunmarrow-save heroes 1 ' ''
# The value of --dir is no command, wherever it stands and however it is written.
expect 'dunmarrow-save --dir ../empty s' 'set show slots'
expect 'dunmarrow-save --dir ../empty heroes ' ''
expect 'dunmarrow-save --dir=../empty heroes ' ''
expect 'dunmarrow-save heroes --dir ../empty ' ''
expect "dunmarrow-save --dir '../my saves' show " '3 save2.sav'
HOME=$work/home expect 'dunmarrow-save --json --dir ~/games set ' '8 save7.sav'
# After "--" every word is an operand.
expect 'dunmarrow-save -- --d' ''
expect 'dunmarrow-save --json -- heroes ' '1 4 save0.sav save3.sav'
expect 'dunmarrow-save diff notes' 'notes.txt'
expect 'dunmarrow-save diff save0.sav save3' 'save3.sav'
expect 'dunmarrow-save diff a b ' ''

# The fields are offered without a blank after the "=".
candidates 'dunmarrow-save set 1 1 dr' >/dev/null
case $options in
  *nospace*) ;;
  *) echo "FAIL: the fields of set are completed with a blank after them" >&2
     failures=$((failures + 1)) ;;
esac

# bash-completion loads the script by the program's name.
if [ "$(complete -p dunmarrow-save 2>/dev/null)" != "complete -F _dunmarrow_save dunmarrow-save" ]; then
  echo "FAIL: the script does not register _dunmarrow_save for dunmarrow-save" >&2
  failures=$((failures + 1))
fi

cd /
if [ "$failures" -ne 0 ]; then
  echo "completion test: $failures failed" >&2
  exit 1
fi
echo "completion test: all passed"
