#!/bin/sh
# Runs the searches over the 256 MiB save and then times, from the shell and
# best of five, grep -c -F with the same needles over the same file, read
# from the page cache, and dunmarrow-save heroes on the same save without a
# hero and with the party at its end, with its peak memory.
# Usage: bench/grep_side_by_side.sh [path to dunmarrow_bench]
set -eu
bench=${1:-build/bench/bench/dunmarrow_bench}
tool=$(dirname "$bench")/../src/programs/dunmarrow-save
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT INT TERM

"$bench" --keep_saves="$dir" --benchmark_filter='256MiB'
file="$dir/save256M.sav"
cat "$file" >/dev/null
bytes=$(wc -c <"$file")

# The best wall time of five runs of the command, in nanoseconds.
best_of_five() {
  best=""
  for run in 1 2 3 4 5; do
    start=$(date +%s%N)
    "$@" >/dev/null || true
    end=$(date +%s%N)
    took=$((end - start))
    if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
  done
  echo "$best"
}

for needle in 'HERO2#DMK#' '$PURSE$'; do
  best=$(best_of_five env LC_ALL=C grep -c -F -- "$needle" "$file")
  awk -v n="$needle" -v b="$bytes" -v t="$best" \
    'BEGIN { printf "grep -c -F %-24s %8.1f ms %8.0f MB/s\n", n, t / 1e6, b / (t / 1e9) / 1e6 }'
done
for folder in empty256M party256M; do
  cat "$dir/$folder/save0.sav" >/dev/null
  best=$(best_of_five "$tool" --dir "$dir/$folder" --json heroes 1)
  # GNU time tells the peak resident memory in KiB.
  peak=0
  if [ -x /usr/bin/time ]; then
    peak=$(/usr/bin/time -f %M "$tool" --dir "$dir/$folder" --json heroes 1 2>&1 >/dev/null)
  fi
  awk -v n="$folder" -v t="$best" -v m="$peak" \
    'BEGIN { printf "dunmarrow-save heroes %-13s %8.1f ms %8.1f MiB peak\n", n, t / 1e6, m / 1024 }'
done
