# shellcheck shell=bash
# Sourced by the benchmarks: table ROWS FILE writes the benchmarks' sweep table, a logged pull's
# rows as they change (each row changes most of its inputs or one).
table() {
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
