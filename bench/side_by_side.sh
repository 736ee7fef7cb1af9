#!/bin/sh
# Whole processes side by side over the same saves, interleaved, each the
# median of RUNS runs (9 unless given): dd bs=1M (the read limit), rg -c -F
# and grep -c -F with hero 2's key, and dunmarrow-save heroes 1 and money 1;
# each with its ratio to dd and to rg on the same save. The saves: none of
# the keys nor the markers, of 256 MiB and (SIZES="256 2047") 2047 MiB; and
# the two made to catch the searches out (near misses of hero 1's key, a
# hero marker of two zeros over zeros). Warm (page cache) and, with COLD=1,
# cold: the save dropped from the page cache (dd iflag=nocache) before
# every run. Peak memory from /usr/bin/time. Pin it: taskset -c 2,3 ...
# Usage: bench/side_by_side.sh [path to dunmarrow_bench]
set -eu
bench=${1:-build/bench/bench/dunmarrow_bench}
tool=$(cd "$(dirname "$bench")/../src/programs" && pwd)/dunmarrow-save
runs=${RUNS:-9}
sizes=${SIZES:-256}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT INT TERM

# The saves and their folders, with the in-process figures of the searches.
"$bench" --keep_saves="$dir" --benchmark_filter='256MiB|nearmiss|zeromarker'
for size in $sizes; do
  [ "$size" = 256 ] && continue
  # A larger save of the same bytes, in a folder of its own.
  mkdir -p "$dir/empty${size}M"
  cp "$dir/empty256M/language.dat" "$dir/empty${size}M/"
  copies=$(((size + 255) / 256))
  for copy in $(seq "$copies"); do cat "$dir/save256M.sav"; done 2>/dev/null |
    head -c $((size * 1048576)) >"$dir/empty${size}M/save0.sav" || true
done

now() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# One run of each command per round, the file dropped first when cold.
compare() {
  folder=$1
  file=$folder/save0.sav
  set -- "dd if=$file of=/dev/null bs=1M" \
    "rg -c -F HERO2#DMK# $file" \
    "env LC_ALL=C grep -c -F HERO2#DMK# $file" \
    "$tool --dir $folder --json heroes 1" \
    "$tool --dir $folder --json money 1"
  names="dd rg grep heroes money"
  rm -f "$dir"/t.*
  cat "$file" >/dev/null
  round=0
  while [ "$round" -lt "$runs" ]; do
    k=0
    for command in "$@"; do
      k=$((k + 1))
      [ "${COLD:-0}" = 1 ] && dd if="$file" iflag=nocache count=0 2>/dev/null
      start=$(now)
      $command >/dev/null 2>&1 || true
      echo $(($(now) - start)) >>"$dir/t.$k"
    done
    round=$((round + 1))
  done
  dd_ns=$(median <"$dir/t.1")
  rg_ns=$(median <"$dir/t.2")
  k=0
  for command in "$@"; do
    k=$((k + 1))
    ns=$(median <"$dir/t.$k")
    peak=$(/usr/bin/time -f %M $command 2>&1 >/dev/null | tail -1)
    name=$(echo "$names" | cut -d' ' -f"$k")
    awk -v c="$name" -v t="$ns" -v d="$dd_ns" -v r="$rg_ns" -v m="$peak" 'BEGIN {
        printf "  %-7s %9.1f ms  %5.2fx dd  %5.2fx rg  %7.1f MiB peak\n",
          c, t / 1e6, t / d, t / r, m / 1024 }'
  done
}

for folder in "$dir"/empty*M "$dir"/nearmiss256M "$dir"/zeromarker256M; do
  echo "$(basename "$folder") ($(wc -c <"$folder/save0.sav") bytes)${COLD:+, cold}:"
  compare "$folder"
done
