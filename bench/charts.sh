#!/usr/bin/env bash
# The size of turbocalc-sweep's charts and page, and its peak memory, over tables of 1,000 to
# 1,000,000 rows on docs/map.csv: --svg, --svg-rpm and --html. Above the 5000 points a chart
# draws whole, the files stay the chart's size, not the table's, and so does the memory (the
# points go to a scratch file as the table is read, and are read back for each chart).
#
#   bench/charts.sh [path/to/turbocalc-sweep]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/turbocalc-sweep}
[ -x "$bin" ] || { echo "no $bin: build it first" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is needed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

table() { # rows file: a sweep that goes over the map again and again
  awk -v n="$1" 'BEGIN {
    print "tempin,sucvac,presout,presman,rpm,cid,voleff,compreff"
    for (i = 0; i < n; i++)
      printf "80,0,%.2f,%.2f,%d,122,90,70\n", 6 + i * 37 % 160 / 10, 5 + i * 37 % 160 / 10,
        2000 + i * 13 % 5000
  }' >"$2"
}

printf '%9s  %12s %12s %12s  %10s\n' rows svg svg-rpm html "peak KB"
for rows in 1000 10000 100000 1000000; do
  table "$rows" "$work/t.csv"
  /usr/bin/time -f '%M' -o "$work/time" "$bin" --map docs/map.csv --svg "$work/c.svg" \
    --svg-rpm "$work/r.svg" --html "$work/p.html" --output "$work/out.csv" "$work/t.csv" \
    2>/dev/null
  printf '%9d  %12d %12d %12d  %10d\n' "$rows" "$(wc -c <"$work/c.svg")" \
    "$(wc -c <"$work/r.svg")" "$(wc -c <"$work/p.html")" "$(cat "$work/time")"
done
