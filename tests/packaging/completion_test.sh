#!/usr/bin/env bash
# The bash completion of dunmarrow-save, run the way bash runs it at a Tab:
# command lines split into COMP_WORDS as readline splits them, then the
# candidates in COMPREPLY compared with the expected ones. What the program
# takes (commands, options, fields, heroes) is asked of the program itself,
# so that a command or field it gains and the completion misses fails here.
#
#   completion_test.sh BASH_COMPLETION COMPLETION_SCRIPT PROGRAM LANGUAGE_DAT
set -euo pipefail
if [ $# -ne 4 ]; then
  echo "usage: $0 BASH_COMPLETION COMPLETION_SCRIPT PROGRAM LANGUAGE_DAT" >&2
  exit 2
fi
framework=$1
script=$2
program=$3
table=$4
for file in "$framework" "$script" "$program" "$table"; do
  [ -r "$file" ] || { echo "completion test: cannot read $file" >&2; exit 1; }
done
# The completion runs the program by the name on the command line.
PATH=$(dirname "$program"):$PATH

work=$(mktemp -d "${TMPDIR:-/tmp}/dunmarrow-completion-XXXXXX")
trap 'rm -rf "$work"' EXIT
# A folder of saves beside things that only look like saves.
mkdir -p "$work/saves" "$work/home/games" "$work/my saves" "$work/empty" "$work/saves/save5.sav"
touch "$work/saves/save0.sav" "$work/saves/save3.sav" "$work/saves/save9.sav" \
      "$work/saves/save1.sav.bak" "$work/saves/notes.txt"
touch "$work/home/games/save7.sav" "$work/my saves/save2.sav"
cp "$table" "$work/saves/language.dat"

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
  _dunmarrow_save dunmarrow-save
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd' '
}

failures=0
# The candidates as bash shows them, when the completion asks not to sort.
in_order() {
  local line=$1 want=$2 got
  local words=()
  split_line "$line"
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMP_WORDS=("${words[@]}")
  COMP_CWORD=$((${#words[@]} - 1))
  COMPREPLY=()
  options=''
  _dunmarrow_save dunmarrow-save
  got=$(printf '%s\n' "${COMPREPLY[@]}" | paste -sd' ')
  if [ "$got" != "$want" ] || [[ $options != *nosort* ]]; then
    echo "FAIL: '$line': got '$got' (options:$options), expected '$want' unsorted" >&2
    failures=$((failures + 1))
  fi
}
expect() {
  local line=$1 want=$2 got
  got=$(candidates "$line")
  if [ "$got" != "$want" ]; then
    echo "FAIL: '$line': got '$got', expected '$want'" >&2
    failures=$((failures + 1))
  fi
}

# The lists as the program gives them, sorted as candidates() sorts.
sorted() { LC_ALL=C sort | paste -sd' '; }
commands=$("$program" --list-commands | sorted)
fields=$("$program" --list-fields | awk '{print $1 "="}' | sorted)
[ "$("$program" --list-commands | wc -l)" -ge 7 ] || { echo "FAIL: too few commands" >&2; exit 1; }

cd "$work/saves"
expect 'dunmarrow-save ' "$commands"
expect 'dunmarrow-save s' 'set show slots'
expect 'dunmarrow-save a' 'apply'
expect 'dunmarrow-save --' "$("$program" --list-options | sorted)"
expect 'dunmarrow-save --lang ' "$("$program" --list-languages | sorted)"
expect 'dunmarrow-save --lang=' "$("$program" --list-languages | sorted)"
expect 'dunmarrow-save set 1 1 ' "$fields"
expect 'dunmarrow-save set 1 1 li' 'life='
expect 'dunmarrow-save set 1 1 s' 'shock-resist= spell-resist= strength='
# Fields go on after the first, and an option between them changes nothing;
# a field already given, in any of its forms, is not offered again.
expect 'dunmarrow-save set 1 1 life=5 --dry-run ma' 'magic-points='
expect 'dunmarrow-save set 1 1 life=5 l' ''
expect 'dunmarrow-save set 1 1 1=5 l' ''
expect 'dunmarrow-save set 1 1 spell_resist=5 s' 'shock-resist= strength='
expect 'dunmarrow-save set 1 1 a=5 d=1 s' 'shock-resist= strength='
expect 'dunmarrow-save set 1 1 life=5' ''
expect 'dunmarrow-save set 1 --d' '--dir --dry-run'
expect 'dunmarrow-save money 1 --' "$("$program" --list-options money | sorted)"
expect 'dunmarrow-save money 1 --set ' ''
# Heroes by number and by the table's names, the numbers in numeric order.
expect 'dunmarrow-save show 1 R' 'Rowan'
expect 'dunmarrow-save --lang ru show 1 Р' 'Рован'
in_order 'dunmarrow-save show 1 ' "$("$program" --list-heroes | awk '{print $1}' | paste -sd' ') $("$program" --list-heroes | awk '{print $2}' | paste -sd' ')"
in_order 'dunmarrow-save set 3 1' '1 10 11 12 13'
expect 'dunmarrow-save apply 1 notes' 'notes.txt'
# Slots of the current folder: files only, save0.sav to save7.sav only.
expect 'dunmarrow-save heroes ' '1 4 save0.sav save3.sav'
expect 'dunmarrow-save money save' 'save0.sav save3.sav'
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

# Without bash-completion loaded the completion still works, and says nothing.
no_framework=$(cd "$work/saves" && env -i PATH="$PATH" bash --norc --noprofile -c '
  source "$1"
  compopt() { :; }
  COMP_WORDS=(dunmarrow-save sh)
  COMP_CWORD=1
  _dunmarrow_save dunmarrow-save
  printf "%s\n" "${COMPREPLY[@]}"
' bash "$script" 2>&1)
if [ "$no_framework" != "show" ]; then
  echo "FAIL: without bash-completion: '$no_framework', expected 'show'" >&2
  failures=$((failures + 1))
fi

cd /
if [ "$failures" -ne 0 ]; then
  echo "completion test: $failures failed" >&2
  exit 1
fi
echo "completion test: all passed"
