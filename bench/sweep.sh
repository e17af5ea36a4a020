#!/usr/bin/env bash
# Rows a second and peak memory of turbocalc-sweep over tables of 10,000 and 100,000 rows,
# with and without the chart. Each row changes most of its inputs (a fresh first pass) or one
# (an edit), as a logged pull does. The goals: time that grows with the table, and memory flat
# but for the chart's points.
#
#   bench/sweep.sh [path/to/turbocalc-sweep]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/turbocalc-sweep}
[ -x "$bin" ] || { echo "no $bin: build it first" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is needed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

table() { # rows file
  awk -v n="$1" 'BEGIN {
    print "rpm,tempin,sucvac,presout,presman,cid,voleff,compreff,tempman"
    for (i = 0; i < n; i++) {
      if (i % 2)
        printf "%d,,,,,,,,%s\n", 2000 + i % 6000, (i % 3 ? "" : 110)
      else
        printf "%d,%d,%.1f,%.1f,%.1f,122,%d,%d,%s\n", 2000 + i % 6000, 70 + i % 20,
          0.5 + i % 30 / 10, 5 + i % 150 / 10, 4 + i % 140 / 10, 80 + i % 20, 60 + i % 15,
          (i % 3 ? "" : 100 + i % 40)
    }
  }' >"$2"
}

printf '%-8s %-6s %9s %12s %12s\n' rows chart seconds rows/s "peak KB"
for rows in 10000 100000; do
  table "$rows" "$work/t.csv"
  for chart in no yes; do
    args=()
    [ "$chart" = yes ] && args=(--svg "$work/t.svg")
    /usr/bin/time -f '%e %M' -o "$work/time" "$bin" "${args[@]}" "$work/t.csv" >"$work/out.csv"
    read -r secs kb <"$work/time"
    [ "$(wc -l <"$work/out.csv")" -eq $((rows + 1)) ] || { echo "wrong row count" >&2; exit 1; }
    rate=$(awk -v r="$rows" -v s="$secs" 'BEGIN { printf "%.0f", (s > 0 ? r / s : 0) }')
    printf '%-8s %-6s %9s %12s %12s\n' "$rows" "$chart" "$secs" "$rate" "$kb"
  done
done
