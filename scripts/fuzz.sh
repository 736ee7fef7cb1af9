#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehavior-
# Sanitizer) and runs each for SECONDS (default 60) on a copy of its seeds.
# Exits 1 when any target crashes or breaks an invariant; the input that did
# it is kept in build/fuzz/artifacts.
#
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
bash "$top/scripts/deps.sh" --fuzz
cd "$top"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target dm_fuzzers

artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
for program in build/fuzz/fuzz/*_fuzz; do
  name=$(basename "$program" _fuzz)
  # A target without seeds of its own shares those of its input surface.
  seeds=fuzz/corpus/$name
  [ -d "$seeds" ] || seeds=fuzz/corpus/${name%%_*}
  corpus=$work/$name
  mkdir -p "$corpus"
  cp "$seeds"/* "$corpus"/
  options=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/$name-")
  # language.dat is one record of 7786 bytes; a little more shows that the
  # rest is ignored.
  case $name in language*) options+=(-max_len=8192) ;; esac
  log=$work/$name.log
  if "$program" "${options[@]}" "$corpus" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "$name: ${runs:-?} runs, no crash"
    passed=$((passed + 1))
  else
    echo "$name: FAILED" >&2
    tail -n 60 "$log" >&2
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
