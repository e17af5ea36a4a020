#!/usr/bin/env bash
# Instructions a row of turbocalc-sweep, counted by valgrind's callgrind, on the table of
# bench/sweep.sh: plain; with --map docs/map.csv; with a map of ten times its points (the same
# lines and islands, nine points put between each two, so the same shape); with --eff-from-map;
# and a table of power targets (--afr 12 --bsfc 0.5) without and with --eff-from-map. Each run
# is counted at N and 2N rows and the difference divided by N, so that what a run does once
# (reading the map, making its grid) is left out: what the figures measure is the work of one
# more row, the ratios against the plain sweep's (the targets' against the targets' without a
# map, whose own search for the pressure is most of a target row's work). The goals:
# --map and the large map within 1.3x, --eff-from-map and the targets with it within 2x. The
# targets' ratios are against the same targets without a map.
#
#   bench/map.sh [path/to/turbocalc-sweep] [N, default 10000]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/turbocalc-sweep}
rows=${2:-10000}
[ -x "$bin" ] || { echo "no $bin: build it first" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "valgrind is needed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=bench/table.sh
. bench/table.sh

targets() { # rows file: power targets from 3000 to 7000 rpm, a third intercooled
  awk -v n="$1" 'BEGIN {
    print "rpm,tempin,sucvac,cid,voleff,compreff,tempman,hp"
    for (i = 0; i < n; i++) {
      rpm = 3000 + i % 4000
      printf "%d,%d,%.1f,122,%d,%d,%s,%d\n", rpm, 70 + i % 20, 0.5 + i % 10 / 10, 85 + i % 10,
        60 + i % 15, (i % 3 ? "" : 100 + i % 40), rpm * (0.034 + (i % 7) * 0.002)
    }
  }' >"$2"
}

# docs/map.csv with nine points put evenly between each two of a dataset: the same lines.
awk -F, '
  function flush() { if (n) { for (k = 1; k < n; k++) for (s = 0; s < 10; s++)
                                printf "%s,%s,%.6f,%.6f\n", kind, label,
                                  f[k] + (f[k + 1] - f[k]) * s / 10, r[k] + (r[k + 1] - r[k]) * s / 10
                              printf "%s,%s,%s,%s\n", kind, label, f[n], r[n] }
                   n = 0 }
  /^#/ || /^kind/ { print; next }
  $1 != kind || $2 != label { flush(); kind = $1; label = $2 }
  { n++; f[n] = $3; r[n] = $4 }
  END { flush() }' docs/map.csv >"$work/large.csv"

count() { # table args...: instructions of one run
  local t=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file="$work/cg" "$bin" "$@" <"$t" 2>&1 >/dev/null |
    awk '/refs:/ { gsub(",", "", $NF); print $NF }'
}

table "$rows" "$work/t1.csv"
table $((rows * 2)) "$work/t2.csv"
targets "$rows" "$work/g1.csv"
targets $((rows * 2)) "$work/g2.csv"
plain=""
target=""
printf '%-34s %14s %8s\n' run "instr/row" ratio
run() { # name tables-prefix args...
  local name=$1 t=$2 a b per base
  shift 2
  a=$(count "$work/${t}1.csv" "$@")
  b=$(count "$work/${t}2.csv" "$@")
  per=$(((b - a) / rows))
  if [ "$t" = t ]; then
    base=${plain:-$per}
    plain=$base
  else
    base=${target:-$per}
    target=$base
  fi
  printf '%-34s %14d %8.2f\n' "$name" "$per" "$(awk -v p="$per" -v q="$base" 'BEGIN { print p / q }')"
}
run "sweep" t
run "sweep --map docs/map.csv" t --map docs/map.csv
run "sweep --map (10x the points)" t --map "$work/large.csv"
run "sweep --map --eff-from-map" t --map docs/map.csv --eff-from-map
run "targets" g --afr 12 --bsfc 0.5
run "targets --map" g --afr 12 --bsfc 0.5 --map docs/map.csv
run "targets --map --eff-from-map" g --afr 12 --bsfc 0.5 --map docs/map.csv --eff-from-map
run "targets --map (10x) --eff-from-map" g --afr 12 --bsfc 0.5 --map "$work/large.csv" --eff-from-map
