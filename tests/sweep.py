#!/usr/bin/env python3
"""turbocalc-sweep against the calculator itself: a table of a real pull gives, row by row, the
figures of the report that the same point gives when typed into the calculator on its own; bad
tables and options end with one message naming what is wrong and write no result; the chart
holds one marker a point where its figures fall on the chart's axes. Tables as spreadsheets
write them read as the plain table does; the site, metric, drop and effectiveness columns are
checked against arithmetic of their own here; the bytes are the same under a comma-decimal
locale. With a compressor map, each point's flow on the map's axis and its margins are
recomputed here from its corrflow and compratio cells, the map's three file forms give the same
figures, and the map's bad files and options end as the others do.

    sweep.py PATH-TO-TURBOCALC PATH-TO-TURBOCALC-SWEEP
"""
import math
import csv
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

import reference
import shared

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


def exact(values, cooled):
    """The report's figures of a point unrounded, worked out in Python (reference.py): presin,
    compratio, tempout, tempman, the three densities, massflow, corrflow and the three flows."""
    return reference.figures(*map(reference.typedf32, values),
                             cooled=reference.typedf32(cooled) if cooled else None)


def alone(values, cooled):
    """The figures of the report that one point gives, typed into the calculator on its own
    (a run that ends with status 0 and no message)."""
    rows = shared.figures(CALC, values, cooled)
    return values + ["y" if cooled else "n", rows["Pressure, psig"][0],
                     rows["Compression Ratio"][0], rows["Temperature, deg F"][1],
                     rows["Temperature, deg F"][2]] + rows["Density, lb/ft3"] + \
        rows["Flow, ACFM"] + [rows["Mass Flow, lb/min"][0], rows["Corrected Flow, lb/min"][0]]


def run(table, *args, binary=False, env=None):
    """The sweep over a table given on standard input."""
    data = table.encode("utf-8") if binary and isinstance(table, str) else table
    return subprocess.run([SWEEP] + list(args), input=data, capture_output=True,
                          text=not binary, check=False, env=env)


def spot(mark):
    """Where a point's mark is on the canvas: its group's translate(x,y)."""
    x, y = mark.get("transform")[len("translate("):-1].split(",")
    return float(x), float(y)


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
        """One marker a row, where its corrected flow and ratio, unrounded, fall on the drawn
        axes."""
        ns = {"s": "http://www.w3.org/2000/svg"}
        root = ET.parse(path).getroot()
        ax = root.find("s:line[@class='axis-x']", ns)
        ay = root.find("s:line[@class='axis-y']", ns)
        xmax, ymax = float(ax.get("data-max")), float(ay.get("data-max"))
        flows = [exact(v, c)[8] for v, c in points(PULL)]
        ratios = [exact(v, c)[1] for v, c in points(PULL)]
        self.assertEqual(["%.1f" % f for f in flows], [r[-1] for r in rows_])
        if flowmax:
            self.assertEqual((xmax, ymax), (flowmax, ratiomax))
        else:
            self.assertTrue(max(flows) <= xmax < 2 * max(flows) and max(ratios) <= ymax,
                            (xmax, ymax))
        x0, x1 = float(ax.get("x1")), float(ax.get("x2"))
        y0, y1 = float(ay.get("y1")), float(ay.get("y2"))
        marks = root.findall("s:g[@class='point']", ns)
        self.assertEqual(len(marks), len(rows_))
        for m, f, q in zip(marks, flows, ratios):
            cx = x0 + f / xmax * (x1 - x0)
            cy = y0 + (q - 1) / (ymax - 1) * (y1 - y0)
            self.assertAlmostEqual(spot(m)[0], cx, delta=0.01)
            self.assertAlmostEqual(spot(m)[1], cy, delta=0.01)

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
                self.assertEqual((r.returncode, r.stderr), (0, b""), name)
                with open(svg, "rb") as f:
                    out[name] = (r.stdout, f.read())
            self.assertEqual(out["c"], out["comma"])

    def test_the_readme_example(self):
        """docs/pull.csv gives docs/pull-out.csv and docs/pull.svg, byte for byte, run as the
        README has it from the top of the tree."""
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
        with tempfile.TemporaryDirectory() as tmp:
            svg = os.path.join(tmp, "pull.svg")
            r = subprocess.run([SWEEP, "--svg", svg, "docs/pull.csv"], cwd=root,
                               capture_output=True, check=False)
            self.assertEqual((r.returncode, r.stderr), (0, b""))
            with open(os.path.join(root, "docs", "pull-out.csv"), "rb") as f:
                self.assertEqual(r.stdout, f.read())
            with open(svg, "rb") as got, open(os.path.join(root, "docs", "pull.svg"), "rb") as f:
                self.assertEqual(got.read(), f.read(), "docs/pull.svg is not what the sweep draws")


class Errors(Case):
    def test_bad_tables(self):
        good = GOOD
        cases = [
            (good.replace("rpm", "revs"), 'line 1: unknown column "revs"'),
            (good.replace("rpm,", "").replace("5000,", ""), "line 1: no column rpm"),
            (good.replace("tempin", "tempout"), 'line 1: unknown column "tempout"'),
            # A header cell with no name: at the end (a spreadsheet's stray separator) or inside.
            (good.replace("compreff\n", "compreff,\n"),
             "line 1: column 9 has no name (the header ends in a separator)"),
            (good.replace("rpm,", "rpm, ,"), "line 1: column 6 has no name"),
            # Control bytes in a header cell or a cell are escaped in the message.
            (good.replace("rpm", "r\x01p\x1fm\x7f"), 'line 1: unknown column "r\\x01p\\x1fm\\x7f"'),
            (good + "80,1,15,12,\x1b[31m,350,85,70\n",
             'row 2 (line 3), column rpm: "\\x1b[31m" is no number'),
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
            # A cell the calculator cannot hold in a float.
            (good + "80,1,15,12,5000,1e39,85,70\n",
             "row 2 (line 3), column cid: 1e39 is beyond what the calculator holds"),
            (good + "1e999,1,15,12,5000,350,85,70\n",
             "row 2 (line 3), column tempin: 1e999 is beyond what the calculator holds"),
            (good + "80,1,15,12,5000,350,85,-3.5e38\n",
             "row 2 (line 3), column compreff: -3.5e38 is beyond what the calculator holds"),
            (good.replace("tempin", "tempin_c").replace("80", "2e38"),
             "row 1 (line 2), column tempin_c: 2e38 is beyond what the calculator holds"),
            (good.replace("\n", ",tempman\n", 1).replace("70\n", "70,1e39\n"),
             "row 1 (line 2), column tempman: 1e39 is beyond what the calculator holds"),
            (good.replace("\n", ",massflow\n", 1).replace("70\n", "70,1e39\n"),
             "row 1 (line 2), column massflow: 1e39 is beyond what the calculator holds"),
            # An effectiveness needs an outlet temperature: none at an efficiency of 0.
            (good.replace("presman", "iceff").replace(",12,", ",50,").replace(",70\n", ",0\n")
             .replace("iceff", "presman,iceff").replace(",50,", ",12,50,"),
             "row 1 (line 2): the outlet temperature is no finite number, so iceff gives no "
             "manifold temperature"),
        ]
        for table, message in cases:
            with self.subTest(message=message):
                self.fails(run(table), 1, message)
        self.assertTrue(run(good.replace("rpm,", "rpm,,")).stderr.endswith("6 has no name\n"))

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
                (["-", "-"], "standard input is one table: - given twice"),
            ]
            for bad in ("0", "-1", "inf", "nan", "1e999", "x", ""):
                cases.append((["--flow-max", bad], "--flow-max takes a number above 0"))
            for bad in ("1", "0", "inf", "nan", "1e999"):
                cases.append((["--ratio-max", bad], "--ratio-max takes a number above 1"))
            for bad in ("tab", "", ";", "Comma"):
                cases.append((["--csv", bad], "--csv takes comma or semicolon"))
            for args, message in cases:
                with self.subTest(args=args):
                    self.fails(run(GOOD, *args), 64, message)
            # A chart that cannot be written fails before the table is read: a bad table
            # would be status 1.
            gone = os.path.join(tmp, "none", "x.svg")
            for svg, message in ((tmp, tmp + ": cannot write: Is a directory"),
                                 (gone, gone + ": cannot write: No such file"),
                                 ("", '"": cannot write')):
                with self.subTest(svg=svg):
                    self.fails(run("bad table\n", "--svg", svg), 2, message)
            self.assertFalse(os.path.exists(gone))
            # ... and before the map is read: a bad map would be status 1.
            badmap = os.path.join(tmp, "map.csv")
            with open(badmap, "w") as f:
                f.write("no map\n")
            self.fails(run(GOOD, "--map", badmap, "--svg", tmp), 2, tmp + ": cannot write")
            # The chart's file made by that check goes again when the map then fails.
            fresh = os.path.join(tmp, "fresh.svg")
            self.fails(run(GOOD, "--map", badmap, "--svg", fresh), 1, badmap)
            self.assertFalse(os.path.exists(fresh))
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


    def test_full_output(self):
        if shared.device("full") is None:
            self.skipTest("no full device can be made here")
        with open(shared.device("full"), "w") as full:
            r = subprocess.run([SWEEP], input=GOOD, stdout=full, stderr=subprocess.PIPE,
                               text=True, check=False)
        self.assertEqual(r.returncode, 2)
        self.assertIn("standard output: cannot write: No space left on device", r.stderr)
        self.assertEqual(len(r.stderr.splitlines()), 1)


def semicolons(out):
    """A comma table's output as a semicolon table writes it: ";" between cells, decimal
    commas."""
    return out.replace(",", ";").replace(".", ",")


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
                got = self.ok(run(table, binary=True)).decode()
                if what.startswith("semicolons"):  # a ";" table gets a ";" table back
                    self.assertEqual(got, semicolons(plain))
                    got = self.ok(run(table, "--csv", "comma", binary=True)).decode()
                self.assertEqual(got, plain)
        self.assertEqual(self.ok(run(US, "--csv", "semicolon")), semicolons(plain))
        self.assertEqual(self.ok(run(US, "--csv", "comma")), plain)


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
                # The gauges as the table gave them; the figures in the calculator's frame.
                self.assertEqual([out["sucvac"], out["presout"], out["presman"]],
                                 [str(sucvac), str(presout), str(presman)])
                self.assertEqual(out["presin"], "%.1f" % f32(-(14.7 - p1)))
                self.assertAlmostEqual(float(out["compratio"]), p2 / p1, delta=0.0051)
                # The densities follow the real absolute pressures.
                self.assertAlmostEqual(float(out["densityin"]),
                                       p1 * 29 / ((80 + 459.6) * 10.73), delta=0.00051)

    def test_a_site_s_air_pressure_keeps_all_its_digits(self):
        base = GOOD.splitlines()[0]
        out = rows(self.ok(run("%s,baro\n80,1,15,12,5000,350,85,70,1e300\n" % base)))[0]
        self.assertEqual(out["baro"], "%.3f" % (1e300 * K))

    def test_metric_and_us_give_the_same_figures(self):
        # Each metric column, its US column and the conversion.
        conv = {"tempin_c": ("tempin", lambda v: v * 9 / 5 + 32),
                "tempman_c": ("tempman", lambda v: v * 9 / 5 + 32),
                "sucvac_kpa": ("sucvac", lambda v: v * INHG_PER_KPA),
                "presout_kpa": ("presout", lambda v: v * PSI_PER_KPA),
                "presman_kpa": ("presman", lambda v: v * PSI_PER_KPA),
                "presout_bar": ("presout", lambda v: v * PSI_PER_BAR),
                "presman_bar": ("presman", lambda v: v * PSI_PER_BAR),
                "litres": ("cid", lambda v: v * CID_PER_L)}
        tables = ["""tempin_c,sucvac_kpa,presout_bar,presman_kpa,rpm,litres,voleff,compreff,tempman_c
25,2.7,0.6,48.3,2500,2.0,82,66,45
,3.4,1.05,96.5,3500,,90,73,
,5.1,1.3,120.7,5000,,96,73,50
""", """tempin_c,sucvac_kpa,presout_kpa,presman_bar,rpm,litres,voleff,compreff,tempman_c
25,2.7,58.6,0.483,2500,2.0,82,66,45
,3.4,106.9,0.965,3500,,90,73,
,5.1,131,1.207,5000,,96,73,50
"""]
        figures = lambda out: [{k: r[k] for k in FIGURES} for r in rows(out)]
        for metric in tables:
            head = metric.splitlines()[0].split(",")
            with self.subTest(header=head):
                us = [",".join(conv[h][0] if h in conv else h for h in head)]
                for line in metric.splitlines()[1:]:
                    us.append(",".join(repr(conv[h][1](float(c))) if h in conv and c else c
                                       for h, c in zip(head, line.split(","))))
                us = "\n".join(us) + "\n"
                got_metric, got_us = self.ok(run(metric)), self.ok(run(us))
                self.assertEqual(figures(got_metric), figures(got_us))
                # The inputs are written as the table gave them, under its names.
                now = {}
                for r, line in zip(rows(got_metric), metric.splitlines()[1:]):
                    now.update((h, c) for h, c in zip(head, line.split(",")) if c)
                    self.assertEqual(list(r)[:8], head[:8])
                    self.assertEqual([r[h] for h in head[:8]], [now[h] for h in head[:8]])

    def test_drop_gives_the_manifold_pressure(self):
        with_drop = US.replace("presman", "icdrop").replace("7.0", "1.5").replace("14.0", "1.5")
        with_drop = with_drop.replace("17.5", "1.5")
        with_kpa = US.replace("presman", "icdrop_kpa").replace(",7.0,", ",10.342,")
        figures = lambda out: [{k: r[k] for k in FIGURES} for r in rows(out)]
        self.assertEqual(figures(self.ok(run(with_drop))), figures(self.ok(run(US))))
        got = rows(self.ok(run(with_kpa)))[0]
        self.assertEqual(got["icdrop_kpa"], "10.342")
        typed = US.replace(",7.0,", ",%.9g," % f32(8.5 - 10.342 * PSI_PER_KPA))
        self.assertEqual(figures(self.ok(run(with_kpa)))[0], figures(self.ok(run(typed)))[0])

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
        # The row reported as the calculator alone reports it with that temperature, from its
        # unrounded outlet temperature, typed with the digits of its nearest float.
        r = out[0]
        v = [r[c] for c in COLUMNS]
        tin, tout = float(r["tempin"]), exact(v, None)[2]
        want = alone(v, "%.9g" % f32(tout - 0.7 * (tout - tin)))
        self.assertEqual([r[c] for c in HEADER], want)

    def test_power(self):
        out = rows(self.ok(run(PULL, "--power")))
        self.assertEqual(list(out[0])[-2:], ["comphp", "compkw"])
        for r, (v, cooled) in zip(out, points(PULL)):
            with self.subTest(rpm=r["rpm"]):
                e = exact(v, cooled)
                hp = 0.0056595 * e[7] * (e[2] - reference.typedf32(v[0]))
                self.assertEqual(r["comphp"], "%.1f" % hp)
                self.assertEqual(r["compkw"], "%.1f" % (hp * 0.74570))
        self.assertNotIn("comphp", self.ok(run(PULL)))
        # A power that rounds to zero from below is written without its minus: no flow (rpm
        # 0) through a compressor that cools (discharge below inlet), and a trickle of it.
        for rpm in ("0", "1"):
            with self.subTest(rpm=rpm):
                out = rows(self.ok(run(GOOD.replace(",15,12,5000,", ",-1,-2,%s," % rpm),
                                       "--power")))[0]
                self.assertLess(float(out["tempout"]), 80)
                self.assertEqual((out["comphp"], out["compkw"]), ("0.0", "0.0"))

    def test_mass_flow_fixes_the_volumetric_efficiency(self):
        """A massflow column: voleff is solved so that the calculator's mass flow is the cell's
        float; the voleff cell is only a first guess, and the one written gives that mass flow
        when typed in."""
        base = US.replace("tempman\n", "tempman,massflow\n", 1)
        cells = ["7.23", "14.68", "25.1"]
        lines = base.splitlines()
        for guess in ("82", "50", "140"):
            table = "\n".join([lines[0]] + [
                l.replace(",82,", ",%s," % guess).replace(",90,", ",%s," % guess)
                .replace(",96,", ",%s," % guess) + "," + m for l, m in zip(lines[1:], cells)])
            out = rows(self.ok(run(table + "\n")))
            with self.subTest(guess=guess):
                if guess == "82":
                    first = out
                self.assertEqual(out, first)
                for r, (v, cooled), m in zip(out, points(US), cells):
                    v = [r["voleff"] if c == "voleff" else x for c, x in zip(COLUMNS, v)]
                    self.assertEqual(exact(v, cooled)[7], reference.typedf32(m))
                    self.assertEqual(r["massflow"], "%.1f" % float(m))
        # Without a voleff column at all, and with an effectiveness.
        table = "tempin,sucvac,presout,presman,rpm,cid,compreff,iceff,massflow\n" \
                "80,1,15,12,5000,350,70,60,41.7\n"
        r = rows(self.ok(run(table)))[0]
        self.assertEqual(r["massflow"], "41.7")
        tout, tin = exact(["80", "1", "15", "12", "5000", "350", "85", "70"], None)[2], 80.0
        cooled = "%.9g" % reference.f32(tout - 0.6 * (tout - tin))
        mass = exact(["80", "1", "15", "12", "5000", "350", r["voleff"], "70"], cooled)[7]
        self.assertEqual(mass, reference.typedf32("41.7"))


# Power targets by rpm for the 2.0 L engine: intercooled at a fixed temperature, then without
# an intercooler, then through an effectiveness and a drop at a site of its own.
TARGETS = """rpm,tempin,sucvac,cid,voleff,compreff,tempman,hp
3000,80,0.5,122,85,70,110,150
6000,,,,90,72,120,300
4000,,0.8,,92,72,,220
"""
FUEL = ["--afr", "12", "--bsfc", "0.5"]


def needed(r, w, drop=0.0, iceff=None):
    """The manifold pressure (psig) giving w lb/min at the row's figures, from the gas law turned
    round: the density w needs, and the pressure giving it at the manifold's temperature (found
    again from the pressure until it settles, where it follows the compressor's outlet)."""
    cid, rpm, ve = float(r["cid"]), float(r["rpm"]), float(r["voleff"])
    tin, eff = float(r["tempin"]), float(r["compreff"])
    presin = float(r["sucvac"]) * -14.696 / 29.921
    density = w / (cid / 2 / 1728 * rpm * ve / 100)
    p = 0.0
    for _ in range(200):
        if r["intercooled"] == "y" and iceff is None:
            t = float(r["tempman"])
        else:
            ratio = (p + drop + 14.7) / (presin + 14.7)
            t = (ratio ** 0.263 - 1) * (tin + 459.6) / (eff / 100) + tin
            if iceff is not None:
                t = t - iceff / 100 * (t - tin)
        p = density * (t + 459.6) * 10.73 / 29 - 14.7
    return p


class Target(Case):
    def test_the_solved_pressure_against_arithmetic(self):
        out = rows(self.ok(run(TARGETS, *FUEL)))
        self.assertEqual(list(out[0])[-2:], ["hp", "kw"])
        for r, hp in zip(out, (150, 300, 220)):
            with self.subTest(rpm=r["rpm"]):
                w = hp * 0.5 * 12 / 60
                # The boost to set, as the report rounds psig.
                self.assertEqual(r["presman"], "%.1f" % needed(r, w))
                self.assertEqual(r["presout"], r["presman"])
                self.assertEqual(r["massflow"], "%.1f" % w)
                self.assertEqual(r["hp"], "%.1f" % (float(r["massflow"]) * 60 / 6))
                self.assertEqual(r["kw"], "%.1f" % (float(r["hp"]) * 0.745699872))
        self.assertEqual([r["intercooled"] for r in out], ["y", "y", "n"])

    def test_the_rows_again_without_the_target(self):
        """The solved pressures, as the output gives them (to 0.1 psi, as the report rounds
        psig), typed into the table in place of the target give the target's mass flow within
        what 0.05 psi of boost moves it: one unit of its last digit."""
        effective = TARGETS.replace("tempman", "iceff,icdrop").replace(",110,", ",70,1.5,")
        effective = effective.replace(",120,", ",,,").replace(",0.8,,92,72,,", ",0.8,,92,72,,,")
        site = TARGETS.replace("hp", "kw,altitude").replace(",150", ",111.9,1500")
        site = site.replace(",300", ",223.7,").replace(",220", ",164.1,")
        for table, fuel in ((TARGETS, FUEL), (effective, FUEL),
                            (site, ["--afr", "11.5", "--bsfc", "0.55"])):
            with self.subTest(table=table.splitlines()[0]):
                out = rows(self.ok(run(table, *fuel)))
                afr, bsfc = float(fuel[1]), float(fuel[3])
                lines = table.splitlines()
                head = lines[0].split(",")
                given = ["presout"] if "icdrop" in head else ["presout", "presman"]
                self.assertEqual(list(out[0])[2:5 if "icdrop" in head else 4],
                                 ["presout", "presman", "icdrop"][:3 if "icdrop" in head else 2])
                again = [",".join([c for c in head if c not in ("hp", "kw")] + given)]
                for r, line in zip(out, lines[1:]):
                    cells = line.split(",")
                    power = float(cells[head.index("hp" if "hp" in head else "kw")])
                    hp = power / 0.745699872 if "kw" in head else power
                    self.assertEqual(r["massflow"], "%.1f" % (hp * bsfc * afr / 60), r["rpm"])
                    again.append(",".join([c for c, h in zip(cells, head) if h not in ("hp", "kw")]
                                          + [r[g] for g in given]))
                back = rows(self.ok(run("\n".join(again) + "\n")))
                for b, a in zip(back, out):
                    self.assertLessEqual(abs(float(b["massflow"]) - float(a["massflow"])), 0.1001,
                                         a["rpm"])
                    for k in ("tempin", "sucvac", "rpm", "cid", "voleff", "compreff"):
                        self.assertEqual(b[k], a[k])
                if "icdrop" in head:
                    self.assertEqual(out[0]["icdrop"], "1.5")

    def test_the_target_with_the_efficiency_from_the_map(self):
        """Each row's pressure is solved at the efficiency the row is worked out with, the
        map's or (where the two do not settle) the table's: its mass flow is the target's."""
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
        with open(os.path.join(root, "docs", "target.csv")) as f:
            table = f.read()
        for t in (table, table.replace(",110,", ",,").replace(",115,", ",,")
                  .replace(",120,", ",,").replace(",125,", ",,").replace(",128,", ",,")):
            r = subprocess.run([SWEEP] + FUEL + ["--map", "docs/map.csv", "--eff-from-map", "-"],
                               input=t, cwd=root, capture_output=True, text=True, check=False)
            self.assertEqual(r.returncode, 0, r.stderr)
            out = rows(r.stdout)
            targets = [l.split(",")[-1] for l in t.splitlines() if l[:1].isdigit()]
            self.assertEqual([o["hp"] for o in out], ["%.1f" % float(h) for h in targets])
            # No drop: the output's two pressures are the one solved, round by round.
            self.assertEqual([o["presout"] for o in out], [o["presman"] for o in out])
            if t == table:  # intercooled: the map's efficiency at most rows
                self.assertIn("map", [o["effsource"] for o in out])

    def test_targets_from_any_start_take_the_lowest_answer(self):
        """Power targets without intercooler on docs/map.csv through --eff-from-map: one row from
        starts of 50, 70 and 90 %. At 4500 rpm and 176 hp the map's efficiency at the point
        equals the row's at two efficiencies (near 65.6 and 74.3); the lower is taken, and at
        every efficiency below it, typed into the table, the map's is lower still."""
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
        head = "rpm,tempin,sucvac,cid,voleff,compreff,hp\n"
        rowsof = [(rpm, round(rpm * f)) for rpm in range(3000, 7500, 500)
                  for f in (0.036, 0.042)] + [(4500, 174), (4500, 176)]
        sweep = lambda table, *args: subprocess.run(
            [SWEEP] + FUEL + ["--map", "docs/map.csv"] + list(args) + ["-"], input=table,
            cwd=root, capture_output=True, text=True, check=False)
        runs = []
        for eff in ("50", "70", "90"):
            table = head + "".join("%d,77,1.0,122,90,%s,%d\n" % (rpm, eff, hp)
                                   for rpm, hp in rowsof)
            r = sweep(table, "--eff-from-map")
            self.assertEqual(r.returncode, 0, r.stderr)
            out = rows(r.stdout)
            runs.append([o if o["effsource"] == "map" else o["effsource"] for o in out])
            for o, (rpm, hp) in zip(out, rowsof):
                self.assertEqual(o["hp"], "%.1f" % hp)
                if o["effsource"] == "map":
                    self.assertAlmostEqual(float(o["compreff"]), float(o["mapeff"]), delta=0.0501)
        self.assertEqual(runs[0], runs[1])
        self.assertEqual(runs[0], runs[2])
        self.assertGreaterEqual(sum(o != "table" for o in runs[0]), 10)
        two = runs[0][-1]
        self.assertEqual(two["effsource"], "map")
        answer = float(two["compreff"])
        self.assertLess(answer, 70)
        below = [answer - 0.05 * k for k in range(2, int((answer - 60) / 0.05))]
        table = head + "".join("4500,77,1.0,122,90,%.2f,176\n" % e for e in below)
        for e, o in zip(below, rows(self.ok(sweep(table)))):
            if o["mapeff"]:
                self.assertLess(float(o["mapeff"]), e + 0.05, e)
        # The higher answer is there too: the map's efficiency at 74.3 is 74.3.
        higher = rows(self.ok(sweep(head + "4500,77,1.0,122,90,74.3,176\n")))[0]
        self.assertAlmostEqual(float(higher["mapeff"]), 74.3, delta=0.15)

    def test_bad_targets(self):
        cases = [
            ((), 1, "line 1: a power target (column hp) needs the air-fuel ratio (a column afr "
             "or --afr) and the fuel consumption (a column bsfc or bsfc_gkwh, or --bsfc)"),
            (("--bsfc", "0.5"), 1, "line 1: a power target (column hp) needs the air-fuel ratio"
             " (a column afr or --afr)\n"),
            (("--afr", "12"), 1, "line 1: a power target (column hp) needs the fuel "
             "consumption (a column bsfc or bsfc_gkwh, or --bsfc)\n"),
            (("--afr", "0") + tuple(FUEL[2:]), 64, "--afr takes a number above 0"),
            (("--bsfc", "x") + tuple(FUEL[:2]), 64, "--bsfc takes a number above 0"),
        ]
        for args, status, message in cases:
            with self.subTest(args=args):
                r = run(TARGETS, *args)
                self.fails(r, status, message.rstrip("\n"))
                if message.endswith("\n"):
                    self.assertTrue(r.stderr.endswith(message), r.stderr)
        far = TARGETS.replace(",300\n", ",1200\n")
        self.fails(run(far, *FUEL), 1, "row 2 (line 3): the target's 120.000 lb/min is out of "
                   "reach below a discharge pressure of 100 psig (")
        low = TARGETS.replace(",220\n", ",20\n")
        self.fails(run(low, *FUEL), 1, "row 3 (line 4): the target's 2.000 lb/min needs no "
                   "boost: the engine draws ")
        # Intercooled too: no manifold pressure below the compressor's ratio of 1.
        self.fails(run(TARGETS.replace(",,220\n", ",110,20\n"), *FUEL), 1, "row 3 (line 4): "
                   "the target's 2.000 lb/min needs no boost: the engine draws ")
        for extra in ("presman", "presout_bar"):
            table = TARGETS.replace("hp\n", "hp," + extra + "\n").replace("0\n", "0,1\n")
            self.fails(run(table, *FUEL), 1, "line 1: column " + extra + " with a power target")
        self.fails(run(TARGETS.replace("hp", "hp,kw").replace("0\n", "0,1\n"), *FUEL), 1,
                   "line 1: columns hp and kw both give the power target")
        self.fails(run(TARGETS.replace(",150", ",-150"), *FUEL), 1,
                   "row 1 (line 2), column hp: -150 is below 0")

    def test_fuel_and_target_columns_in_any_place(self):
        """afr, bsfc and hp may be any column of the table, the first one too."""
        want = rows(self.ok(run(TARGETS, *FUEL)))
        lines = TARGETS.splitlines()
        for first in ("afr", "bsfc", "hp"):
            with self.subTest(first=first):
                head = lines[0].split(",")
                cells = [l.split(",") for l in lines[1:]]
                fuel = {"afr": ["12", "", ""], "bsfc": ["0.5", "", ""]}
                table = [[first] + [h for h in head if h != first] +
                         [c for c in ("afr", "bsfc") if c != first]]
                for k, row in enumerate(cells):
                    given = dict(zip(head, row), afr=fuel["afr"][k], bsfc=fuel["bsfc"][k])
                    table.append([given[c] for c in table[0]])
                got = rows(self.ok(run("\n".join(",".join(r) for r in table) + "\n")))
                for col in ("presman", "presout", "massflow", "hp"):
                    self.assertEqual([o[col] for o in got], [o[col] for o in want], col)

    def test_power_without_a_target(self):
        out = rows(self.ok(run(GOOD, *FUEL)))
        # From the mass flow as the calculator holds it: within the printed figure's rounding.
        self.assertAlmostEqual(float(out[0]["hp"]), float(out[0]["massflow"]) * 10, delta=0.55)
        self.assertNotIn(",hp", self.ok(run(GOOD, "--afr", "12")))


class TargetPressures(Case):
    # Each table (two rows of a target, US or metric, intercooled by a drop or through an
    # effectiveness) with its rows in the calculator's units, the pressure unit the output
    # should add (None: psig alone) and its drop in psi.
    CASES = [
        ("rpm,tempin,sucvac,cid,voleff,compreff,tempman,icdrop,hp\n"
         "3000,80,0.5,122,85,70,110,1.5,150\n5000,,1,,92,72,120,,250\n",
         [dict(rpm=3000, tempin=80, sucvac=0.5, cid=122, voleff=85, compreff=70, tempman=110,
               hp=150),
          dict(rpm=5000, tempin=80, sucvac=1, cid=122, voleff=92, compreff=72, tempman=120,
               hp=250)], None, 1.5, None),
        ("rpm,tempin,sucvac,cid,voleff,compreff,iceff,hp\n"
         "3000,80,0.5,122,85,70,70,150\n5000,,1,,92,72,,250\n",
         [dict(rpm=3000, tempin=80, sucvac=0.5, cid=122, voleff=85, compreff=70, hp=150),
          dict(rpm=5000, tempin=80, sucvac=1, cid=122, voleff=92, compreff=72, hp=250)],
         None, 0.0, 70),
        ("rpm,tempin_c,sucvac_kpa,litres,voleff,compreff,tempman_c,icdrop_kpa,kw\n"
         "3000,25,2,2,85,70,45,10,110\n5000,,3,,92,72,50,,190\n",
         [dict(rpm=3000, tempin=77, sucvac=2 * 0.29530, cid=2 * 61.0237, voleff=85,
               compreff=70, tempman=113, hp=110 / 0.745699872),
          dict(rpm=5000, tempin=77, sucvac=3 * 0.29530, cid=2 * 61.0237, voleff=92,
               compreff=72, tempman=122, hp=190 / 0.745699872)], "kpa", 10 * 0.145038, None),
        ("rpm,tempin_c,sucvac_kpa,litres,voleff,compreff,iceff,kw\n"
         "3000,25,2,2,85,70,65,110\n",
         [dict(rpm=3000, tempin=77, sucvac=2 * 0.29530, cid=2 * 61.0237, voleff=85,
               compreff=70, hp=110 / 0.745699872)], "kpa", 0.0, 65),
        ("rpm,tempin_c,sucvac,litres,voleff,compreff,iceff,icdrop_bar,kw\n"
         "3000,25,0.5,2,85,70,65,0.1,110\n5000,,,,92,72,,,190\n",
         [dict(rpm=3000, tempin=77, sucvac=0.5, cid=2 * 61.0237, voleff=85, compreff=70,
               hp=110 / 0.745699872),
          dict(rpm=5000, tempin=77, sucvac=0.5, cid=2 * 61.0237, voleff=92, compreff=72,
               hp=190 / 0.745699872)], "bar", 0.1 * 14.5038, 65),
    ]

    def test_the_pressures_to_set(self):
        """presout and presman in psig to 0.1 whatever the table gives beside the target, in the
        table's metric unit beside each, and the drop after them as given: against the
        pressure the target needs, worked out here."""
        for table, given, unit, drop, iceff in self.CASES:
            head = table.splitlines()[0]
            with self.subTest(table=head):
                out = rows(self.ok(run(table, *FUEL)))
                names = list(out[0])
                dropcol = [c for c in head.split(",") if c.startswith("icdrop")]
                metric = {"kpa": ["presout_kpa", "presman_kpa"],
                          "bar": ["presout_bar", "presman_bar"]}.get(unit, [None, None])
                want = [c for c in ("presout", metric[0], "presman", metric[1]) if c] + dropcol
                self.assertEqual(names[2:2 + len(want)], want)
                for other in ("presout_kpa", "presout_bar", "presman_kpa", "presman_bar"):
                    if other not in want:
                        self.assertNotIn(other, names)
                for r, g in zip(out, given):
                    w = g["hp"] * 0.5 * 12 / 60
                    us = dict(g, intercooled="y" if "tempman" in g or iceff else "n")
                    p = needed({k: str(v) for k, v in us.items()}, w, drop, iceff)
                    self.assertEqual(r["massflow"], "%.1f" % w)
                    self.assertEqual((r["presman"], r["presout"]),
                                     ("%.1f" % p, "%.1f" % (p + drop)))
                    if unit == "kpa":
                        self.assertEqual((r["presman_kpa"], r["presout_kpa"]),
                                         ("%.1f" % (p / 0.145038), "%.1f" % ((p + drop) / 0.145038)))
                    if unit == "bar":
                        self.assertEqual((r["presman_bar"], r["presout_bar"]),
                                         ("%.3f" % (p / 14.5038), "%.3f" % ((p + drop) / 14.5038)))
                    if dropcol:
                        self.assertEqual(r[dropcol[0]], table.splitlines()[1].split(",")[7])

    def test_the_tables_pressure_unit(self):
        """The unit beside psig: the drop's where it is metric, else the suction's, else the
        site barometer's; none where all of these are the calculator's own."""
        cases = [
            ("sucvac,icdrop_bar", "0.5,0.1", "bar"),
            ("sucvac_kpa,icdrop_bar", "2,0.1", "bar"),
            ("sucvac_kpa,icdrop", "2,1.5", "kpa"),
            ("sucvac,baro_kpa", "0.5,95", "kpa"),
            ("sucvac,baro,icdrop", "0.5,28.5,1.5", None),
        ]
        for given, cells, unit in cases:
            with self.subTest(given=given):
                table = ("rpm,tempin,cid,voleff,compreff,tempman,hp,%s\n"
                         "3000,80,122,85,70,110,150,%s\n") % (given, cells)
                r = rows(self.ok(run(table, *FUEL)))[0]
                for name in ("presout", "presman"):
                    metric = [k for k in r if k.startswith(name + "_")]
                    self.assertEqual(metric, [name + "_" + unit] if unit else [])
                    if unit:  # the same pressure, within the psig figure's rounding
                        per, half = (0.145038, 0.05) if unit == "kpa" else (14.5038, 0.0005)
                        self.assertLessEqual(abs(float(r[metric[0]]) * per - float(r[name])),
                                             0.05 + half * per)

    def test_no_target_no_new_columns(self):
        """Without a target the output keeps the table's own columns: a drop in place of
        presman, no solved pressure."""
        table = US.replace("presman", "icdrop_kpa").replace(",7.0,", ",10.342,")
        names = self.ok(run(table)).splitlines()[0].split(",")
        self.assertEqual(names[2:4], ["presout", "icdrop_kpa"])
        self.assertNotIn("presman_kpa", names)


class Tables(Case):
    def test_several_tables_one_after_another(self):
        with tempfile.TemporaryDirectory() as tmp:
            a, b = os.path.join(tmp, "a, before.csv"), os.path.join(tmp, "b.csv")
            with open(a, "w") as f:
                f.write(US)
            with open(b, "w") as f:
                f.write(TARGETS)
            out = self.ok(subprocess.run([SWEEP] + FUEL + [a, b], capture_output=True,
                                         text=True, check=False))
            lines = out.splitlines()
            self.assertTrue(lines[0].startswith("table,tempin,"), lines[0])
            self.assertTrue(lines[0].endswith(",hp,kw"), lines[0])
            alone_a = self.ok(run(US, *FUEL)).splitlines()
            alone_b = self.ok(run(TARGETS, *FUEL)).splitlines()
            self.assertEqual(lines[1:], ['"' + a + '",' + l for l in alone_a[1:]] +
                             [b + "," + l for l in alone_b[1:]])
            # The chart: one line a table, named by its file, each with its own points.
            svg = os.path.join(tmp, "two.svg")
            self.ok(subprocess.run([SWEEP, "--svg", svg] + FUEL + [a, b], capture_output=True,
                                   text=True, check=False))
            ns = {"s": "http://www.w3.org/2000/svg"}
            root = ET.parse(svg).getroot()
            lines_ = root.findall("s:polyline[@class='line']", ns)
            self.assertEqual([l.get("data-name") for l in lines_], [a, b])
            self.assertEqual([len(l.get("points").split()) for l in lines_],
                             [len(alone_a) - 1, len(alone_b) - 1])
            self.assertNotEqual(lines_[0].get("stroke"), lines_[1].get("stroke"))
            # A bad row is named with its table.
            with open(b, "a") as f:
                f.write("7000,,,,,,,lots\n")
            r = subprocess.run([SWEEP] + FUEL + [a, b], capture_output=True, text=True,
                               check=False)
            self.fails(r, 1, b + ": row 4 (line 5), column hp: \"lots\" is no number")

    def test_tables_of_either_form_in_one_run(self):
        """A , table and a ; table with the same columns are one output, in the first table's
        form (or --csv's)."""
        with tempfile.TemporaryDirectory() as tmp:
            comma, semi = os.path.join(tmp, "comma.csv"), os.path.join(tmp, "semi.csv")
            with open(comma, "w") as f:
                f.write(US)
            with open(semi, "w") as f:
                f.write(semicolons(US))
            alone = self.ok(run(US)).splitlines()
            plain = lambda t: t  # noqa: E731
            for args, sep, form in (([comma, semi], ",", plain), ([semi, comma], ";", semicolons),
                                    (["--csv", "comma", semi, comma], ",", plain)):
                with self.subTest(args=args):
                    out = self.ok(subprocess.run([SWEEP] + args, capture_output=True, text=True,
                                                 check=False)).splitlines()
                    self.assertEqual(out, ["table" + sep + form(alone[0])] +
                                     [n + sep + form(l) for n in args[-2:] for l in alone[1:]])

    def test_any_number_of_tables(self):
        """No limit on the tables of one run: 1,001 of them, a row each."""
        with tempfile.TemporaryDirectory() as tmp:
            one = os.path.join(tmp, "one.csv")
            with open(one, "w") as f:
                f.write(GOOD)
            out = self.ok(subprocess.run([SWEEP] + [one] * 1001, capture_output=True, text=True,
                                         check=False)).splitlines()
            alone = self.ok(run(GOOD)).splitlines()
            self.assertEqual(out, ["table," + alone[0]] + [one + "," + alone[1]] * 1001)


class Compare(Case):
    MAPS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "maps")

    def candidates(self, *names):
        args = []
        for n in names:
            args += ["--candidate", os.path.join(self.MAPS, n)]
        return args

    def judged(self, r):
        """The comparison went through; standard error is quiet unless no candidate holds every
        point, and then it is the verdict, the output's first line."""
        self.assertEqual(r.returncode, 0, r.stderr)
        verdict = r.stdout.splitlines()[0]
        self.assertTrue(verdict.startswith("# "), verdict)
        held = not verdict.startswith("# no candidate holds every point: ")
        self.assertEqual(r.stderr, "" if held else "turbocalc-sweep: " + verdict[2:] + "\n")
        return r.stdout

    def test_the_candidates_ranked(self):
        out = self.judged(run(TARGETS, *FUEL, "--compare",
                              *self.candidates("a.csv", "b.csv", "s.csv")))
        lines = out.splitlines()
        self.assertTrue(lines[1].startswith("# rank: a candidate with a point in surge, choke, "
                                            "overspeed or off the map ranks below every"))
        got = rows("\n".join(lines[2:]))
        self.assertEqual(list(got[0]), ["candidate", "points", "ok", "surge", "choke",
                                        "overspeed", "off_map", "surge_margin", "surge_rpm",
                                        "choke_margin", "choke_rpm", "speed_pct", "eff_min",
                                        "eff_mean", "rank", "fails"])
        # Each candidate's margins are the lowest of the rows the same map places.
        plain = rows(self.ok(run(TARGETS, *FUEL)))
        for g in got:
            with self.subTest(candidate=g["candidate"]):
                placed = rows(self.ok(run(TARGETS, *FUEL, "--map", g["candidate"])))
                self.assertEqual(int(g["points"]), len(plain))
                verdicts = [p["verdict"] for p in placed]
                for v, k in (("ok", "ok"), ("surge", "surge"), ("choke", "choke"),
                             ("overspeed", "overspeed"), ("off-map", "off_map")):
                    self.assertEqual(int(g[k]), verdicts.count(v))
                margins = [(float(p["surge_margin"]), p["rpm"]) for p in placed
                           if p["surge_margin"]]
                low = min(margins, key=lambda m: m[0])
                self.assertEqual((float(g["surge_margin"]), g["surge_rpm"]), low)
                # What fails where: each failing verdict's first and last rpm.
                fails = []
                for v in ("surge", "choke", "overspeed", "off-map"):
                    at = sorted(int(p["rpm"]) for p in placed if p["verdict"] == v)
                    if at:
                        fails.append("%s %s rpm" % (v, at[0] if at[0] == at[-1]
                                                    else "%d-%d" % (at[0], at[-1])))
                self.assertEqual(g["fails"], " / ".join(fails))
        ranks = [g["rank"] for g in got]
        self.assertEqual(ranks, sorted(ranks, key=int))
        # None holds every point: the verdict names the best's failing points.
        self.assertEqual(lines[0], "# no candidate holds every point: the best, %s, has 1 point "
                         "in surge at 3000 rpm and 1 off the map at 4000 rpm" % got[0]["candidate"])

    def test_the_panels(self):
        """With --svg, a panel a candidate in the order of the rank, its rank in its title, the
        line placed on its map with the verdicts of the comparison; with --svg-rpm the pull on
        the best one's map."""
        root = os.path.join(os.path.dirname(self.MAPS), "..")
        with tempfile.TemporaryDirectory() as tmp:
            svg, rpm = os.path.join(tmp, "panels.svg"), os.path.join(tmp, "rpm.svg")
            r = subprocess.run([SWEEP] + FUEL + ["--compare", "--svg", svg, "--svg-rpm", rpm,
                                                 "--candidate",
                                                 "docs/map-small.csv", "--candidate",
                                                 "docs/map.csv", "--candidate",
                                                 "docs/map-large.csv", "docs/target.csv"],
                               cwd=root, capture_output=True, text=True, check=False)
            self.assertEqual((r.returncode, r.stderr), (0, ""))
            got = rows("\n".join(r.stdout.splitlines()[2:]))
            ns = {"s": "http://www.w3.org/2000/svg"}
            tree = ET.parse(svg).getroot()
            titles = [t.text for t in tree.findall("s:text[@class='title']", ns)]
            self.assertEqual(titles, ["rank %s: %s" % (g["rank"], g["candidate"]) for g in got])
            verdicts = [p.get("data-verdict") for p in tree.findall("s:g[@class='point']", ns)]
            self.assertEqual(len(verdicts), 3 * int(got[0]["points"]))
            for n, g in enumerate(got):
                mine = verdicts[n * 5:(n + 1) * 5]
                for v, k in (("ok", "ok"), ("surge", "surge"), ("overspeed", "overspeed")):
                    self.assertEqual(mine.count(v), int(g[k]), g["candidate"])
            pull = ET.parse(rpm).getroot()
            self.assertEqual(pull.find("s:title", ns).text,
                             "docs/target.csv on " + titles[0])
            panels = [p.get("data-name") for p in pull.iter("{http://www.w3.org/2000/svg}g")
                      if p.get("class") == "panel"]
            self.assertIn("Choke margin, %", panels)
            marked = [p.get("data-verdict") for p in pull.iter("{http://www.w3.org/2000/svg}g")
                      if p.get("class") == "value" and p.get("data-panel") == "1"]
            self.assertEqual(marked, verdicts[:5])

    def test_an_axis_given_before_its_candidate(self):
        bare = os.path.join(tempfile.mkdtemp(), "bare.csv")
        with open(os.path.join(self.MAPS, "a.csv")) as f, open(bare, "w") as g:
            g.write("".join(l for l in f if not l.startswith("# map-")))
        self.fails(run(TARGETS, *FUEL, "--compare", "--candidate", bare, "--map-unit", "lb/min",
                       "--map-ref", "545R,13.949psia"), 64, "the map's flow unit is not given")
        ok = run(TARGETS, *FUEL, "--compare", "--map-unit", "lb/min", "--map-ref",
                 "545R,13.949psia", "--candidate", bare, *self.candidates("a.csv"))
        got = rows("\n".join(self.judged(ok).splitlines()[2:]))
        self.assertEqual([g["rank"] for g in got], ["1", "1"])
        # The options stay in force for later candidates, but a candidate's own declarations
        # (docs/map.csv: kg/s at 298 K and 100 kPa) stand over them.
        docs = os.path.join(os.path.dirname(self.MAPS), "..", "docs", "map.csv")
        both = run(TARGETS, *FUEL, "--compare", "--map-unit", "lb/min", "--map-ref",
                   "545R,13.949psia", "--candidate", bare, "--candidate", docs)
        alone = run(TARGETS, *FUEL, "--compare", "--candidate", docs)
        mine = [g for g in rows("\n".join(self.judged(both).splitlines()[2:]))
                if g["candidate"] == docs]
        self.assertEqual([dict(g, rank="") for g in mine],
                         [dict(g, rank="") for g in rows("\n".join(
                             self.judged(alone).splitlines()[2:]))])
        os.remove(bare)
        os.rmdir(os.path.dirname(bare))

    def test_a_folder_is_one_candidate(self):
        """The made-up map as a folder of single datasets is the same candidate as the map."""
        root = os.path.join(os.path.dirname(self.MAPS), "..")
        r = subprocess.run([SWEEP] + FUEL + ["--compare", "--candidate", "docs/map.csv",
                                             "--map-unit", "kg/s", "--map-ref", "298K,100kPa",
                                             "--candidate", "tests/maps/wpd", "docs/target.csv"],
                           cwd=root, capture_output=True, text=True, check=False)
        self.assertEqual(r.returncode, 0, r.stderr)
        got = rows("\n".join(r.stdout.splitlines()[2:]))
        self.assertEqual([g["candidate"] for g in got], ["docs/map.csv", "tests/maps/wpd"])
        self.assertEqual([dict(g, candidate="") for g in got][0],
                         [dict(g, candidate="") for g in got][1])
        self.assertEqual(got[0]["rank"], "1")

    def test_a_candidate_s_columns_named(self):
        """--map-columns and --wheel before a candidate read its headerless files, as --map's:
        the same candidate as its long-form twin; a candidate no file of which took them says
        so."""
        root = os.path.join(os.path.dirname(self.MAPS), "..")
        r = subprocess.run([SWEEP] + FUEL + ["--compare", "--map-unit", "kg/s", "--map-ref",
                                             "298K,100kPa", "--wheel", "50", "--candidate",
                                             "tests/maps/tip-long.csv", "--map-columns",
                                             "ratio,flow,tip", "--candidate", "tests/maps/order",
                                             "--candidate", "docs/map.csv", "docs/target.csv"],
                           cwd=root, capture_output=True, text=True, check=False)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("turbocalc-sweep: --map-columns: no file of docs/map.csv is one of 3 "
                      "columns without a header; it was not used\n", r.stderr)
        self.assertEqual(r.stderr.count("--map-columns"), 1)
        got = {g["candidate"]: dict(g, candidate="", rank="")
               for g in rows("\n".join(r.stdout.splitlines()[2:]))}
        self.assertEqual(got["tests/maps/order"], got["tests/maps/tip-long.csv"])

    def test_a_candidate_of_several_files(self):
        """FILE,FILE,... is the map the files make together, the same candidate as their
        folder; the axis options in force fill in what a candidate's files leave out, and a
        later candidate's own declarations stand."""
        root = os.path.join(os.path.dirname(self.MAPS), "..")
        wpd = os.path.join("tests", "maps", "wpd")
        files = ",".join(os.path.join(wpd, f)
                         for f in sorted(os.listdir(os.path.join(root, wpd))))
        r = subprocess.run([SWEEP] + FUEL + ["--compare", "--map-unit", "kg/s", "--map-ref",
                                             "298K,100kPa", "--candidate", wpd, "--candidate",
                                             files, "--candidate", "docs/map.csv",
                                             "docs/target.csv"],
                           cwd=root, capture_output=True, text=True, check=False)
        self.assertEqual(r.returncode, 0, r.stderr)
        # The folder's and the files' notes alone: each island's parts joined, twice.
        notes = r.stderr.splitlines()
        self.assertEqual(len(notes), 6, r.stderr)
        self.assertEqual(notes[:3], notes[3:])
        self.assertTrue(all("are joined into one" in n for n in notes), r.stderr)
        got = list(csv.DictReader(r.stdout.splitlines()[2:]))  # the list's name is quoted
        self.assertEqual([g["candidate"] for g in got], [wpd, files, "docs/map.csv"])
        self.assertEqual(dict(got[0], candidate=""), dict(got[1], candidate=""))
        self.assertEqual(dict(got[2], candidate=""), dict(got[0], candidate=""))
        self.assertEqual(r.stdout.splitlines()[0], "# the best, %s, holds every point (3 of 3 "
                         "candidates do)" % wpd)
        for value, status, message in (
                (files + ",", 64, "--candidate " + files + ",: an empty file name between its "
                 "commas"),
                ("", 64, "--candidate takes a map: a file, a folder or FILE,FILE,..."),
                (os.path.join(wpd, "choke.csv") + ",nowhere.csv", 2, "nowhere.csv: cannot read")):
            with self.subTest(value=value):
                self.fails(subprocess.run([SWEEP] + FUEL + ["--compare", "--candidate", value,
                                                            "docs/target.csv"], cwd=root,
                                          capture_output=True, text=True, check=False),
                           status, message)

    def test_options(self):
        cases = [
            (["--compare"], "--compare needs --candidate"),
            (self.candidates("a.csv"), "--candidate needs --compare"),
            (["--compare", "--map", os.path.join(self.MAPS, "a.csv")] + self.candidates("a.csv"),
             "--compare takes its maps as --candidate, not --map"),
            (["--compare", "--eff-from-map"] + self.candidates("a.csv"),
             "--eff-from-map needs --map"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                self.fails(run(GOOD, *args), 64, message)
        self.fails(run(GOOD, "--compare", "--candidate", "/nonexistent.csv"), 2,
                   "/nonexistent.csv: cannot read")


# A made-up map on the calculator's own axis (lb/min at 545 R and 13.949 psia): straight surge
# and choke lines, so that the margins are simple arithmetic here; flat speed lines; two
# rectangular islands.
MAP = {
    "surge": [(15, 2.7), (10, 2.0), (5, 1.3)],
    "choke": [(30, 1.2), (34, 2.8)],
    "100k": [(5, 1.3), (30, 1.3)],
    "150 krpm": [(10, 2.0), (32, 2.0)],
    "speed 200000": [(15, 2.7), (34, 2.7)],
    "eff 60": [(8, 1.5), (30, 1.5), (30, 2.6), (8, 2.6)],
    "70%": [(12, 1.8), (26, 1.8), (26, 2.5), (12, 2.5)],
}
LONG_KINDS = {"surge": ("surge", ""), "choke": ("choke", ""), "100k": ("speed", "100k"),
              "150 krpm": ("speed", "150 krpm"), "speed 200000": ("speed", "200000"),
              "eff 60": ("island", "60"), "70%": ("island", "70%")}
OWN = ["--map-unit", "lb/min", "--map-ref", "545R,13.949psia"]
MAPCOLS = ["mapflow", "surge_margin", "choke_margin", "speed", "mapeff", "island", "verdict"]


def longform(declare=True):
    """MAP in the project's long form, declaring its axis or not."""
    text = "# map-unit: lb/min\n# map-ref: 545R, 13.949psia\n" if declare else ""
    text += "kind,label,flow,ratio\n"
    for name, pts in MAP.items():
        kind, label = LONG_KINDS[name]
        text += "".join("%s,%s,%s,%s\n" % (kind, label, f, r) for f, r in pts)
    return text


def exportall():
    """MAP as WebPlotDigitizer's Export All: names, X,Y, datasets of different lengths."""
    names = list(MAP)
    text = ",".join(n + "," for n in names) + "\n" + ",".join(["X,Y"] * len(names)) + "\n"
    for i in range(max(len(p) for p in MAP.values())):
        text += ",".join("%s,%s" % MAP[n][i] if i < len(MAP[n]) else "," for n in names) + "\n"
    return text


def along(pts, ratio):
    """The flow on a straight line of two or more points at a ratio, or None off its ends."""
    pts = sorted(pts, key=lambda p: p[1])
    for (f0, r0), (f1, r1) in zip(pts, pts[1:]):
        if r0 <= ratio <= r1:
            return f0 + (f1 - f0) * (ratio - r0) / (r1 - r0)
    return None


def speed(w, pr):
    """The shaft speed on MAP by hand: its speed lines are straight and flat, so the grid's
    cell between two of them is the trapezium between them, its beta lines straight from one
    line's point at a fraction t of its length to the same fraction on the next. Between lines
    at r0 and r1 the point is at s = (pr - r0) / (r1 - r0) across, and at the t whose beta line
    passes through it; it has a speed where t is 0..1, or beyond a line's end on the map's side
    of the surge or choke line (the cells drawn on), and "" elsewhere."""
    lines = sorted((MAP[name][0][1], rpm, MAP[name][0][0], MAP[name][1][0])
                   for name, rpm in (("100k", 100000), ("150 krpm", 150000),
                                     ("speed 200000", 200000)))
    for (r0, n0, a0, b0), (r1, n1, a1, b1) in zip(lines, lines[1:]):
        if not r0 <= pr <= r1:
            continue
        s = (pr - r0) / (r1 - r0)
        start, end = (1 - s) * a0 + s * a1, (1 - s) * b0 + s * b1
        t = (w - start) / (end - start)
        ws, wc = along(MAP["surge"], pr), along(MAP["choke"], pr)
        if 0 <= t <= 1 or (t < 0 and ws is not None and w >= ws) or \
                (t > 1 and wc is not None and w <= wc):
            return "%.0f" % (n0 + (n1 - n0) * s)
        return ""
    return ""


def efficiency(w, pr):
    """The efficiency on MAP's two rectangular islands: 70 inside the higher, between 60 and 70
    by the distances to the two outlines (each axis over the map's span), or ""."""
    def box(name):
        f = [p[0] for p in MAP[name]]
        r = [p[1] for p in MAP[name]]
        return min(f), max(f), min(r), max(r)

    sx, sy = 34 - 5, 2.8 - 1.2  # the flow and ratio spans of all the map's points

    def inside(b):
        return b[0] < w < b[1] and b[2] < pr < b[3]

    def distance(b):
        x, y = w / sx, pr / sy
        x0, x1, y0, y1 = b[0] / sx, b[1] / sx, b[2] / sy, b[3] / sy
        if inside(b):
            return min(x - x0, x1 - x, y - y0, y1 - y)
        return math.hypot(max(x0 - x, 0, x - x1), max(y0 - y, 0, y - y1))

    low, high = box("eff 60"), box("70%")
    if inside(high):
        return "70.0"
    if not inside(low):
        return ""
    d0, d1 = distance(low), distance(high)
    return "%.1f" % (60 + 10 * d0 / (d0 + d1))


def kept_line(rows):
    """The one line on standard error that counts the rows --eff-from-map could not place (row
    n on line n + 1), naming the first three."""
    first = ", ".join("row %d (line %d)" % (n, n + 1) for n in rows[:3])
    return ("turbocalc-sweep: --eff-from-map: the map gives no efficiency at the point of %d "
            "row%s, which keep%s the table's (%s%s)\n"
            % (len(rows), "" if len(rows) == 1 else "s", "s" if len(rows) == 1 else "",
               first, ", ..." if len(rows) > 3 else ""))


def tenths(x):
    """A figure as the output prints it with one decimal."""
    s = "%.1f" % x
    return "0.0" if s == "-0.0" else s


class Map(Case):
    """The compressor map through the command line."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)

    def file(self, name, text):
        path = os.path.join(self.tmp.name, name)
        with open(path, "w", newline="") as f:
            f.write(text)
        return path

    def test_the_flow_on_the_map_s_axis_against_arithmetic(self):
        """The peers' faults: each case's wrong value is far from the right one."""
        plain = self.file("m.csv", longform(declare=False))
        psi_kpa = 1 / 6.894757  # kPa to psi, from the pascal (the program has 0.145038)
        lb_kg = 0.45359237
        ft3_m3 = 0.3048 ** 3
        cfm = lambda w, t, p: w / (p * 29 / (10.73 * t))  # lb/min to ft3/min at the reference
        corr = lambda c, t, p: c * math.sqrt(545 / t) * (p / 13.949)
        cases = [
            # unit, reference, right, what a peer's fault gives (lb/min corrected flow c)
            ("lb/min", "545R,2bar", lambda c: corr(c, 545, 200 * psi_kpa),
             lambda c: c * 13.949 / (200 * psi_kpa), "pressure correction the wrong way"),
            ("lb/min", "100C,13.949psia", lambda c: corr(c, 373.15 * 1.8, 13.949),
             lambda c: c * math.sqrt(373.15 * 1.8 / 545), "temperature correction inverted"),
            ("kg/min", "545R,13.949psia", lambda c: c * lb_kg, lambda c: c / lb_kg,
             "kg/min factor inverted"),
            ("m3/s", "25C,100kPa",
             lambda c: cfm(corr(c, 298.15 * 1.8, 100 * psi_kpa), 298.15 * 1.8,
                           100 * psi_kpa) * ft3_m3 / 60,
             lambda c: cfm(corr(c, 298.15 * 1.8, 100 * psi_kpa), 298.15 * 1.8,
                           100 * psi_kpa) * ft3_m3, "m3/s taken as m3/min"),
            ("kg/s", "60F,29.92inHg",
             lambda c: corr(c, 519.67, 29.92 * 3.386389 * psi_kpa) * lb_kg / 60,
             lambda c: corr(c, 519.67, 29.92 * 3.386389 * psi_kpa) * lb_kg,
             "kg/s taken as kg/min"),
            ("cfm", "298K,1bar", lambda c: cfm(corr(c, 536.4, 100 * psi_kpa), 536.4,
                                               100 * psi_kpa),
             lambda c: corr(c, 536.4, 100 * psi_kpa), "cfm taken as lb/min"),
        ]
        for unit, ref, right, wrong, fault in cases:
            with self.subTest(unit=unit, ref=ref):
                out = rows(self.ok(run(PULL, "--map", plain, "--map-unit", unit, "--map-ref", ref)))
                for r, (v, cooled) in zip(out, points(PULL)):
                    c, got = exact(v, cooled)[8], float(r["mapflow"])
                    want = right(c)
                    self.assertAlmostEqual(got, want, delta=0.0005 + 2e-5 * want)
                    self.assertGreater(abs(got - wrong(c)), 0.01 * want, fault)

    def test_margins_from_the_unrounded_point_and_two_turbos(self):
        """The margins and verdicts of the point as the calculator holds it, worked out here."""
        path = self.file("m.csv", longform())
        for turbos in (1, 2, 5000):
            with self.subTest(turbos=turbos):
                out = rows(self.ok(run(PULL, "--map", path, "--turbos", str(turbos))))
                for r, (v, cooled) in zip(out, points(PULL)):
                    e = exact(v, cooled)
                    w, pr = e[8] / turbos, e[1]
                    self.assertEqual(r["mapflow"], "%.3f" % w)
                    ws, wc = along(MAP["surge"], pr), along(MAP["choke"], pr)
                    self.assertEqual(r["surge_margin"], tenths((w - ws) / w * 100))
                    self.assertEqual(r["choke_margin"], tenths((wc - w) / wc * 100))
                    self.assertEqual(r["verdict"], "surge" if w < ws else "ok", r)
                    if turbos == 1:
                        self.assertEqual(r["speed"], speed(w, pr))
                        self.assertEqual(r["mapeff"], efficiency(w, pr))

    def test_each_form_gives_the_same_map(self):
        long_ = self.ok(run(PULL, "--map", self.file("long.csv", longform())))
        self.assertEqual(rows(long_)[0].keys(), dict.fromkeys(HEADER + MAPCOLS).keys())
        wpd = self.file("wpd_datasets.csv", exportall().replace("\n", "\r\n"))
        self.assertEqual(self.ok(run(PULL, "--map", wpd, *OWN)), long_)
        singles = []
        for n, (name, pts) in enumerate(MAP.items()):
            if n % 2:  # every other one as "x; y" with decimal commas
                text = "".join(("%s; %s\n" % p).replace(".", ",") for p in pts)
            else:
                text = "".join("%s, %s\n" % p for p in pts)
            singles += ["--map", self.file(name + (".csv" if n % 3 else ".txt"), text)]
        self.assertEqual(self.ok(run(PULL, *singles, *OWN)), long_)
        # The options win over the file's declarations.
        kg = rows(self.ok(run(PULL, "--map", self.file("l.csv", longform()), "--map-unit",
                              "kg/min")))
        self.assertEqual([r["mapflow"] for r in kg],
                         ["%.3f" % (exact(v, c)[8] * 0.45359237) for v, c in points(PULL)])

    def test_maps_as_digitisers_save_them(self):
        """The fixtures of each form through the command line: the long form's figures, and what
        was guessed or mended named on standard error, a line each."""
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
        maps = os.path.join(root, "tests", "maps")
        with open(os.path.join(root, "docs", "pull.csv")) as f:
            pull = f.read()
        kgs = ["--map-unit", "kg/s", "--map-ref", "298K,100kPa"]
        made = self.ok(run(pull, "--map", os.path.join(root, "docs", "map.csv")))
        cases = [
            (["wpd"], made, ["the parts bottom, top are joined into one 60 % island"]),
            (["columns"], made, ["speeds.csv: read as flow, rpm, ratio (speed lines)",
                                 "the 66 % island's outline crosses itself"]),
            (["tip.csv", "--wheel", "50"], None,
             ["no surge dataset; the surge line is made of the speed lines' lowest-flow ends"]),
        ]
        for args, want, notes in cases:
            with self.subTest(args=args):
                r = run(pull, "--map", os.path.join(maps, args[0]), *args[1:], *kgs)
                self.assertEqual(r.returncode, 0, r.stderr)
                if want is not None:
                    self.assertEqual(r.stdout, want)
                for line in r.stderr.splitlines():
                    self.assertTrue(line.startswith("turbocalc-sweep: "), line)
                for n in notes:
                    self.assertIn(n, r.stderr)
        twin = run(pull, "--map", os.path.join(maps, "tip-long.csv"), *kgs).stdout
        self.assertEqual(run(pull, "--map", os.path.join(maps, "tip.csv"), "--wheel", "50",
                             *kgs).stdout, twin)
        # Without the wheel the speeds are tip speeds, and the column says so.
        ms = rows(run(pull, "--map", os.path.join(maps, "tip.csv"), *kgs).stdout)
        self.assertIn("speed_ms", ms[0])
        self.assertNotIn("speed", ms[0])
        # A map with an efficiency at each point serves --eff-from-map.
        hot = "\n".join(l.rsplit(",", 1)[0] for l in pull.splitlines() if not l.startswith("#"))
        out = rows(run(hot + "\n", "--map", os.path.join(maps, "sae.txt"), "--eff-from-map",
                       *kgs).stdout)
        used = [r for r in out if r["effsource"] == "map"]
        self.assertTrue(used)
        for r in used:  # compreff to 0.01, mapeff to 0.1
            self.assertAlmostEqual(float(r["compreff"]), float(r["mapeff"]), delta=0.0501)

    def test_the_forms_of_performance_programs_and_headerless_files(self):
        """Each new form's fixture gives its long-form twin's rows; what was told by the values
        or passed over is named on standard error, a line each."""
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
        maps = os.path.join(root, "tests", "maps")
        with open(os.path.join(root, "docs", "pull.csv")) as f:
            pull = f.read()
        kgs = ["--map-unit", "kg/s", "--map-ref", "298K,100kPa"]
        def twin(name):
            r = run(pull, "--map", os.path.join(maps, name), *kgs)
            self.assertEqual(r.returncode, 0, r.stderr)
            return r.stdout

        sae, tip = twin("sae-long.csv"), twin("tip-long.csv")
        cases = [
            (["etac"], sae, ["etac/readme.txt: no datasets in it; passed over"]),
            (["four"], sae, ["speeds.csv: read as speed, flow, ratio, efficiency"]),
            (["tip3", "--wheel", "50"], tip, ["speeds.csv: read as flow, tip speed in m/s"]),
            (["order", "--wheel", "50", "--map-columns", "ratio,flow,tip"], tip, []),
        ]
        for args, want, notes in cases:
            with self.subTest(args=args):
                r = run(pull, "--map", os.path.join(maps, args[0]), *args[1:], *kgs)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stdout, want)
                err = r.stderr.splitlines()
                for line in err:
                    self.assertTrue(line.startswith("turbocalc-sweep: "), line)
                for n in notes:
                    self.assertIn(n, r.stderr)
                if not notes:
                    self.assertNotIn("read as", r.stderr)
        # Without the wheel, or the columns, the values cannot tell; the message says how.
        self.fails(run(pull, "--map", os.path.join(maps, "tip3"), *kgs), 1,
                   "add the header line flow,tip,ratio (tip speeds in m/s, or give --wheel)")
        self.fails(run(pull, "--map", os.path.join(maps, "order"), "--wheel", "50", *kgs), 1,
                   "speeds.csv: the values do not tell speed lines from islands")
        # A map saved from a headerless file reads back without the options that told it.
        saved = os.path.join(self.tmp.name, "saved.csv")
        r = run(pull, "--map", os.path.join(maps, "order"), "--wheel", "50", "--map-columns",
                "ratio,flow,tip", *kgs, "--save-map", saved)
        self.assertEqual((r.returncode, r.stdout), (0, tip), r.stderr)
        self.assertEqual(run(pull, "--map", saved).stdout, tip)
        # A map file as Notepad's "Unicode" saves it: with its byte-order mark, read alike.
        with open(os.path.join(maps, "sae-long.csv"), "rb") as f:
            wide = os.path.join(self.tmp.name, "wide.csv")
            with open(wide, "wb") as w:
                w.write(b"\xff\xfe" + f.read().decode("utf-8").encode("utf-16-le"))
        self.assertEqual(run(pull, "--map", wide, *kgs).stdout, sae)
        bare = self.file("bare16.csv", "")
        with open(bare, "wb") as w:
            w.write("surge,,\nX,Y\n10,1.5\n".encode("utf-16-le"))
        self.fails(run(pull, "--map", bare, *kgs), 1,
                   bare + ": holds NUL bytes: the map looks like UTF-16 without a byte-order mark")

    def test_maps_taken_without_a_word(self):
        """What a map cannot mean is a bad map (status 1); what the reader passes over or
        takes from another file is said on standard error."""
        head = "kind,label,flow,ratio\nsurge,,10,1.5\nsurge,,20,2.5\n"
        cases = [
            # A speed of 0, in each form that gives a speed as a number.
            ("flow,rpm,ratio\n10,0,1.5\n20,0,1.6\n", "m.csv, line 2: a speed of \"0\""),
            ("A map\n1 2\n0 10 1.5 0.7\n0 20 1.6 0.7\n", "m.csv, line 3: a speed of \"0\""),
            (head + "speed,0,10,1.5\nspeed,0,20,1.6\n", "dataset \"speed 0\" is not understood"),
            (head + "speed,100k,-10,1.5\nspeed,100k,20,1.6\n", "a flow of -10"),
            (head + "speed,100k,10,0\nspeed,100k,20,1.6\n", "a pressure ratio of 0"),
            ("kind,label,flow,ratio\nsurge,,10,1.5\nsurge,,10,1.5\n",
             "its 2 points are one point; a line needs 2 apart"),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                self.fails(run(GOOD, "--map", self.file("m.csv", text), *OWN), 1, message)
        folder = os.path.join(self.tmp.name, "d")
        os.mkdir(folder)
        with open(os.path.join(folder, "a.csv"), "w") as f:
            f.write(longform())
        with open(os.path.join(folder, "b.txt"), "w") as f:
            f.write("# the scan's page and date\n")
        os.symlink(os.path.join(self.tmp.name, "nowhere.csv"), os.path.join(folder, "c.csv"))
        with open(os.path.join(self.tmp.name, "speed 250000.csv"), "w") as f:
            f.write("20,3\n40,3.1\n")
        r = run(GOOD, "--map", folder, "--map", os.path.join(self.tmp.name, "speed 250000.csv"))
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stderr.splitlines(), [
            "turbocalc-sweep: " + os.path.join(folder, "c.csv") + ": a link to no file; passed over",
            "turbocalc-sweep: " + os.path.join(folder, "b.txt") + ": no datasets in it; passed over",
            "turbocalc-sweep: " + os.path.join(self.tmp.name, "speed 250000.csv") +
            " states no flow axis; read on the one " + os.path.join(folder, "a.csv") +
            ", line 1 declares (lb/min at 545 R, 13.949 psia)"])

    def test_columns_named_outright(self):
        good = self.file("m.csv", longform())
        for value in ("flow,ratio", "flow,tip,speed", "flow,x,ratio", ""):
            with self.subTest(value=value):
                self.fails(run(GOOD, "--map", good, "--map-columns", value), 64,
                           "--map-columns: ")
        self.fails(run(GOOD, "--map-columns", "flow,rpm,ratio"), 64, "--map-columns needs --map")
        # A file with a header is read by it, whatever the option names; an option that no
        # file took is said.
        r = run(GOOD, "--map", good, "--map-columns", "flow,tip,ratio")
        self.assertEqual((r.returncode, r.stdout), (0, self.ok(run(GOOD, "--map", good))))
        self.assertEqual(r.stderr, "turbocalc-sweep: --map-columns: no file of " + good +
                         " is one of 3 columns without a header; it was not used\n")

    def test_a_map_from_a_pipe_and_saved(self):
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
        path = os.path.join(root, "docs", "map.csv")
        with open(path, "rb") as f:
            text = f.read()
        want = self.ok(run(PULL, "--map", path))
        # As --map <(...) gives it: a pipe, read once.
        rd, wr = os.pipe()
        p = subprocess.Popen([SWEEP, "--map", "/dev/fd/%d" % rd], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, pass_fds=[rd],
                             text=True)
        os.close(rd)
        os.write(wr, text)
        os.close(wr)
        out, err = p.communicate(PULL, timeout=60)
        self.assertEqual((p.returncode, err, out), (0, "", want))
        # Saved, and read back: the same figures, the axis declared in the saved file.
        saved = os.path.join(self.tmp.name, "saved.csv")
        self.assertEqual(self.ok(run(PULL, "--map", path, "--save-map", saved)), want)
        self.assertEqual(self.ok(run(PULL, "--map", saved)), want)
        with open(saved) as f:
            head = f.read().splitlines()
        self.assertIn("# map-unit: kg/s", head)
        self.assertIn("# map-ref: 298 K, 100 kPa", head)
        self.assertIn("surge,,0.04,1.3", head)  # the fewest digits that read back, not %.17g
        self.fails(run(PULL, "--map", path, "--save-map", self.tmp.name), 2,
                   self.tmp.name + ": cannot write: ")
        self.fails(run(PULL, "--map", path, "--wheel", "0"), 64, "--wheel takes")
        self.fails(run(PULL, "--wheel", "50"), 64, "--wheel needs --map")
        self.fails(run(PULL, "--save-map", saved), 64, "--save-map needs --map")

    def test_efficiency_from_the_map(self):
        """No intercooler: the map's efficiency moves the point, and the row takes the efficiency
        at which the map's at its own point is the same, whatever the table's was."""
        hot = [l.rstrip("\r").rsplit(",", 1)[0] if "," in l else l
               for l in PULL.replace("\r", "").splitlines() if l and not l.startswith("#")]
        path = self.file("m.csv", longform())
        given = rows(self.ok(run("\n".join(hot) + "\n", "--map", path)))
        runs = {}
        for eff in ("50", "70", "90"):
            table = [hot[0]] + [",".join(l.split(",")[:-1] + [eff]) for l in hot[1:]]
            r = run("\n".join(table) + "\n", "--map", path, "--eff-from-map")
            self.assertEqual(r.returncode, 0)
            out = rows(r.stdout)
            self.assertEqual(list(out[0])[-1], "effsource")
            # A point outside every island keeps the table's efficiency; one line counts them.
            kept = [n for n, o in enumerate(out, 1) if o["effsource"] == "table"]
            self.assertTrue(kept)
            self.assertEqual(r.stderr, kept_line(kept))
            for o in out:
                with self.subTest(eff=eff, rpm=o["rpm"]):
                    if o["effsource"] == "map":
                        self.assertAlmostEqual(float(o["compreff"]), float(o["mapeff"]),
                                               delta=0.0501)
                    else:
                        self.assertEqual((o["compreff"], o["mapeff"]), (eff, ""))
            runs[eff] = out
            # Each row is the one the table gives with the efficiency used typed into it.
            typed = [",".join(COLUMNS)] + [",".join(o[c] for c in COLUMNS) for o in out]
            again = rows(self.ok(run("\n".join(typed) + "\n", "--map", path)))
            self.assertEqual([{k: v for k, v in o.items() if k != "effsource"} for o in out],
                             again)
        # One answer from any starting efficiency.
        mapped = lambda out: [o for o in out if o["effsource"] == "map"]
        self.assertTrue(mapped(runs["70"]))
        self.assertEqual(mapped(runs["50"]), mapped(runs["70"]))
        self.assertEqual(mapped(runs["90"]), mapped(runs["70"]))
        self.assertTrue(any(o["corrflow"] != g["corrflow"] for o, g in zip(runs["70"], given)))

    def test_a_measured_mass_flow_stays_measured(self):
        """A log's table (massflow beside voleff, no intercooler) through --eff-from-map: the
        efficiency moves the manifold temperature, the mass flow stays the cell's."""
        hot = [l.rstrip("\r").rsplit(",", 1)[0] if "," in l else l
               for l in PULL.replace("\r", "").splitlines() if l and not l.startswith("#")]
        masses = ["%.2f" % (6 + 2.7 * n) for n in range(len(hot) - 1)]
        table = [hot[0] + ",massflow"] + [l + "," + m for l, m in zip(hot[1:], masses)]
        r = run("\n".join(table) + "\n", "--map", self.file("m.csv", longform()), "--eff-from-map")
        self.assertEqual(r.returncode, 0, r.stderr)
        out = rows(r.stdout)
        self.assertIn("map", [r["effsource"] for r in out])
        for r, m in zip(out, masses):
            with self.subTest(rpm=r["rpm"]):
                v = [r[c] for c in COLUMNS]
                self.assertEqual(exact(v, None)[7], reference.typedf32(m))
                self.assertEqual(r["massflow"], "%.1f" % float(m))

    def test_efficiency_from_the_map_at_the_fixed_point(self):
        """The README's map and pull without intercooler: at 4000 rpm the efficiency at which
        the map gives the same at the point is 63.45 (on the map's grid, from the unrounded
        point; the islands' distances alone at the point give 63.47), from any starting
        efficiency."""
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
        with open(os.path.join(root, "docs", "pull.csv")) as f:
            lines = [l.rstrip("\n") for l in f if not l.startswith("#")]
        head = lines[0].split(",")[:-1]
        for eff in ("50", "60", "70", "80", "90"):
            table = [",".join(head)] + [",".join(l.split(",")[:7] + [eff]) for l in lines[1:]]
            r = subprocess.run([SWEEP, "--map", os.path.join(root, "docs", "map.csv"),
                                "--eff-from-map"], input="\n".join(table) + "\n",
                               capture_output=True, text=True, check=False)
            self.assertEqual(r.returncode, 0, r.stderr)
            at = {o["rpm"]: o for o in rows(r.stdout)}
            with self.subTest(eff=eff):
                self.assertEqual((at["4000"]["compreff"], at["4000"]["effsource"]),
                                 ("63.45", "map"))

    def test_efficiency_from_a_steep_map(self):
        """A steep map next to the point: where an efficiency on the islands is the map's own
        at the point it gives, it is found; where none is, the table's is kept with a word."""
        table = "tempin,sucvac,presout,presman,rpm,cid,voleff,compreff\n" \
                "77,1.0,15.5,14.0,3500,122,90,70\n"
        c = float(rows(self.ok(run(table)))[0]["corrflow"])
        c60 = float(rows(self.ok(run(table.replace(",70\n", ",60\n"))))[0]["corrflow"])
        surge = "kind,label,flow,ratio\nsurge,,1,1.2\nsurge,,2,3.5\n"
        box = lambda eff, left, right: "".join(
            "island,%s,%s,%s\n" % (eff, f, r)
            for f, r in ((left, 1.2), (right, 1.2), (right, 3.5), (left, 3.5)))
        cases = [
            # A 99% island up to just above the point's flow, a 50% one a little further.
            (box("50", 2, c + 1.1) + box("99", 2, c + 0.1), "map", None),
            # One island, which the point reaches only at more than its 60 %.
            (box("60", (c + c60) / 2, c + 1), "table",
             kept_line([1])),
        ]
        for islands, source, warning in cases:
            with self.subTest(source=source):
                text = surge + islands
                r = run(table, "--map", self.file("steep.csv", text), "--eff-from-map", *OWN)
                self.assertEqual(r.returncode, 0)
                out = rows(r.stdout)[0]
                self.assertEqual(out["effsource"], source, r.stdout)
                if warning:
                    self.assertEqual(r.stderr, warning)
                    self.assertEqual(out["compreff"], "70")
                else:
                    self.assertEqual(r.stderr, "")
                    self.assertAlmostEqual(float(out["compreff"]), float(out["mapeff"]),
                                           delta=0.0501)

    def test_the_chart_on_the_map(self):
        path = self.file("m.csv", longform())
        svg = os.path.join(self.tmp.name, "c.svg")
        table = self.file("pull.csv", PULL)
        out = rows(self.ok(run("", "--map", path, "--map-ref", "25C,100kPa", "--svg", svg,
                               table)))
        ns = {"s": "http://www.w3.org/2000/svg"}
        root = ET.parse(svg).getroot()
        text = lambda cls: [t.text for t in root.findall("s:text[@class='%s']" % cls, ns)]
        self.assertEqual(text("name-x"), ["Corrected flow, lb/min at 25 C, 100 kPa"])
        self.assertEqual(text("title"), [table])
        self.assertEqual(text("title-note"), ["on the map " + path])
        marks = root.findall("s:g[@class='point']", ns)
        for m, r in zip(marks, out):  # the chart's unrounded, the cell's rounded
            self.assertAlmostEqual(float(m.get("data-flow")), float(r["mapflow"]), delta=0.0005)
        self.assertEqual(len(marks), len(out))
        self.assertEqual([m.get("data-verdict") for m in marks], [r["verdict"] for r in out])
        xmax = float(root.find("s:line[@class='axis-x']", ns).get("data-max"))
        ymax = float(root.find("s:line[@class='axis-y']", ns).get("data-max"))
        surge = root.find(".//s:polyline[@class='surge']", ns).get("points").split()
        want = ["%.2f,%.2f" % (80 + f / xmax * 560, 440 - (r - 1) / (ymax - 1) * 400)
                for f, r in sorted(MAP["surge"], key=lambda p: p[1])]
        self.assertEqual(surge, want)
        # Points beyond the axes: at the edge, and named on standard error.
        r = run(PULL, "--map", path, "--svg", svg, "--flow-max", "20")
        self.assertEqual(r.returncode, 0)
        named = r.stderr.splitlines()
        self.assertEqual(len(named), sum(float(x["mapflow"]) > 20 for x in rows(r.stdout)))
        self.assertTrue(named[0].startswith("turbocalc-sweep: row 5 (line 8) (rpm 4500): "),
                        named)

    def test_command_line_errors(self):
        good = self.file("m.csv", longform())
        bare = self.file("bare.csv", longform(declare=False))
        png = self.file("scan.png", "\x89PNG\r\n\x1a\nrest")
        gif = self.file("scan.gif", "GIF89a")
        none = os.path.join(self.tmp.name, "none.csv")
        empty = os.path.join(self.tmp.name, "empty")
        os.mkdir(empty)
        box = ["--underlay-box", "0,40,1,3"]
        chart = os.path.join(self.tmp.name, "u.svg")
        cases = [
            # The options, 64.
            (["--map", bare], 64, "the map's flow unit is not given: --map-unit"),
            (["--map", bare, "--map-unit", "kg/s"], 64, "the map's flow reference is not given"),
            (["--map", good, "--map-unit", "kg/h"], 64, "--map-unit takes lb/min, kg/min"),
            (["--map", good, "--map-ref", "25C"], 64, "--map-ref takes a temperature"),
            (["--map", good, "--map-ref", "298,100kPa"], 64, "--map-ref takes a temperature"),
            (["--map", good, "--map-ref", "298K,1atm"], 64, "--map-ref takes a temperature"),
            (["--map-unit", "kg/s"], 64, "--map-unit needs --map"),
            (["--map-ref", "25C,1bar"], 64, "--map-ref needs --map"),
            (["--turbos", "2"], 64, "--turbos needs --map"),
            (["--eff-from-map"], 64, "--eff-from-map needs --map"),
            (["--map", good, "--underlay", png], 64, "--underlay needs --underlay-box"),
            (["--map", good] + box, 64, "--underlay-box needs --underlay"),
            # An underlay lies under the chart: without one it would do nothing.
            (["--map", good, "--underlay", png] + box, 64, "--underlay needs --svg"),
            (["--map", good, "--underlay", png, "--underlay-box", "40,0,1,3"], 64,
             "--underlay-box takes X0,X1,Y0,Y1"),
            (["--map", good, "--underlay", png, "--underlay-box", "0,40,1"], 64,
             "--underlay-box takes X0,X1,Y0,Y1"),
            (["--map"], 64, "--map needs a value"),
            # Files, 2.
            (["--map", none], 2, none + ": cannot read: "),
            (["--map", good, "--underlay", gif, "--svg", chart] + box, 2,
             gif + ": not a PNG or JPEG image"),
            (["--map", good, "--underlay", none, "--svg", chart] + box, 2,
             none + ": cannot be read"),
            (["--map", good, "--underlay", self.tmp.name, "--svg", chart] + box, 2,
             self.tmp.name + ": cannot be read: it is a folder"),
            # Bad maps, 1.
            (["--map", empty], 1, empty + ": a folder with no map files in it"),
            (["--map", self.file("a.csv", "kind,label,flow,ratio\nchoke,,1,1\nchoke,,2,2\n")]
             + OWN, 1, "a.csv: no surge line"),
            (["--map", self.file("b.csv", "surge,,Dataset 2,\nX,Y,X,Y\n1,1,2,2\n3,3,4,4\n")]
             + OWN, 1, "b.csv, line 1: dataset \"Dataset 2\" is not understood"),
            (["--map", self.file("c.csv", "kind,label,flow,ratio\nsurge,,1,1\nsurge,,2,x\n")]
             + OWN, 1, "c.csv, line 3, column ratio: \"x\" is no number"),
        ]
        for n in ("0", "-1", "1.5", "2.0", "1e1", "x", "", "99999999999"):
            cases.append((["--map", good, "--turbos", n], 64,
                          "--turbos takes a whole number above 0"))
        for args, status, message in cases:
            with self.subTest(args=args):
                self.fails(run(GOOD, *args), status, message)
        # A map that cannot be read is found before the chart is made.
        svg = os.path.join(self.tmp.name, "x.svg")
        self.fails(run(GOOD, "--map", none, "--svg", svg), 2, "cannot read")
        self.assertFalse(os.path.exists(svg))


class Charts(Case):
    """The charts' files, titles and what they leave out, through the command line."""

    NS = {"s": "http://www.w3.org/2000/svg"}

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)

    def path(self, name):
        return os.path.join(self.tmp.name, name)

    def texts(self, svg, cls):
        root = ET.parse(svg).getroot()
        return [t.text for t in root.iter("{http://www.w3.org/2000/svg}text")
                if t.get("class") == cls]

    def test_the_page(self):
        """--html: one HTML file with nothing outside it, a row and a mark a point under one
        index, each row's verdict by word and colour, the table's cells as given; to standard
        output with -, and no page after a failed run."""
        import html.parser

        class Page(html.parser.HTMLParser):
            def __init__(self):
                super().__init__()
                self.tags = []

            def handle_starttag(self, tag, attrs):
                self.tags.append((tag, dict(attrs)))

        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
        page = self.path("page.html")
        r = subprocess.run([SWEEP, "--map", "docs/map.csv", "--html", page, "docs/pull.csv"],
                           cwd=root, capture_output=True, text=True, check=False)
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        out = rows(r.stdout)
        with open(page, encoding="utf-8") as f:
            text = f.read()
        self.assertTrue(text.startswith("<!DOCTYPE html>"))
        p = Page()
        p.feed(text)
        # Nothing fetched: no script, style, image or link from a file or an address.
        for tag, a in p.tags:
            for key in ("src", "href", "xlink:href"):
                self.assertFalse(a.get(key, "data:").split(":")[0] not in ("data",), (tag, a))
        self.assertNotIn("<link", text)
        rowsof = [a for tag, a in p.tags if tag == "tr" and "data-i" in a]
        marks = [a for tag, a in p.tags if tag == "g" and a.get("class") == "point"]
        self.assertEqual([a["data-i"] for a in rowsof], [str(i) for i in range(len(out))])
        self.assertEqual([a["data-i"] for a in marks], [str(i) for i in range(len(out))])
        self.assertEqual([a["data-verdict"] for a in marks], [o["verdict"] for o in out])
        cells = [a.get("class") for tag, a in p.tags if tag == "td" and "verdict" in a.get("class", "")]
        self.assertEqual(cells, ["verdict v-" + o["verdict"] for o in out])
        # The first row's cells as the table gives them.
        with open(os.path.join(root, "docs", "pull.csv")) as f:
            first = [l for l in f.read().splitlines() if l and not l.startswith("#")][1]
        self.assertIn("<tr data-i=\"0\">" + "".join("<td>%s</td>" % c for c in first.split(",")),
                      text)
        self.assertIn("The lowest surge margin: ", text)
        # - is standard output, with the CSV in a file; without one it is status 64.
        csv = self.path("out.csv")
        r = subprocess.run([SWEEP, "--html", "-", "--output", csv, "docs/pull.csv"], cwd=root,
                           capture_output=True, text=True, check=False)
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        self.assertTrue(r.stdout.startswith("<!DOCTYPE html>"))
        for args in ([], ["--output", csv, "--svg", "-"]):
            self.fails(run(PULL, "--html", "-", *args), 64, "--html - needs --output FILE")
        # A failed run leaves no page, and a page that was there as it was.
        os.remove(page)
        self.fails(run("tempin,rpm\nx,1\n", "--html", page), 1, "")
        self.assertFalse(os.path.exists(page))

    def test_a_chart_of_many_points_is_bounded_by_the_chart(self):
        """Above 5000 points a chart is thinned and says so; its size does not grow with the
        table's."""
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
        head = "tempin,sucvac,presout,presman,rpm,cid,voleff,compreff\n"

        def table(n):
            return head + "".join("80,0,%.2f,%.2f,%d,122,90,70\n" % (
                6 + i * 37 % 100 / 10, 5 + i * 37 % 100 / 10, 2000 + i * 13 % 5000)
                for i in range(n))
        sizes = []
        for n in (5000, 20000, 40000):
            svg, rpm = self.path("c%d.svg" % n), self.path("r%d.svg" % n)
            r = subprocess.run([SWEEP, "--map", "docs/map.csv", "--svg", svg, "--svg-rpm", rpm],
                               cwd=root, input=table(n), capture_output=True, text=True,
                               check=False)
            self.assertEqual(r.returncode, 0, r.stderr)
            said = [l for l in r.stderr.splitlines() if "a chart draws whole" in l]
            if n <= 5000:
                self.assertEqual(said, [])
                continue
            self.assertEqual(len(said), 2, r.stderr)
            self.assertTrue(said[0].startswith(
                "turbocalc-sweep: --svg: %d points, more than the 5000 a chart draws whole: " % n),
                said[0])
            root_ = ET.parse(svg).getroot()
            marks = root_.findall(".//s:g[@class='point']", self.NS)
            self.assertLess(len(marks), 5000)
            sizes.append(os.path.getsize(svg) + os.path.getsize(rpm))
        # Twice the rows, not twice the bytes.
        self.assertLess(sizes[1], sizes[0] * 1.3)

    def test_the_charts_memory_is_the_charts(self):
        """The charts, the page and the candidates' charts hold what they draw, not the table:
        four times the rows, the same peak within 16 MB (where the points held as the table was
        read took 360 MB more comparing two candidates)."""
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
        # Under the address sanitizer, memory freed is held back from reuse: not here.
        env = dict(os.environ)
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"),
                                                     "quarantine_size_mb=0"]))
        charts = ["--svg", self.path("c.svg"), "--svg-rpm", self.path("r.svg"), "--html",
                  self.path("p.html"), "--output", self.path("out.csv")]

        def peak(args, rows):
            with tempfile.TemporaryFile("w+") as table:
                # Written a row at a time: the child forked to run the program starts as big
                # as this process, and its peak counts that.
                table.write("tempin,sucvac,presout,presman,rpm,cid,voleff,compreff\n")
                for i in range(rows):
                    table.write("80,0,%.2f,%.2f,%d,122,90,70\n" % (
                        6 + i * 37 % 160 / 10, 5 + i * 37 % 160 / 10, 2000 + i * 13 % 5000))
                table.seek(0)
                p = subprocess.Popen([SWEEP] + args + charts, cwd=root, stdin=table,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                     env=env)
                said = p.stderr.read().decode()
                _, status, usage = os.wait4(p.pid, 0)
                p.returncode = 0  # waited for here
                p.stderr.close()
                self.assertEqual(os.waitstatus_to_exitcode(status), 0, said)
                self.assertIn("--html: %d points, more than the 5000" % rows, said)
                return usage.ru_maxrss  # kilobytes

        for args in (["--map", "docs/map.csv"],
                     ["--compare", "--candidate", "docs/map-small.csv", "--candidate",
                      "docs/map-large.csv"]):
            with self.subTest(args=args):
                small, large = peak(args, 100000), peak(args, 400000)
                self.assertLess(large - small, 16000, "peak %d KB, %d KB at a quarter of the "
                                "rows" % (large, small))

    def test_a_map_from_a_pipe_is_named_so(self):
        """A map given as the shell's <(...) is a map from a pipe in the title, not /dev/fd/N;
        one on a descriptor open on a file is named by the file."""
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
        with open(os.path.join(root, "docs", "map.csv"), "rb") as f:
            text = f.read()
        svg = self.path("c.svg")
        read, write = os.pipe()
        os.write(write, text)
        os.close(write)
        with open(os.path.join(root, "docs", "map.csv"), "rb") as f:
            for fd, note in ((read, "on a map from a pipe"),
                             (f.fileno(), "on the map " + os.path.realpath(f.name))):
                with self.subTest(note=note):
                    r = subprocess.run([SWEEP, "--map", "/dev/fd/%d" % fd, "--svg", svg],
                                       input=PULL, capture_output=True, text=True,
                                       pass_fds=(fd,), check=False)
                    self.assertEqual(r.returncode, 0, r.stderr)
                    self.assertEqual(self.texts(svg, "title-note"), [note])
        os.close(read)

    def test_a_failed_run_leaves_the_charts_as_they_were(self):
        if shared.device("full") is None:
            self.skipTest("no full device can be made here")
        new, old, rpm = self.path("new.svg"), self.path("old.svg"), self.path("rpm.svg")
        with open(old, "w") as f:
            f.write("the chart before")
        for args in (["--svg", new, "--svg-rpm", rpm], ["--svg", old]):
            with self.subTest(args=args), open(shared.device("full"), "w") as full:
                r = subprocess.run([SWEEP] + args, input=PULL, stdout=full,
                                   stderr=subprocess.PIPE, text=True, check=False)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertIn("standard output: cannot write: No space left on device", r.stderr)
        self.assertEqual(sorted(os.listdir(self.tmp.name)), ["old.svg"])
        with open(old) as f:
            self.assertEqual(f.read(), "the chart before")
        # A run that goes through replaces it, and leaves nothing beside it.
        self.ok(run(PULL, "--svg", old))
        ET.parse(old)
        self.assertEqual(sorted(os.listdir(self.tmp.name)), ["old.svg"])

    def test_titles(self):
        svg = self.path("c.svg")
        table = self.path("a<b> & c.csv")
        with open(table, "w") as f:
            f.write(PULL)
        for args, title in (([table], table), ([], "standard input"), (["-"], "standard input"),
                            (["--title", "Pull 3, 4th gear", table], "Pull 3, 4th gear"),
                            (["--title", "", table], None)):
            with self.subTest(args=args):
                self.ok(run(PULL, "--svg", svg, *args))
                self.assertEqual(self.texts(svg, "title"), [title] if title else [])
        # A name that is not UTF-8, or holds a control byte, still makes an SVG.
        odd = os.path.join(os.fsencode(self.tmp.name), b"p\xff\x01.csv")
        with open(odd, "w") as f:
            f.write(PULL)
        r = subprocess.run([SWEEP, "--svg", svg, odd], capture_output=True, check=False)
        self.assertEqual((r.returncode, r.stderr), (0, b""))
        self.assertEqual(self.texts(svg, "title"),
                         [os.path.join(self.tmp.name, "p\ufffd.csv")])

    def test_rows_whose_figures_are_not_numbers_are_named(self):
        # Below absolute zero the corrected flow is the square root of a negative number.
        table = GOOD + "-1000,1,15,12,5500,350,85,70\n"
        svg = self.path("c.svg")
        r = run(table, "--svg", svg)
        self.assertEqual(r.returncode, 0)
        self.assertEqual(r.stderr, "turbocalc-sweep: row 2 (line 3) (rpm 5500): its figures "
                                   "are not numbers; left out of the chart\n")
        root = ET.parse(svg).getroot()
        self.assertEqual(len(root.findall("s:g[@class='point']", self.NS)), 1)

    def test_the_flow_axis_names_each_unit_of_the_reference(self):
        path = self.path("m.csv")
        with open(path, "w") as f:
            f.write(longform(declare=False))
        svg = self.path("c.svg")
        for ref, name in (("545R,13.949psia", "545 R, 13.949 psia"),
                          ("298K,100kPa", "298 K, 100 kPa"), ("85F,1bar", "85 F, 1 bar"),
                          ("25C,29.92inHg", "25 C, 29.92 inHg")):
            with self.subTest(ref=ref):
                self.ok(run(PULL, "--map", path, "--map-unit", "kg/min", "--map-ref", ref,
                            "--svg", svg))
                self.assertEqual(self.texts(svg, "name-x"), ["Corrected flow, kg/min at " + name])

    def test_the_pull_against_engine_speed(self):
        rpm = self.path("rpm.svg")
        out = rows(self.ok(run(PULL, "--svg-rpm", rpm)))
        root = ET.parse(rpm).getroot()
        panels = [g.get("data-name") for g in root.iter("{http://www.w3.org/2000/svg}g")
                  if g.get("class") == "panel"]
        self.assertEqual(panels, ["Pressure, psig", "Mass flow, lb/min", "Efficiency, %",
                                  "Manifold temperature, \u00b0F"])
        values = [c for c in root.iter("{http://www.w3.org/2000/svg}g")
                  if c.get("class") == "value" and c.get("data-panel") == "1"]
        # The unrounded figures: the mass flow as the calculator holds it.
        self.assertEqual([float(c.get("data-rpm")) for c in values], [float(r["rpm"]) for r in out])
        for c, (v, cooled) in zip(values, points(PULL)):
            self.assertAlmostEqual(float(c.get("data-value")), exact(v, cooled)[7], delta=1e-8)
        self.assertEqual(self.texts(rpm, "title"), ["standard input"])
        # On standard output, when the CSV goes to a file.
        csv = self.path("out.csv")
        r = run(PULL, "--output", csv, "--svg-rpm", "-", "--title", "piped")
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        self.assertEqual(ET.fromstring(r.stdout).find("s:title", self.NS).text, "piped")
        for args in ([], ["--output", csv, "--svg", "-"]):
            self.fails(run(PULL, "--svg-rpm", "-", *args), 64, "--svg-rpm - needs --output FILE")

    def test_the_underlay_s_opacity(self):
        path = self.path("m.csv")
        with open(path, "w") as f:
            f.write(longform())
        png = self.path("scan.png")
        with open(png, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\nrest")
        svg = self.path("c.svg")
        base = ["--map", path, "--underlay", png, "--underlay-box", "0,40,1,3", "--svg", svg]
        for extra, opacity in (([], "0.5"), (["--underlay-opacity", "0.25"], "0.25")):
            self.ok(run(PULL, *base, *extra))
            image = ET.parse(svg).getroot().find("s:image", self.NS)
            self.assertEqual(image.get("opacity"), opacity)
        for bad in ("-0.1", "1.5", "x"):
            self.fails(run(PULL, *base, "--underlay-opacity", bad), 64,
                       "--underlay-opacity takes a number from 0 to 1")


class Docs(Case):
    """The README's examples, made again by the commands it gives, are the files in docs/."""

    def test_examples(self):
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
        for args, out, svg in (
                (["docs/pull.csv"], "docs/pull-out.csv", "docs/pull.svg"),
                (["--map", "docs/map.csv", "docs/pull.csv"], "docs/pull-map.csv",
                 "docs/pull-map.svg")):
            with self.subTest(out=out), tempfile.TemporaryDirectory() as tmp:
                chart = os.path.join(tmp, "chart.svg")
                r = subprocess.run([SWEEP, "--svg", chart] + args, cwd=root, capture_output=True,
                                   check=False)
                self.assertEqual((r.returncode, r.stderr), (0, b""))
                with open(os.path.join(root, out), "rb") as f:
                    self.assertEqual(r.stdout, f.read())
                with open(chart, "rb") as made, open(os.path.join(root, svg), "rb") as f:
                    self.assertEqual(made.read(), f.read())
        fuel = ["--afr", "12", "--bsfc", "0.5"]
        for args, out in ((fuel + ["docs/target.csv"], "docs/target-out.csv"),
                          (fuel + ["--compare", "--candidate", "docs/map-small.csv", "--candidate",
                                   "docs/map.csv", "--candidate", "docs/map-large.csv",
                                   "docs/target.csv"], "docs/target-compare.csv")):
            with self.subTest(out=out):
                r = subprocess.run([SWEEP] + args, cwd=root, capture_output=True, check=False)
                self.assertEqual((r.returncode, r.stderr), (0, b""))
                with open(os.path.join(root, out), "rb") as f:
                    self.assertEqual(r.stdout, f.read())


def main():
    global CALC, SWEEP
    CALC, SWEEP = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1])


if __name__ == "__main__":
    main()
