#!/usr/bin/env bash
# Seconds and peak memory of turbocalc-log over logs of 1,000,000 and 4,000,000 rows of twelve
# columns, beside a floor built here from bench/floor-log.cpp (the lines split at their commas
# and each cell of the seven columns used read as a number). The logs: one long pull after
# another (every row in a pull), and one whose speed never rises enough to end a pull (every
# row held by the filter). The goals: within 2x the floor; memory held by the bins, flat in the
# rows.
#
#   bench/log.sh [path/to/turbocalc-log]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/turbocalc-log}
[ -x "$bin" ] || { echo "no $bin: build it first" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is needed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"${CXX:-c++}" -std=c++17 -O3 -o "$work/floor" bench/floor-log.cpp

log() { # rows kind file: kind "pulls" rises from 2000 to 7000 rpm and starts again; "flat"
  #       stays within 40 rpm and rises only at its end, so that the whole log is one pull
  awk -v n="$1" -v kind="$2" 'BEGIN {
    print "Time,RPM,TPS,MAP,IAT,MAF,Baro,Lambda,Knock,Timing,Inj,Volts"
    for (i = 0; i < n; i++) {
      rpm = kind == "flat" ? 3000 + i % 40 : 2000 + i % 5000
      if (kind == "flat" && i >= n - 10)
        rpm = 3100 + (i - n + 10) * 50
      printf "%.2f,%d,%d,%.1f,%.1f,%.2f,%.1f,%.3f,%d,%.1f,%.2f,%.2f\n", i * 0.01, rpm, 100,
        150 + i % 97 / 10, 40 + i % 13 / 10, 100 + i % 251 / 10, 98.5, 0.8 + i % 7 / 100, 0,
        12 + i % 9 / 10, 8 + i % 17 / 10, 13.8
    }
  }' >"$3"
}

args=(--rpm RPM --throttle TPS --manifold MAP:kpa --iat IAT:C --maf MAF:g/s --baro Baro:kpa
  --litres 2.0 --tempin 77)

# timed NAME COMMAND...: one run on $work/log.csv, a line of the table.
timed() {
  local name=$1 secs kb
  shift
  /usr/bin/time -f '%e %M' -o "$work/time" "$@" <"$work/log.csv" >"$work/out" 2>"$work/err" ||
    { cat "$work/err" >&2; exit 1; }
  read -r secs kb <"$work/time"
  last=$secs
  printf '%-9s %-7s %-16s %9s %12s\n' "$rows" "$kind" "$name" "$secs" "$kb"
}

last=0
ratios=()
printf '%-9s %-7s %-16s %9s %12s\n' rows log run seconds "peak KB"
for rows in 1000000 4000000; do
  for kind in pulls flat; do
    log "$rows" "$kind" "$work/log.csv"
    timed "floor" "$work/floor" RPM TPS MAP IAT MAF Baro
    floor=$last
    timed "turbocalc-log" "$bin" "${args[@]}" --min-rows 1
    ratios+=("$rows $kind $(awk -v a="$last" -v b="$floor" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')")
  done
done
for r in "${ratios[@]}"; do
  read -r rows kind ratio <<<"$r"
  echo "turbocalc-log is ${ratio}x the floor on $rows rows ($kind) (goal: at most 2x)"
done
