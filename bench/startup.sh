#!/usr/bin/env bash
# Counts the instructions (valgrind's callgrind: repeatable, whatever else the machine does) of
# a scripted one-pass session and a 1000-pass session of build/turbocalc, beside the floor: a C
# program that only copies the same bytes from stdin to stdout. Prints the figures and whether
# they meet the targets: one pass within 1.5x the floor, each further pass under 60,000. Then
# counts the writes of a one-pass session typed at a pseudo-terminal (strace): one a wait (eight
# numbers and two keys), and at most one more at exit.
#
#   bench/startup.sh [path/to/turbocalc]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/turbocalc}
command -v valgrind >/dev/null || { echo "valgrind is needed" >&2; exit 2; }
command -v strace >/dev/null || { echo "strace is needed" >&2; exit 2; }
[ -x "$bin" ] || { echo "no $bin: build it first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/floor" bench/floor.c

first='80\n1.0\n15\n12\n5000\n350\n85\n70\nn\n'
printf '%b' "${first}q\n" >"$work/one.txt"
{
  printf '%b' "$first"
  for ((k = 1; k < 1000; k++)); do printf 'e\n3\n%d\n' $((10 + k % 20)); done
  printf 'q\n'
} >"$work/many.txt"

# Instructions of one run, as callgrind counts them.
count() {
  local input=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" <"$input" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

floor1=$(count "$work/one.txt" "$work/floor")
one=$(count "$work/one.txt" "$bin")
floor1000=$(count "$work/many.txt" "$work/floor")
many=$(count "$work/many.txt" "$bin")
perpass=$(((many - one) / 999))

printf '%-34s %12s\n' "floor, one-pass input" "$floor1" \
  "turbocalc, one pass" "$one" \
  "floor, 1000-pass input" "$floor1000" \
  "turbocalc, 1000 passes" "$many" \
  "turbocalc, each further pass" "$perpass"
ratio=$(awk -v a="$one" -v b="$floor1" 'BEGIN { printf "%.2f", a / b }')
echo "one pass is ${ratio}x the floor (target: at most 1.5x)"
echo "each further pass: $perpass instructions (target: under 60000)"
ok=1
awk -v r="$ratio" 'BEGIN { exit !(r <= 1.5) }' || ok=0
((perpass < 60000)) || ok=0

# The writes at a terminal: each reply typed once its prompt is shown, as a person would.
python3 bench/writes.py "$bin" "$work/writes.log"
writes=$(grep -c '^write(1,' "$work/writes.log")
echo "writes of a one-pass session at a terminal: $writes (target: at most 11, one a wait and one at exit)"
((writes <= 11)) || ok=0
if ((ok)); then
  echo "targets met"
else
  echo "targets missed"
  exit 1
fi
