#!/usr/bin/env bash
# Rows a second and peak memory of turbocalc-sweep over tables of 100,000 and 1,000,000 rows,
# plain, with --map, with --map and --eff-from-map, and with --svg, beside a floor built here
# from bench/floor-sweep.cpp: the same table parsed, each row computed with float stores and
# written with printf (and, as a second floor, with std::to_chars), byte for byte the sweep's
# output. Each row changes most of its inputs or one, as a logged pull does. The goals: the plain
# sweep within 1.2x the to_chars floor (in seconds, and in instructions below), memory flat in
# the rows with --svg and --compare too (a chart's points go to a scratch file, and the
# candidates keep running figures, not the rows).
#
#   bench/sweep.sh [path/to/turbocalc-sweep]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/turbocalc-sweep}
[ -x "$bin" ] || { echo "no $bin: build it first" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is needed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"${CXX:-c++}" -std=c++17 -O3 -ffp-contract=off -o "$work/floor" bench/floor-sweep.cpp

# shellcheck source=bench/table.sh
. bench/table.sh

# timed ROWS NAME COMMAND...: one run, its output in $work/out.csv, a line of the table.
timed() {
  local rows=$1 name=$2 secs kb rate
  shift 2
  /usr/bin/time -f '%e %M' -o "$work/time" "$@" <"$work/t.csv" >"$work/out.csv"
  read -r secs kb <"$work/time"
  last=$secs
  [ "$(wc -l <"$work/out.csv")" -eq "${want:-$((rows + 1))}" ] ||
    { echo "$name: wrong row count" >&2; exit 1; }
  rate=$(awk -v r="$rows" -v s="$secs" 'BEGIN { printf "%.0f", (s > 0 ? r / s : 0) }')
  printf '%-9s %-22s %9s %12s %12s\n' "$rows" "$name" "$secs" "$rate" "$kb"
}

last=0
seconds=()
printf '%-9s %-22s %9s %12s %12s\n' rows run seconds rows/s "peak KB"
for rows in 100000 1000000; do
  table "$rows" "$work/t.csv"
  timed "$rows" "floor (printf)" "$work/floor"
  cp "$work/out.csv" "$work/floor.csv"
  timed "$rows" "floor (to_chars)" "$work/floor" --to-chars
  tochars=$last
  cmp -s "$work/out.csv" "$work/floor.csv" || { echo "the floors differ" >&2; exit 1; }
  timed "$rows" "sweep" "$bin"
  # In seconds on the larger table only: time's hundredths are too coarse for the smaller.
  [ "$rows" -lt 1000000 ] || seconds+=("$rows $(awk -v a="$last" -v b="$tochars" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')")
  cmp -s "$work/out.csv" "$work/floor.csv" || { echo "the sweep differs from the floor" >&2; exit 1; }
  timed "$rows" "sweep --map" "$bin" --map docs/map.csv
  timed "$rows" "sweep --eff-from-map" "$bin" --map docs/map.csv --eff-from-map
  timed "$rows" "sweep --svg" "$bin" --svg "$work/t.svg"
  # Three candidates ranked: the verdict, the rule, the header and a row each, whatever the
  # rows; its memory flat in them.
  want=6 timed "$rows" "sweep --compare (3)" "$bin" --compare --candidate docs/map-small.csv \
    --candidate docs/map.csv --candidate docs/map-large.csv
done 2> >(grep -v -e '--eff-from-map: the map gives no efficiency' -e 'no candidate holds every point' >&2)

for r in "${seconds[@]}"; do
  read -r rows ratio <<<"$r"
  echo "the plain sweep is ${ratio}x the to_chars floor in seconds on $rows rows (goal: at most 1.2x)"
done

# The same comparison in instructions (valgrind's callgrind: repeatable, whatever else the
# machine runs), on 50,000 rows. The goal: the plain sweep within 1.2x the to_chars floor.
if command -v valgrind >/dev/null; then
  table 50000 "$work/t.csv"
  instructions() {
    valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$@" <"$work/t.csv" \
      2>&1 >/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
  }
  floor=$(instructions "$work/floor" --to-chars)
  sweep=$(instructions "$bin")
  printf '%-9s %-22s %14s\n' 50000 "floor (to_chars)" "$floor instructions" 50000 sweep \
    "$sweep instructions"
  ratio=$(awk -v a="$sweep" -v b="$floor" 'BEGIN { printf "%.2f", a / b }')
  echo "the plain sweep is ${ratio}x the to_chars floor in instructions (goal: at most 1.2x)"
fi
