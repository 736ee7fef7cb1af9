#!/usr/bin/env bash
# compare_tools.sh LINUX_BUILD WEB_BUILD: the web build's dunmarrow-save and
# dunmarrow-lang (scripts for node) against the Linux build's, each command
# line run by both in a fresh copy of the demo folder: standard output,
# standard error, exit status and every file of the folder afterwards must
# be the same. So must the table and the demo saves the two builds made.
set -uo pipefail
linux=$(cd "$1" && pwd)
web=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

commands=(
  "save --help" "save --version" "save slots" "save --json slots" "save heroes 1"
  "save --json heroes 1" "save --lang ru heroes 3" "save heroes 2" "save heroes 4"
  "save heroes 5" "save heroes 7" "save show 1 rowan" "save --json show 1 2" "save show 4 13"
  "save set 1 2 life=77 wisdom=88" "save set 1 2 life=77 --dry-run"
  "save --json set 1 2 experience=7000 --backup" "save set 1 rowan life=999"
  "save set 1 2 --grant-talent" "save set 3 1 experience=0xffffffff --backup"
  "save money 1" "save --json money 1" "save money 1 --set 12345 --backup"
  "save money 3 --find 100" "save money 3" "save set 9 1 life=1" "save frob"
  "save set --help" "save money --help" "save apply --help" "save diff save0.sav save1.sav"
  "save --json diff save0.sav save2.sav" "save diff save0.sav nowhere.sav"
  "save heroes save9.sav" "save --dir nowhere slots" "save --dir save0.sav slots"
  "save --list-commands" "save --list-fields" "save --list-heroes"
  "lang --help" "lang --version" "lang check language.dat" "lang dump language.dat"
  "lang check save0.sav" "lang build --help" "lang dump"
)
# A document for apply, edited as a player would.
apply_line="save --json heroes 1 > h.json && sed -i 's/\"life\": [0-9]*/\"life\": 201/' h.json && \$save apply 1 h.json --backup"

run_side() {  # BUILD SUFFIX FOLDER COMMAND...
  local build=$1 suffix=$2 folder=$3 line=$4
  rm -rf "$folder" && mkdir -p "$folder" && cp "$build/demo/"* "$folder/"
  local save="$build/src/programs/dunmarrow-save$suffix" lang="$build/tools/dunmarrow-lang$suffix"
  if [ -n "$suffix" ]; then save="node $save" lang="node $lang"; fi
  local program=${line%% *} args=${line#* }
  local exe=$save
  [ "$program" = lang ] && exe=$lang
  (cd "$folder" && env -i PATH=/usr/bin:/bin HOME=/nowhere XDG_DATA_HOME=/nowhere \
     XDG_DATA_DIRS=/nowhere save="$save" bash -c "$exe $args" >../out 2>../err; echo $? >../status)
  (cd "$folder" && for f in $(ls -A | sort); do echo "$f $(sha1sum <"$f")"; done) >"$folder.files"
  sed -i "s#$build#BUILD#g; s#\\.js\\b##g" "$folder/../out" "$folder/../err"
}

status=0
compare() {
  local line=$1
  run_side "$linux" "" "$work/linux/folder" "$line"
  run_side "$web" ".js" "$work/web/folder" "$line"
  for what in out err status folder.files; do
    if ! cmp -s "$work/linux/$what" "$work/web/$what"; then
      echo "compare tools: [$line] $what differs:"
      diff "$work/linux/$what" "$work/web/$what" | head -5
      status=1
    fi
  done
}
mkdir -p "$work/linux" "$work/web"
for line in "${commands[@]}"; do compare "$line"; done
compare "$apply_line"

for file in data/language.dat $(cd "$linux" && ls demo/*); do
  if ! cmp -s "$linux/$file" "$web/$file"; then
    echo "compare tools: the builds made $file differently"
    status=1
  fi
done
echo "compare tools: $((${#commands[@]} + 1)) command lines, $([ $status = 0 ] && echo same || echo DIFFERENT)"
exit $status
