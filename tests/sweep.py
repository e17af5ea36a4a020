#!/usr/bin/env python3
"""turbocalc-sweep against the calculator itself: a table of a real pull gives, row by row, the
figures of the report that the same point gives when typed into the calculator on its own; bad
tables end with a message naming the row and column and write no result; the chart holds one
marker a point where its figures fall on the chart's axes. Each run is made under dash and sh.

    sweep.py PATH-TO-TURBOCALC PATH-TO-TURBOCALC-SWEEP
"""
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

COLUMNS = ["tempin", "sucvac", "presout", "presman", "rpm", "cid", "voleff", "compreff"]
FIGURES = ["presin", "compratio", "tempout", "tempman", "densityin", "densityout", "densityman",
           "flowin", "flowout", "flowman", "massflow", "corrflow"]

# A 2.0 L (122 cid) engine from 2500 to 7000 rpm: boost rising then tapering, VE and efficiency
# changing, intercooled in the middle of the pull only; empty cells keep the row before's value.
PULL = """# rpm first: the columns come in any order
rpm,tempin,sucvac,presout,presman,cid,voleff,compreff,tempman
2500,77,0.8,8.5,7.0,122,82,66,
3000,,0.9,12.0,10.5,,86,70,\r
3500,,1.0,15.5,14.0,,90,73,110

4000,,1.2,18.0,16.5,,93,74,115
4500,,1.3,19.0,17.5,,95,74,118
5000,,1.5,19.0,17.5,,96,73,120
5000,,1.5,19.0,17.5,,96,73,120
5500,,1.7,18.5,17.0,,95,71,122
6000,,1.9,17.5,16.0,,93,69,
6500,,2.1,16.5,15.0,,90,66,
7000,80,2.3,15.0,13.5,,86,63,
"""


def points(table):
    """The points of the table with every cell settled, as the calculator's replies."""
    lines = [l.rstrip("\r") for l in table.splitlines() if l.strip() and not l.startswith("#")]
    head = lines[0].split(",")
    now, out = {}, []
    for line in lines[1:]:
        row = dict(zip(head, line.split(",")))
        for c in COLUMNS:
            if row[c]:
                now[c] = row[c]
        out.append(([now[c] for c in COLUMNS], row.get("tempman", "")))
    return out


def alone(calc, values, cooled):
    """The figures of the report that one point gives, typed into the calculator on its own."""
    replies = "\n".join(values) + ("\ny\n%s\n" % cooled if cooled else "\nn\n") + "q\n"
    out = subprocess.run([calc], input=replies, capture_output=True, text=True, check=True).stdout
    rows = {}
    for line in out.splitlines():
        head, _, rest = line.partition(":")
        rows[head] = rest.split()
    return values + ["y" if cooled else "n", rows["Pressure, psig"][0],
                     rows["Compression Ratio "][0], rows["Temperature, deg F"][1],
                     rows["Temperature, deg F"][2]] + rows["Density, lb/ft3"] + \
        rows["Flow, ACFM"] + [rows["Mass Flow, lb/min"][0], rows["Corrected Flow, lb/min"][0]]


class Sweep:
    def __init__(self, calc, sweep, shell):
        self.calc, self.sweep, self.shell = calc, sweep, shell
        self.passed = self.failed = 0

    def run(self, table, *args):
        return subprocess.run([self.shell, self.sweep, "--calc", self.calc] + list(args),
                              input=table, capture_output=True, text=True, check=False)

    def check(self, ok, what, detail=""):
        if ok:
            self.passed += 1
        else:
            self.failed += 1
            print("FAILED (%s): %s\n%s" % (self.shell, what, detail))

    def pull(self, tmp):
        svg = os.path.join(tmp, "pull.svg")
        r = self.run(PULL, "--svg", svg)
        self.check(r.returncode == 0 and not r.stderr, "the pull runs", r.stderr)
        got = [l.split(",") for l in r.stdout.splitlines()]
        self.check(got and got[0] == COLUMNS + ["intercooled"] + FIGURES, "the header", got[:1])
        want = [alone(self.calc, v, c) for v, c in points(PULL)]
        self.check(got[1:] == want, "each row is the report of its point typed alone",
                   "\n".join("got  %s\nwant %s" % (g, w) for g, w in zip(got[1:], want) if g != w))
        self.chart(svg, got[1:])
        r = self.run(PULL, "--svg", svg, "--flow-max", "60", "--ratio-max", "3.5")
        self.chart(svg, got[1:], 60, 3.5)

    def chart(self, path, rows, flowmax=None, ratiomax=None):
        """One marker a row, where its corrected flow and ratio fall on the drawn axes."""
        ns = {"s": "http://www.w3.org/2000/svg"}
        root = ET.parse(path).getroot()
        ax = root.find("s:line[@class='axis-x']", ns)
        ay = root.find("s:line[@class='axis-y']", ns)
        xmax, ymax = float(ax.get("data-max")), float(ay.get("data-max"))
        flows = [float(r[-1]) for r in rows]
        ratios = [float(r[10]) for r in rows]
        if flowmax:
            self.check(xmax == flowmax and ymax == ratiomax, "the limits given", (xmax, ymax))
        else:
            self.check(max(flows) <= xmax < 2 * max(flows) and max(ratios) <= ymax,
                       "round limits that hold every point", (xmax, ymax))
        x0, x1 = float(ax.get("x1")), float(ax.get("x2"))
        y0, y1 = float(ay.get("y1")), float(ay.get("y2"))
        marks = root.findall("s:circle[@class='point']", ns)
        self.check(len(marks) == len(rows), "one marker a row", len(marks))
        for m, f, q in zip(marks, flows, ratios):
            cx = x0 + f / xmax * (x1 - x0)
            cy = y0 + (q - 1) / (ymax - 1) * (y1 - y0)
            self.check(abs(float(m.get("cx")) - cx) < 0.01 and abs(float(m.get("cy")) - cy) < 0.01,
                       "marker of %s, %s at its place" % (f, q), (m.get("cx"), m.get("cy"), cx, cy))

    def errors(self, tmp):
        good = "tempin,sucvac,presout,presman,rpm,cid,voleff,compreff\n80,1,15,12,5000,350,85,70\n"
        failing = os.path.join(tmp, "failing")
        with open(failing, "w") as f:
            f.write("#!/bin/sh\necho 'broken: no engine' >&2\nexit 3\n")
        os.chmod(failing, 0o755)
        cases = [
            (good.replace("rpm", "revs"), [], 1, 'line 1: unknown column "revs"'),
            (good.replace("rpm,", "").replace("5000,", ""), [], 1, "line 1: no column rpm"),
            (good.replace("350", ""), [], 1, "row 1 (line 2), column cid: empty in the first row"),
            (good + "80,1,15,12,fast,350,85,70\n", [], 1,
             'row 2 (line 3), column rpm: "fast" is no number'),
            (good + "80,1,15,12,5000,350,85,70,9\n", [], 1,
             "row 2 (line 3): 9 cells, the header has 8"),
            ("# nothing\n" + good.splitlines()[0] + "\n\n", [], 1, "no data rows"),
            (good, ["--calc", os.path.join(tmp, "none")], 2, "not an executable calculator"),
            (good, ["--calc", failing], 2, "failed (status 3): broken: no engine"),
        ]
        for table, extra, status, message in cases:
            r = subprocess.run([self.shell, self.sweep, "--calc", self.calc] + extra, input=table,
                               capture_output=True, text=True, check=False)
            err = r.stderr.strip()
            self.check(r.returncode == status and err.startswith("turbocalc-sweep: ") and
                       message in err and "\n" not in err and r.stdout == "",
                       "bad input: %s" % message, "%d %r %r" % (r.returncode, err, r.stdout))


def main():
    calc, sweep = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    shells = [s for s in ("dash", "sh") if shutil.which(s)]
    passed = failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        for shell in shells:
            s = Sweep(calc, sweep, shell)
            s.pull(tmp)
            s.errors(tmp)
            passed, failed = passed + s.passed, failed + s.failed
    print("sweep: %d passed, %d failed" % (passed, failed))
    return 1 if failed or not shells else 0


if __name__ == "__main__":
    sys.exit(main())
