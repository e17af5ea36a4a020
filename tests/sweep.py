#!/usr/bin/env python3
"""turbocalc-sweep against the calculator itself: a table of a real pull gives, row by row, the
figures of the report that the same point gives when typed into the calculator on its own; bad
tables and options end with one message naming what is wrong and write no result; the chart
holds one marker a point where its figures fall on the chart's axes. Tables as spreadsheets
write them read as the plain table does; the site, metric, drop and effectiveness columns are
checked against arithmetic of their own here; the bytes are the same under a comma-decimal
locale.

    sweep.py PATH-TO-TURBOCALC PATH-TO-TURBOCALC-SWEEP
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

CALC = SWEEP = None

COLUMNS = ["tempin", "sucvac", "presout", "presman", "rpm", "cid", "voleff", "compreff"]
FIGURES = ["presin", "compratio", "tempout", "tempman", "densityin", "densityout", "densityman",
           "flowin", "flowout", "flowman", "massflow", "corrflow"]
HEADER = COLUMNS + ["intercooled"] + FIGURES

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

GOOD = "tempin,sucvac,presout,presman,rpm,cid,voleff,compreff\n80,1,15,12,5000,350,85,70\n"

# The same three points: US units in the calculator's own columns, and metric.
US = """tempin,sucvac,presout,presman,rpm,cid,voleff,compreff,tempman
77,0.8,8.5,7.0,2500,122,82,66,113
,1.0,15.5,14.0,3500,,90,73,
,1.5,19.0,17.5,5000,,96,73,122
"""
PSI_PER_KPA, PSI_PER_BAR, INHG_PER_KPA, CID_PER_L = 0.145038, 14.5038, 0.29530, 61.0237
K = 14.696 / 29.921  # psi per inch of mercury, as the calculator has it


def f32(x):
    """The nearest float of x."""
    return struct.unpack("f", struct.pack("f", x))[0]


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


def alone(values, cooled):
    """The figures of the report that one point gives, typed into the calculator on its own."""
    replies = "\n".join(values) + ("\ny\n%s\n" % cooled if cooled else "\nn\n") + "q\n"
    out = subprocess.run([CALC], input=replies, capture_output=True, text=True, check=True).stdout
    rows = {}
    for line in out.splitlines():
        head, _, rest = line.partition(":")
        rows[head] = rest.split()
    return values + ["y" if cooled else "n", rows["Pressure, psig"][0],
                     rows["Compression Ratio "][0], rows["Temperature, deg F"][1],
                     rows["Temperature, deg F"][2]] + rows["Density, lb/ft3"] + \
        rows["Flow, ACFM"] + [rows["Mass Flow, lb/min"][0], rows["Corrected Flow, lb/min"][0]]


def run(table, *args, binary=False, env=None):
    """The sweep over a table given on standard input."""
    data = table.encode("utf-8") if binary and isinstance(table, str) else table
    return subprocess.run([SWEEP] + list(args), input=data, capture_output=True,
                          text=not binary, check=False, env=env)


def rows(out):
    """The output as dictionaries of the header's names."""
    lines = [l.split(",") for l in out.splitlines()]
    return [dict(zip(lines[0], l)) for l in lines[1:]]


class Case(unittest.TestCase):
    def ok(self, r):
        """The run succeeded quietly."""
        self.assertEqual((r.returncode, r.stderr), (0, "" if isinstance(r.stderr, str) else b""))
        return r.stdout

    def fails(self, r, status, message):
        """The run failed with one line naming what is wrong, and wrote no result."""
        err = r.stderr.strip()
        self.assertEqual(r.returncode, status, err)
        self.assertTrue(err.startswith("turbocalc-sweep: "), err)
        self.assertIn(message, err)
        self.assertNotIn("\n", err)
        self.assertEqual(r.stdout, "")


class Pull(Case):
    def test_each_row_is_its_point_typed_alone(self):
        with tempfile.TemporaryDirectory() as tmp:
            svg = os.path.join(tmp, "pull.svg")
            got = [l.split(",") for l in self.ok(run(PULL, "--svg", svg)).splitlines()]
            self.assertEqual(got[0], HEADER)
            want = [alone(v, c) for v, c in points(PULL)]
            for n, (g, w) in enumerate(zip(got[1:], want), 1):
                with self.subTest(row=n):
                    self.assertEqual(g, w)
            self.assertEqual(len(got) - 1, len(want))
            with self.subTest(chart="round limits"):
                self.chart(svg, got[1:])
            self.ok(run(PULL, "--svg", svg, "--flow-max", "60", "--ratio-max", "3.5"))
            with self.subTest(chart="limits given"):
                self.chart(svg, got[1:], 60, 3.5)

    def chart(self, path, rows_, flowmax=None, ratiomax=None):
        """One marker a row, where its corrected flow and ratio fall on the drawn axes."""
        ns = {"s": "http://www.w3.org/2000/svg"}
        root = ET.parse(path).getroot()
        ax = root.find("s:line[@class='axis-x']", ns)
        ay = root.find("s:line[@class='axis-y']", ns)
        xmax, ymax = float(ax.get("data-max")), float(ay.get("data-max"))
        flows = [float(r[-1]) for r in rows_]
        ratios = [float(r[10]) for r in rows_]
        if flowmax:
            self.assertEqual((xmax, ymax), (flowmax, ratiomax))
        else:
            self.assertTrue(max(flows) <= xmax < 2 * max(flows) and max(ratios) <= ymax,
                            (xmax, ymax))
        x0, x1 = float(ax.get("x1")), float(ax.get("x2"))
        y0, y1 = float(ay.get("y1")), float(ay.get("y2"))
        marks = root.findall("s:circle[@class='point']", ns)
        self.assertEqual(len(marks), len(rows_))
        for m, f, q in zip(marks, flows, ratios):
            cx = x0 + f / xmax * (x1 - x0)
            cy = y0 + (q - 1) / (ymax - 1) * (y1 - y0)
            self.assertAlmostEqual(float(m.get("cx")), cx, delta=0.01)
            self.assertAlmostEqual(float(m.get("cy")), cy, delta=0.01)

    def test_same_bytes_under_a_comma_decimal_locale(self):
        have = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
        found = [l for l in have if l.lower().replace("-", "") in ("de_de.utf8", "fr_fr.utf8")]
        if not found:
            self.skipTest("no comma-decimal locale (.ci/run makes de_DE.UTF-8)")
        with tempfile.TemporaryDirectory() as tmp:
            out = {}
            for name, locale in (("c", "C"), ("comma", found[0])):
                env = dict(os.environ, LC_ALL=locale, LANG=locale)
                svg = os.path.join(tmp, name + ".svg")
                r = run(PULL, "--svg", svg, "--power", binary=True, env=env)
                self.assertEqual(r.returncode, 0, r.stderr)
                with open(svg, "rb") as f:
                    out[name] = (r.stdout, f.read())
            self.assertEqual(out["c"], out["comma"])


class Errors(Case):
    def test_bad_tables(self):
        good = GOOD
        cases = [
            (good.replace("rpm", "revs"), 'line 1: unknown column "revs"'),
            (good.replace("rpm,", "").replace("5000,", ""), "line 1: no column rpm"),
            (good.replace("tempin", "tempout"), 'line 1: unknown column "tempout"'),
            (good.replace("tempin,", "").replace("80,", "", 1),
             "line 1: no column tempin or tempin_c"),
            (good.replace("350", ""), "row 1 (line 2), column cid: empty in the first row"),
            (good + "80,1,15,12,fast,350,85,70\n",
             'row 2 (line 3), column rpm: "fast" is no number'),
            (good + "80,1,15,12,5000,350,85,70,9\n", "row 2 (line 3): 9 cells, the header has 8"),
            ("# nothing\n" + good.splitlines()[0] + "\n\n", "no data rows"),
            ("# nothing\n\n", "no header row"),
            ("", "no header row"),
            (good.replace("cid", "CID,cid").replace("350", "350,350"), "column cid named twice"),
            (good + "80,1,15,12,5000,350,85," + "7" * 4096 + "\n",
             "row 2 (line 3), column compreff: a cell of 4096 characters or more"),
            ("x" * 5000 + "\n" + good, "line 1: a header cell of 4096 characters or more"),
            (good + '80,1,15,12,5000,350,85,"70\n',
             "row 2 (line 3), column compreff: a quoted cell is not closed"),
            (good + '80,1,15,12,"50\n00",350,85,70\n',
             'row 2 (line 3), column rpm: "50\\n00" is no number'),
            (good + "80,1,15,12,5000,350,85,inf\n", '"inf" is no number'),
            (good.replace(",", ";").replace("85", "8.5"), 'column voleff: "8.5" is no number'),
            (good + "80,30,15,12,5000,350,85,70\n",
             "row 2 (line 3): the inlet's absolute pressure is -0.035 psia, not above 0"),
        ]
        for table, message in cases:
            with self.subTest(message=message):
                self.fails(run(table), 1, message)

    def test_two_columns_for_one_quantity(self):
        base = "tempin,sucvac,presout,presman,rpm,cid,voleff,compreff"
        cases = [
            (base + ",tempin_c", "line 1: columns tempin and tempin_c both give the ambient"),
            (base.replace("presman", "presman_bar,presman"),
             "line 1: columns presman_bar and presman both give the manifold pressure"),
            (base + ",icdrop", "line 1: columns presman and icdrop both give the manifold"),
            (base + ",tempman,iceff", "line 1: columns tempman and iceff both give the manifold"
             " temperature"),
            (base + ",baro,altitude", "line 1: columns baro and altitude both give the site's"),
            (base + ",altitude_m,baro_kpa",
             "line 1: columns altitude_m and baro_kpa both give the site's"),
            (base.replace("cid", "litres,cid"), "columns litres and cid both give"),
        ]
        for header, message in cases:
            with self.subTest(message=message):
                self.fails(run(header + "\n"), 1, message)

    def test_bad_cells_of_the_new_columns(self):
        base = GOOD.splitlines()[0]
        cases = [
            (",altitude", "36001", "column altitude: 36001 is outside the standard atmosphere"),
            (",altitude", "-16501", "column altitude: -16501 is outside"),
            (",altitude_m", "11000", "column altitude_m: 11000 is outside"),
            (",baro", "0", "column baro: 0 is no air pressure"),
            (",baro_kpa", "-3", "column baro_kpa: -3 is no air pressure"),
            (",baro", "1", "row 1 (line 2): the inlet's absolute pressure is 0.000 psia"),
        ]
        for extra, cell, message in cases:
            with self.subTest(message=message):
                self.fails(run("%s%s\n80,1,15,12,5000,350,85,70,%s\n" % (base, extra, cell)), 1,
                           message)
        eff = base.replace(",presman", "") + ",presman,iceff\n"
        for cell in ("101", "-1"):
            with self.subTest(iceff=cell):
                self.fails(run(eff + "80,1,15,5000,350,85,70,12,%s\n" % cell), 1,
                           "column iceff: %s is not between 0 and 100" % cell)

    def test_options(self):
        with tempfile.TemporaryDirectory() as tmp:
            cases = [
                (["--calc", "x"], 'unknown option --calc (see --help)'),
                (["--bogus"], "unknown option --bogus (see --help)"),
                (["--svg"], "--svg needs a value"),
                (["a.csv", "b.csv"], "one table at most (see --help)"),
            ]
            for bad in ("0", "-1", "inf", "nan", "1e999", "x", ""):
                cases.append((["--flow-max", bad], "--flow-max takes a number above 0"))
            for bad in ("1", "0", "inf", "nan", "1e999"):
                cases.append((["--ratio-max", bad], "--ratio-max takes a number above 1"))
            for args, message in cases:
                with self.subTest(args=args):
                    self.fails(run(GOOD, *args), 64, message)
            # A chart that cannot be written fails before the table is read: a bad table
            # would be status 1.
            gone = os.path.join(tmp, "none", "x.svg")
            for svg, message in ((tmp, "cannot be written"), (gone, "cannot be written")):
                with self.subTest(svg=svg):
                    self.fails(run("bad table\n", "--svg", svg), 2, svg + ": " + message)
            self.assertFalse(os.path.exists(gone))
            # A chart whose run fails is not left behind.
            made = os.path.join(tmp, "made.svg")
            self.fails(run("bad\n", "--svg", made), 1, "unknown column")
            self.assertFalse(os.path.exists(made))
            with self.subTest(input="missing"):
                self.fails(run("", os.path.join(tmp, "missing.csv")), 2, "missing.csv: cannot be read")
            with self.subTest(input="folder"):
                self.fails(run("", tmp), 2, tmp + ": cannot be read")

    def test_help_and_version(self):
        for args, start in ((["--help"], "usage: turbocalc-sweep"), (["-h"], "usage: "),
                            (["--version"], "turbocalc-sweep ")):
            with self.subTest(args=args):
                r = run("", *args)
                self.assertEqual((r.returncode, r.stderr), (0, ""))
                self.assertTrue(r.stdout.startswith(start), r.stdout)
        self.assertEqual(len(run("", "--version").stdout.splitlines()), 1)

    def test_full_output(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full")
        with open("/dev/full", "w") as full:
            r = subprocess.run([SWEEP], input=GOOD, stdout=full, stderr=subprocess.PIPE,
                               text=True, check=False)
        self.assertEqual(r.returncode, 2)
        self.assertIn("standard output cannot be written", r.stderr)
        self.assertEqual(len(r.stderr.splitlines()), 1)


class Spreadsheets(Case):
    """Each form reads as the plain table does."""

    def test_forms(self):
        plain = self.ok(run(US))
        lines = US.splitlines()
        semi = "\n".join(l.replace(",", ";").replace(".", ",") for l in lines) + "\n"
        forms = {
            "CR LF": US.replace("\n", "\r\n"),
            "lone CR": US.replace("\n", "\r"),
            "byte-order mark": "\ufeff" + US,
            "upper-case header": US.replace("tempin", "TempIn").replace("rpm", "RPM"),
            "blanks around cells": US.replace(",", " , "),
            "quoted cells": "\n".join(",".join('"%s"' % c for c in l.split(",")) for l in lines),
            "quoted header and blanks inside quotes":
                '" rpm ",' + US.replace("rpm,", "", 1).replace("2500,", "", 1)
                .replace("3500,", "", 1).replace("5000,", "", 1),
            "comments": "# a log\n\n" + US.replace("\n", "\n# note\n", 1),
            "semicolons and decimal commas": semi,
            "no line end at the end": US.rstrip("\n"),
        }
        for what, table in forms.items():
            with self.subTest(form=what):
                if what.startswith("quoted header"):
                    # rpm moved first: compare the figures, not the order of the input.
                    table = "\n".join([table.splitlines()[0]] + [
                        ",".join([l.split(",")[4]] + l.split(",")[:4] + l.split(",")[5:])
                        for l in lines[1:]])
                self.assertEqual(self.ok(run(table, binary=True)).decode(), plain)


class Site(Case):
    """The site's air pressure, metric columns, the intercooler's drop and effectiveness."""

    def test_standard_atmosphere(self):
        base = GOOD.splitlines()[0]
        for column, h, want in (("altitude", "0", 14.696), ("altitude", "5000", 12.230),
                                ("altitude", "10000", 10.108), ("altitude_m", "1524", 12.230),
                                ("altitude_m", "3048", 10.108)):
            with self.subTest(column=column, h=h):
                out = rows(self.ok(run("%s,%s\n80,1,15,12,5000,350,85,70,%s\n" %
                                       (base, column, h))))
                self.assertAlmostEqual(float(out[0]["baro"]), want, delta=0.005)

    def test_a_site_of_14_7_psia_is_the_calculator_s_own(self):
        plain = rows(self.ok(run(US)))
        for column, value in (("baro", repr(14.7 / K)), ("baro_kpa", repr(14.7 / PSI_PER_KPA))):
            with self.subTest(column=column):
                table = US.replace("tempman\n", "tempman,%s\n" % column, 1)
                table = table.replace(",113\n", ",113,%s\n" % value, 1)
                got = rows(self.ok(run(table)))
                self.assertEqual([r.pop("baro") for r in got], ["14.700"] * 3)
                self.assertEqual(got, plain)

    def test_gauges_at_the_site_keep_their_absolute_pressures(self):
        base = GOOD.splitlines()[0]
        for baro, sucvac, presout, presman in ((24.5, 1.0, 15, 12), (29.0, 2.5, 8, 7.5),
                                               (31.0, 0, 20, 18)):
            with self.subTest(baro=baro):
                out = rows(self.ok(run("%s,baro\n80,%s,%s,%s,5000,350,85,70,%s\n" %
                                       (base, sucvac, presout, presman, baro))))[0]
                b = baro * K
                p1, p2, pm = b - sucvac * K, b + presout, b + presman
                self.assertEqual(out["baro"], "%.3f" % b)
                self.assertEqual(f32(float(out["sucvac"])), f32((14.7 - p1) / K))
                self.assertEqual(f32(float(out["presout"])), f32(p2 - 14.7))
                self.assertEqual(f32(float(out["presman"])), f32(pm - 14.7))
                self.assertAlmostEqual(float(out["compratio"]), p2 / p1, delta=0.0051)
                # The densities follow the real absolute pressures.
                self.assertAlmostEqual(float(out["densityin"]),
                                       p1 * 29 / ((80 + 459.6) * 10.73), delta=0.00051)

    def test_metric_and_us_give_the_same_figures(self):
        metric = """tempin_c,sucvac_kpa,presout_bar,presman_kpa,rpm,litres,voleff,compreff,tempman_c
25,2.7,0.6,48.3,2500,2.0,82,66,45
,3.4,1.05,96.5,3500,,90,73,
,5.1,1.3,120.7,5000,,96,73,50
"""
        us = ["tempin,sucvac,presout,presman,rpm,cid,voleff,compreff,tempman"]
        cells = [line.split(",") for line in metric.splitlines()[1:]]
        for c in cells:
            conv = [float(c[0]) * 9 / 5 + 32 if c[0] else None,
                    float(c[1]) * INHG_PER_KPA, float(c[2]) * PSI_PER_BAR,
                    float(c[3]) * PSI_PER_KPA, None, float(c[5]) * CID_PER_L if c[5] else None,
                    None, None, float(c[8]) * 9 / 5 + 32 if c[8] else None]
            us.append(",".join(c[k] if conv[k] is None else repr(conv[k]) for k in range(9)))
        us = "\n".join(us) + "\n"
        figures = lambda out: [{k: r[k] for k in FIGURES} for r in rows(out)]
        got_metric, got_us = self.ok(run(metric)), self.ok(run(us))
        self.assertEqual(figures(got_metric), figures(got_us))
        # The inputs the calculator was given are the nearest floats of the conversions.
        for r, u in zip(rows(got_metric), rows(got_us)):
            for k in COLUMNS:
                self.assertEqual(f32(float(r[k])), f32(float(u[k])), k)
        self.assertEqual(rows(got_metric)[0]["tempin"], "77")

    def test_drop_gives_the_manifold_pressure(self):
        with_drop = US.replace("presman", "icdrop").replace("7.0", "1.5").replace("14.0", "1.5")
        with_drop = with_drop.replace("17.5", "1.5")
        with_kpa = US.replace("presman", "icdrop_kpa").replace(",7.0,", ",10.342,")
        figures = lambda out: [{k: r[k] for k in FIGURES} for r in rows(out)]
        self.assertEqual(figures(self.ok(run(with_drop))), figures(self.ok(run(US))))
        got = rows(self.ok(run(with_kpa)))[0]
        self.assertEqual(f32(float(got["presman"])), f32(8.5 - 10.342 * PSI_PER_KPA))

    def test_effectiveness(self):
        table = US.replace("tempman", "iceff").replace(",113\n", ",70\n").replace(",122\n", ",\n")
        table = table.replace("5000,,96,73,\n", "5000,,96,73,100\n")
        table += ",,,,,,,,0\n"
        out = rows(self.ok(run(table)))
        effs = [70, 70, 100, 0]
        for r, e in zip(out, effs):
            with self.subTest(iceff=e, rpm=r["rpm"]):
                tin, tout = float(r["tempin"]), float(r["tempout"])
                self.assertEqual(r["intercooled"], "y")
                want = tout - e / 100 * (tout - tin)
                self.assertAlmostEqual(float(r["tempman"]), want, delta=0.05001)
        self.assertEqual(out[3]["tempman"], out[3]["tempout"])
        self.assertEqual(float(out[2]["tempman"]), 77.0)
        # The row reported as the calculator alone reports it with that temperature, typed
        # with the digits of its nearest float.
        r = out[0]
        tin, tout = float(r["tempin"]), float(r["tempout"])
        want = alone([r[c] for c in COLUMNS], "%.9g" % f32(tout - 0.7 * (tout - tin)))
        self.assertEqual([r[c] for c in HEADER], want)

    def test_power(self):
        out = rows(self.ok(run(PULL, "--power")))
        self.assertEqual(list(out[0])[-2:], ["comphp", "compkw"])
        for r in out:
            with self.subTest(rpm=r["rpm"]):
                hp = 0.0056595 * float(r["massflow"]) * (float(r["tempout"]) - float(r["tempin"]))
                self.assertEqual(r["comphp"], "%.1f" % hp)
                self.assertEqual(r["compkw"], "%.1f" % (hp * 0.74570))
        self.assertNotIn("comphp", self.ok(run(PULL)))


def main():
    global CALC, SWEEP
    CALC, SWEEP = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1])


if __name__ == "__main__":
    main()
