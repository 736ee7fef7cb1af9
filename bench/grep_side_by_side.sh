#!/bin/sh
# Runs the searches over the 256 MiB save and then times grep -c -F with the
# same needles over the same file, read from the page cache.
# Usage: bench/grep_side_by_side.sh [path to dunmarrow_bench]
set -eu
bench=${1:-build/bench/bench/dunmarrow_bench}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT INT TERM

"$bench" --keep_saves="$dir" --benchmark_filter='256MiB'
file="$dir/save256M.sav"
cat "$file" >/dev/null
bytes=$(wc -c <"$file")
for needle in 'HERO2#DMK#' '$PURSE$'; do
  best=""
  for run in 1 2 3 4 5; do
    start=$(date +%s%N)
    LC_ALL=C grep -c -F -- "$needle" "$file" >/dev/null || true
    end=$(date +%s%N)
    took=$((end - start))
    if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
  done
  awk -v n="$needle" -v b="$bytes" -v t="$best" \
    'BEGIN { printf "grep -c -F %-12s %8.1f ms %8.0f MB/s\n", n, t / 1e6, b / (t / 1e9) / 1e6 }'
done
