#!/usr/bin/env bash
# The bash completion of dunmarrow-save, run the way bash runs it at a Tab:
# command lines split into COMP_WORDS as readline splits them, then the
# candidates in COMPREPLY compared with the expected ones. What the program
# takes (commands, options, fields, heroes, slots) is asked of the program
# itself, so that a command or field it gains and the completion misses
# fails here. The cases run with bash-completion loaded, then once more in a
# bare shell without it (BASH_COMPLETION "none", the way the test runs itself).
#
#   completion_test.sh BASH_COMPLETION|none COMPLETION_SCRIPT PROGRAM DEMO_FOLDER
#
# DEMO_FOLDER is the build's demo folder: its language.dat, and its save0.sav,
# which holds every hero of the table but the last.
set -euo pipefail
if [ $# -ne 4 ]; then
  echo "usage: $0 BASH_COMPLETION|none COMPLETION_SCRIPT PROGRAM DEMO_FOLDER" >&2
  exit 2
fi
# The test changes folders, and runs itself.
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
self=$(absolute "$0")
framework=$1
script=$(absolute "$2")
program=$(absolute "$3")
demo=$(cd "$4" && pwd)
table=$demo/language.dat
mode="with bash-completion"
if [ "$framework" = none ]; then
  mode="without bash-completion"
  framework=''
fi
for file in $framework "$script" "$program" "$table"; do
  [ -r "$file" ] || { echo "completion test: cannot read $file" >&2; exit 1; }
done
# The completion runs the program by the name on the command line.
PATH=$(dirname "$program"):$PATH

work=$(mktemp -d "${TMPDIR:-/tmp}/dunmarrow-completion-XXXXXX")
trap 'rm -rf "$work"' EXIT
# Folders of saves, each with its table, beside things that only look like
# saves; in "renamed" the table names slot 1 first.sav instead of save0.sav.
mkdir -p "$work/saves/save5.sav" "$work/home/games" "$work/my saves" "$work/empty" \
         "$work/renamed" "$work/bin"
cp "$demo/save0.sav" "$work/saves/save0.sav"
touch "$work/saves/save3.sav" "$work/saves/save9.sav" \
      "$work/saves/save1.sav.bak" "$work/saves/notes.txt"
touch "$work/home/games/save7.sav" "$work/my saves/save2.sav"
cp "$demo/save0.sav" "$work/renamed/first.sav"
touch "$work/renamed/save0.sav" "$work/renamed/save3.sav"
for folder in saves home/games "my saves" empty; do
  cp "$table" "$work/$folder/language.dat"
done
# Same length, so the table stays whole.
LC_ALL=C sed 's/save0\.sav/first.sav/g' "$table" >"$work/renamed/language.dat"
if [ "$("$program" --dir "$work/renamed" --list-slots | head -1)" != "1 first.sav" ]; then
  echo "completion test: the renamed table names no first.sav" >&2
  exit 1
fi
# The program with an option it does not have yet, one that takes a value.
cat >"$work/bin/dunmarrow-save" <<EOF
#!/bin/sh
if [ "\$1" = --list-options ]; then
  "$program" "\$@" && echo "--colour WHEN"
  exit
fi
exec "$program" "\$@"
EOF
chmod +x "$work/bin/dunmarrow-save"
newer=$work/bin/dunmarrow-save

# bash-completion is written for an interactive shell: neither errexit nor
# nounset, and compopt only works inside a completion bash started itself.
set +eu
if [ -n "$framework" ]; then
  # shellcheck disable=SC1090
  source "$framework"
fi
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
# and a run of unquoted "=" stands as a word of its own; at the end of the
# line it is the word of the Tab.
split_line() {
  local line=$1 word='' quote='' c k after_equals=''
  words=()
  for ((k = 0; k < ${#line}; k++)); do
    c=${line:k:1}
    if [ -n "$quote" ]; then
      word+=$c
      [ "$c" = "$quote" ] && quote=''
    elif [ "$c" = = ]; then
      if [ -n "$after_equals" ]; then
        words[${#words[@]} - 1]+=$c
      else
        [ -n "$word" ] && words+=("$word")
        words+=("=")
      fi
      word=''
      after_equals=1
      continue
    elif [ "$c" = "'" ] || [ "$c" = '"' ]; then
      word+=$c
      quote=$c
    elif [ "$c" = ' ' ]; then
      [ -n "$word" ] && words+=("$word")
      word=''
    else
      word+=$c
    fi
    after_equals=''
  done
  [ -n "$after_equals" ] || words+=("$word")
}

failures=0
failed() {
  echo "FAIL ($mode): $*" >&2
  failures=$((failures + 1))
}

# A Tab at the end of the line: COMPREPLY, the options the completion set,
# and nothing on standard error.
complete_line() {
  local line=$1 words=()
  split_line "$line"
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMP_WORDS=("${words[@]}")
  COMP_CWORD=$((${#words[@]} - 1))
  COMPREPLY=()
  options=''
  _dunmarrow_save "${words[0]}" 2>"$work/bin/errors"
  [ -s "$work/bin/errors" ] && failed "'$line' writes: $(cat "$work/bin/errors")"
}

# Lines sorted, on one line.
sorted() { LC_ALL=C sort | paste -sd' '; }
# The candidates, sorted, on one line.
expect() {
  local line=$1 want=$2 got
  complete_line "$line"
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sorted)
  [ "$got" = "$want" ] || failed "'$line': got '$got', expected '$want'"
}
# The candidates as bash shows them, when the completion asks not to sort.
in_order() {
  local line=$1 want=$2 got
  complete_line "$line"
  got=$(printf '%s\n' "${COMPREPLY[@]}" | paste -sd' ')
  if [ "$got" != "$want" ] || [[ $options != *nosort* ]]; then
    failed "'$line': got '$got' (options:$options), expected '$want' unsorted"
  fi
}

# The lists as the program gives them, sorted as expect() sorts.
commands=$("$program" --list-commands | awk '{print $1}' | sorted)
fields=$("$program" --list-fields | awk '{print $1 "="}' | sorted)
languages=$("$program" --list-languages | sorted)
option_names() { "$program" --list-options "$@" | awk '{print $1}' | sorted; }
[ "$(wc -w <<<"$commands")" -ge 7 ] || { echo "FAIL: too few commands" >&2; exit 1; }
valued=$("$program" --list-options | awk 'NF == 2 {print $1}')
[ "$(wc -l <<<"$valued")" -ge 4 ] || { echo "FAIL: too few options with a value" >&2; exit 1; }

cd "$work/saves"
expect 'dunmarrow-save ' "$commands"
expect 'dunmarrow-save s' 'set show slots'
expect 'dunmarrow-save r' 'restore'
expect 'dunmarrow-save a' 'apply'
expect 'dunmarrow-save --' "$(option_names)"
expect 'dunmarrow-save money 1 --' "$(option_names money)"
expect 'dunmarrow-save set 1 --d' '--dir --dry-run'
expect 'dunmarrow-save --lang ' "$languages"
expect 'dunmarrow-save --lang=' "$languages"
expect 'dunmarrow-save --lang=r' 'ru'
expect 'dunmarrow-save --dir ../e' '../empty'
expect 'dunmarrow-save --dir=../e' '../empty'
expect 'dunmarrow-save --dir=' 'save5.sav'
# Every option with a value: the value is no command, and only --dir and
# --lang have values to offer.
for option in $valued; do
  expect "dunmarrow-save $option 5 s" 'set show slots'
  expect "dunmarrow-save $option=5 s" 'set show slots'
  case $option in
    --dir | --lang) ;;
    *) expect "dunmarrow-save money 1 $option " ''
       expect "dunmarrow-save money 1 $option=" '' ;;
  esac
done
expect 'dunmarrow-save --json= ' "$commands"
expect 'dunmarrow-save --json=' ''
# An option the program gains is completed as it lists it, with the program
# named on the command line.
expect "$newer --c" '--colour'
expect "$newer --colour " ''
expect "$newer --colour auto s" 'set show slots'
expect "$newer --colour=auto heroes " '1 4 save0.sav save3.sav'
expect "$newer heroes --colour auto " '1 4 save0.sav save3.sav'

expect 'dunmarrow-save set 1 1 ' "$fields"
expect 'dunmarrow-save set 1 1 li' 'life='
expect 'dunmarrow-save set 1 1 s' 'shock-resist= spell-resist= strength='
# Fields go on after the first, and an option between them changes nothing;
# a field already given, in any of its forms, is not offered again; where
# a value goes nothing is offered.
expect 'dunmarrow-save set 1 1 life=5 --dry-run ma' 'magic-points='
expect 'dunmarrow-save set 1 1 life=3 m' 'magic-points= morale='
expect 'dunmarrow-save set 1 1 life= m' 'magic-points= morale='
expect 'dunmarrow-save set 1 1 life=5 l' ''
expect 'dunmarrow-save set 1 1 1=5 l' ''
expect 'dunmarrow-save set 1 1 spell_resist=5 s' 'shock-resist= strength='
expect 'dunmarrow-save set 1 1 a=5 d=1 s' 'shock-resist= strength='
expect 'dunmarrow-save set 1 1 life=5' ''
expect 'dunmarrow-save set 1 1 life=' ''
expect 'dunmarrow-save set 1 1 life==' ''
expect 'dunmarrow-save money 1 --set ' ''
# Heroes by number and by name, in any case, the numbers in numeric order:
# those the slot's save holds (save0.sav all but Jory, 13), or every hero of
# the table where the slot has no save to read.
expect 'dunmarrow-save show 1 R' 'Rowan'
expect 'dunmarrow-save show 1 r' 'Rowan'
expect 'dunmarrow-save show 1 ISO' 'Isolde'
expect 'dunmarrow-save --lang ru show 1 Р' 'Рован'
expect 'dunmarrow-save --lang=ru show 1 р' 'Рован'
expect 'dunmarrow-save show 1 J' ''
in_order 'dunmarrow-save set 1 1' '1 10 11 12'
in_order 'dunmarrow-save set 3 1' '1 10 11 12 13'
in_order 'dunmarrow-save show 1 ' \
  '1 2 3 4 5 6 7 8 9 10 11 12 Rowan Isolde Garrick Maren Tobias Elspeth Corvin Brann Sela Aldous Wynn Hesper'
expect 'dunmarrow-save apply 1 notes' 'notes.txt'
# Slots of the folder: files only, those the folder's table names only.
expect 'dunmarrow-save heroes ' '1 4 save0.sav save3.sav'
expect 'dunmarrow-save restore ' '1 4 save0.sav save3.sav'
expect 'dunmarrow-save restore 1 ' ''
expect 'dunmarrow-save slots ' ''
expect 'dunmarrow-save money save' 'save0.sav save3.sav'
expect 'dunmarrow-save --lang ru heroes ' '1 4 save0.sav save3.sav'
expect 'dunmarrow-save heroes 1 ' ''
expect 'dunmarrow-save --dir ../renamed heroes ' '1 4 first.sav save3.sav'
expect 'dunmarrow-save --dir=../renamed show ' '1 4 first.sav save3.sav'
# A SLOT with a "/" is a path: any file or folder there.
expect 'dunmarrow-save show ../renamed/' \
  '../renamed/first.sav ../renamed/language.dat ../renamed/save0.sav ../renamed/save3.sav'
expect 'dunmarrow-save apply ../renamed/s' '../renamed/save0.sav ../renamed/save3.sav'
expect 'dunmarrow-save heroes ../sa' '../saves'
expect 'dunmarrow-save money ./n' './notes.txt'
expect 'dunmarrow-save show ../renamed/first.sav R' 'Rowan'
# The value of --dir is no command, wherever it stands and however it is written.
expect 'dunmarrow-save --dir ../empty s' 'set show slots'
expect 'dunmarrow-save --dir ../empty heroes ' ''
expect 'dunmarrow-save --dir=../empty heroes ' ''
expect 'dunmarrow-save heroes --dir ../empty ' ''
expect 'dunmarrow-save heroes --dir=../empty ' ''
# After "--" every word is an operand.
expect 'dunmarrow-save -- --d' ''
expect 'dunmarrow-save --json -- heroes ' '1 4 save0.sav save3.sav'
expect 'dunmarrow-save diff notes' 'notes.txt'
expect 'dunmarrow-save diff save0.sav save3' 'save3.sav'
expect 'dunmarrow-save diff a b ' ''

# The fields are offered without a blank after the "=".
complete_line 'dunmarrow-save set 1 1 dr'
[[ $options == *nospace* ]] || failed "the fields of set are completed with a blank after them"

if [ -n "$framework" ]; then
  # A folder written as the shell reads it: bash-completion resolves it.
  expect "dunmarrow-save --dir '../my saves' show " '3 save2.sav'
  HOME=$work/home expect 'dunmarrow-save --json --dir ~/games set ' '8 save7.sav'

  # bash-completion loads the script by the program's name.
  if [ "$(complete -p dunmarrow-save 2>/dev/null)" != "complete -F _dunmarrow_save dunmarrow-save" ]; then
    failed "the script does not register _dunmarrow_save for dunmarrow-save"
  fi

  # The same cases in a shell without bash-completion.
  if ! env -i PATH="$PATH" bash --norc --noprofile "$self" none "$script" "$program" "$demo"; then
    failures=$((failures + 1))
  fi
fi

cd /
if [ "$failures" -ne 0 ]; then
  echo "completion test ($mode): $failures failed" >&2
  exit 1
fi
echo "completion test ($mode): all passed"
