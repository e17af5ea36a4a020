#!/usr/bin/env python3
"""The sweep against the calculator's own dialogue, figure for figure, on random rows: a table
of random operating points, intercooled and not, each row changing one input or several or all
of them, goes through turbocalc-sweep, and the same points through one scripted run of
build/turbocalc (the first pass, then an edit for each line that changes; a row that changes
nothing is reported again). Every figure the report prints must be the sweep's byte for byte.
Run with a few hundred rows as a test, and with 100,000 or more in CI, on the optimised build.

    agree.py PATH-TO-TURBOCALC PATH-TO-TURBOCALC-SWEEP ROWS [SEED]
"""
import os
import random
import subprocess
import sys
import tempfile

COLUMNS = ["tempin", "sucvac", "presout", "presman", "rpm", "cid", "voleff", "compreff"]
FIGURES = ["presin", "compratio", "tempout", "tempman", "densityin", "densityout", "densityman",
           "flowin", "flowout", "flowman", "massflow", "corrflow"]
# Each input's range, for most rows; a few rows go beyond them.
RANGES = [(-20, 130), (0, 6), (-2, 45), (-3, 40), (500, 9500), (40, 600), (50, 120), (40, 90)]


def number(rng, low, high, far=True):
    """A reply as a person or a logger types it: 0 to 4 decimals, now and then an exponent,
    a zero, a minus zero or (far) a value far out."""
    roll = rng.random()
    if roll < 0.01:
        return rng.choice(["0", "-0", "0.0", "-0.0"])
    if roll < 0.02:
        return "%.3e" % rng.uniform(-1e4, 1e4) if far else "%.3e" % rng.uniform(low, high)
    return "%.*f" % (rng.randrange(5), rng.uniform(low, high))


def reply(rng, k):
    """Line k's reply; the vacuum stays below the air's pressure, which the sweep requires."""
    return number(rng, *RANGES[k], far=k != 1)


def table(rng, rows):
    """The rows: each one's eight replies and its intercooler outlet temperature or None."""
    out = []
    now = [reply(rng, k) for k in range(8)]
    cooled = None
    for n in range(rows):
        roll = rng.random()
        if n == 0 or roll < 0.05:
            now = [reply(rng, k) for k in range(8)]
            cooled = number(rng, 30, 160) if rng.random() < 0.5 else None
        elif roll < 0.15:
            cooled = None if cooled is not None and rng.random() < 0.5 else number(rng, 30, 160)
        elif roll < 0.97:
            for k in rng.sample(range(8), rng.choice([1, 1, 1, 2, 3])):
                now[k] = reply(rng, k)
        out.append((list(now), cooled))
    return out


def script(points):
    """The dialogue's replies for the points, and the number of reports before each point's."""
    replies, at, reports = [], [], 0
    was = None
    for values, cooled in points:
        nine = ["y", cooled] if cooled is not None else ["n"]
        if was is None:
            replies += values + nine
            reports += 1
        else:
            edits = [["e", str(k + 1), v] for k, v in enumerate(values) if v != was[0][k]]
            if cooled != was[1]:
                edits.append(["e", "9"] + nine)
            if not edits:
                edits = [["e", "0"]]
            for e in edits:
                replies += e
            reports += len(edits)
        at.append(reports - 1)
        was = (values, cooled)
    return "\n".join(replies + ["q"]) + "\n", at


def reports(path):
    """Each report's figures, in the sweep's column order."""
    out, cur = [], None
    with open(path, encoding="ascii") as f:
        for line in f:
            head, _, rest = line.partition(":")
            cells = rest.split()
            if line.startswith("\t\t\tTurbo Inlet"):
                cur = {}
            elif cur is None:
                continue
            elif head == "Pressure, psig":
                cur["presin"] = cells[0]
            elif head == "Temperature, deg F":
                cur["tempout"], cur["tempman"] = cells[1], cells[2]
            elif head == "Density, lb/ft3":
                cur["densityin"], cur["densityout"], cur["densityman"] = cells
            elif head == "Flow, ACFM":
                cur["flowin"], cur["flowout"], cur["flowman"] = cells
            elif head == "Mass Flow, lb/min":
                cur["massflow"] = cells[0]
            elif head == "Compression Ratio ":
                cur["compratio"] = cells[0]
            elif head == "Corrected Flow, lb/min":
                cur["corrflow"] = cells[0]
                out.append([cur[k] for k in FIGURES])
                cur = None
    return out


def main():
    calc, sweep, rows = sys.argv[1], sys.argv[2], int(sys.argv[3])
    seed = int(sys.argv[4]) if len(sys.argv) > 4 else 19
    points = table(random.Random(seed), rows)
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "t.csv")
        with open(path, "w", encoding="ascii") as f:
            f.write(",".join(COLUMNS + ["tempman"]) + "\n")
            for values, cooled in points:
                f.write(",".join(values + [cooled or ""]) + "\n")
        swept = os.path.join(tmp, "out.csv")
        with open(swept, "w") as out:
            r = subprocess.run([sweep, path], stdout=out, stderr=subprocess.PIPE, text=True,
                               check=False)
        if (r.returncode, r.stderr) != (0, ""):
            sys.exit("sweep: status %d, %r" % (r.returncode, r.stderr))
        replies, at = script(points)
        said = os.path.join(tmp, "report.txt")
        with open(said, "w") as out:
            r = subprocess.run([calc], input=replies, stdout=out, stderr=subprocess.PIPE,
                               text=True, check=False)
        if (r.returncode, r.stderr) != (0, ""):
            sys.exit("turbocalc: status %d, %r" % (r.returncode, r.stderr))
        told = reports(said)
        with open(swept, encoding="ascii") as f:
            head = f.readline().rstrip("\n").split(",")
            where = [head.index(k) for k in FIGURES]
            cooled = head.index("intercooled")
            bad = 0
            for n, line in enumerate(f):
                cells = line.rstrip("\n").split(",")
                got = [cells[k] for k in where]
                want = told[at[n]]
                yes = "y" if points[n][1] is not None else "n"
                if got != want or cells[cooled] != yes:
                    bad += 1
                    if bad <= 10:
                        print("row %d %s: sweep %s, dialogue %s" % (n + 1, points[n], got, want))
    if n + 1 != rows or len(told) != at[-1] + 1:
        sys.exit("%d rows written for %d, %d reports for %d" % (n + 1, rows, len(told),
                                                                 at[-1] + 1))
    if bad:
        sys.exit("%d of %d rows differ" % (bad, rows))
    print("%d rows: every figure the same" % rows)


if __name__ == "__main__":
    main()
