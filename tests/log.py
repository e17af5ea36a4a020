#!/usr/bin/env python3
"""turbocalc-log as a whole: a log made from the calculator's own figures for a pull (its mass
flow turned into the logger's unit, five noisy rows a bin, part-throttle driving, blank cells
and the falling speed after the pull mixed in) gives a table whose every bin, run through the
sweep, has the logged mass flow back within the printed 0.1 lb/min; and the command line's
statuses and streams.

    log.py PATH-TO-TURBOCALC PATH-TO-TURBOCALC-LOG [PATH-TO-TURBOCALC-SWEEP]

Without the sweep program the table's rows are typed into the calculator one by one, with the
site's gauges put into its 14.7 psia frame here (the sweep's own translation, written out
independently).
"""
import csv
import io
import os
import struct
import subprocess
import sys
import tempfile
import unittest

import shared

CALC = LOG = SWEEP = None
INPUTS = ["tempin", "sucvac", "presout", "presman", "rpm", "cid", "voleff", "compreff"]
KPA_PSI = 0.145038
INHG_PSI = 14.696 / 29.921
G_LB = 453.59237


def single(x):
    """The float nearest x."""
    return struct.unpack("f", struct.pack("f", x))[0]


def digits(x):
    """The shortest digits that read back as the float nearest x."""
    f = single(x)
    for p in range(1, 10):
        s = "%.*g" % (p, f)
        if single(float(s)) == f:
            return s
    return "%.9g" % f


def report(values, cooled):
    """The report's figures for one point typed into the calculator (a run that ends with
    status 0 and no message)."""
    rows = shared.figures(CALC, values, cooled)
    return {"massflow": float(rows["Mass Flow, lb/min"][0]),
            "tempout": float(rows["Temperature, deg F"][1])}


def sweep(table):
    """Each row's mass flow and outlet temperature, as the sweep (or the calculator) gives."""
    if SWEEP:
        run = subprocess.run([SWEEP], input=table, capture_output=True, text=True)
        if (run.returncode, run.stderr) != (0, ""):
            raise AssertionError("sweep: status %d, %r" % (run.returncode, run.stderr))
        rows = list(csv.DictReader(l for l in io.StringIO(run.stdout) if not l.startswith("#")))
        return [{"massflow": float(r["massflow"]), "tempout": float(r["tempout"])} for r in rows]
    lines = [l for l in table.splitlines() if l.strip() and not l.startswith("#")]
    out = []
    for row in csv.DictReader(lines):
        values = [row[c] for c in INPUTS]
        if row.get("baro") or row.get("baro_kpa"):
            b = float(row["baro"]) * INHG_PSI if row.get("baro") else float(row["baro_kpa"]) * KPA_PSI
            p1 = b - float(row["sucvac"]) * INHG_PSI
            values[1] = digits((14.7 - p1) / INHG_PSI)
            values[2] = digits(b + float(row["presout"]) - 14.7)
            values[3] = digits(b + float(row["presman"]) - 14.7)
        out.append(report(values, row.get("tempman", "")))
    return out


def table_rows(text):
    lines = [l for l in text.splitlines() if l.strip() and not l.startswith("#")]
    return list(csv.DictReader(lines))


def run(args, log=None, stdin=None):
    """Runs turbocalc-log on a log given as text: (status, stdout, stderr)."""
    path = None
    if log is not None:
        fd, path = tempfile.mkstemp(suffix=".csv")
        with os.fdopen(fd, "w", newline="") as f:
            f.write(log)
        args = args + [path]
    try:
        p = subprocess.run([LOG] + args, input=stdin, capture_output=True, text=True)
    finally:
        if path:
            os.unlink(path)
    return p.returncode, p.stdout, p.stderr


# A 2.0 L engine from 2500 to 6500 rpm, a point every 250 rpm: boost rising then tapering,
# the efficiency the log should show rising to a peak and falling.
CENTRES = list(range(2500, 6501, 250))
BOOST = [6.0, 8.0, 10.0, 12.0, 13.5, 15.0, 16.0, 16.5, 17.0, 17.0, 17.0, 16.5, 16.0, 15.5, 15.0,
         14.5, 14.0]
VE = [80, 82, 84, 86, 88, 90, 92, 93, 94, 95, 95, 94, 93, 92, 90, 88, 86]
# Five rows a bin: speed rising with a dip the logger's noise makes (0 then -40), every other
# column's noise spread so that the bin's median is the point's own value.
RPM_NOISE = [-80, 0, -40, 40, 80]
NOISE = [1, -2, 0, 2, -1]


def make_log(case):
    """The log of one case and the figures each bin should give back."""
    base = []
    for rpm, boost, ve in zip(CENTRES, BOOST, VE):
        base.append({"rpm": rpm, "presman": boost, "presout": boost + case["icdrop"], "ve": ve})
    # The base table, in the frame of the site's gauges, run through the sweep: the log's mass
    # flow (and, with no intercooler, its intake temperature) are the calculator's own.
    head = INPUTS + (["tempman"] if case["cooled"] else []) + (["baro_kpa"] if case["baro"] else [])
    text = ",".join(head) + "\n"
    for p in base:
        cells = [str(case["tempin"]), str(case["sucvac"]), "%.1f" % p["presout"],
                 "%.1f" % p["presman"], str(p["rpm"]), "122.0474", str(p["ve"]), str(case["eff"])]
        if case["cooled"]:
            cells.append(str(case["cooled"]))
        if case["baro"]:
            cells.append("%.3f" % case["baro"])
        text += ",".join(cells) + "\n"
    for p, fig in zip(base, sweep(text)):
        p.update(fig)

    b = case["baro"] * KPA_PSI if case["baro"] else 14.7
    rows = []  # time, rpm, throttle, map (kPa absolute), iat (C), maf, baro (hPa), ambient (C)

    def row(rpm, tps, map_kpa, iat_f, lbmin, blank=False):
        maf = case["maf"](lbmin)
        rows.append(["%.2f" % (len(rows) * 0.05), "%d" % rpm, "%d" % tps, "%.2f" % map_kpa,
                     "%.2f" % ((iat_f - 32) * 5 / 9), "" if blank else "%.4f" % maf,
                     "%.1f" % (case["baro"] * 10 if case["baro"] else 1013.2),
                     "%.2f" % ((case["tempin"] - 32) * 5 / 9), "n/a"])

    # Part throttle up to the pull's start and beyond it: the same speeds, other flows.
    for k in range(30):
        row(1500 + 40 * k, 25, (b - 4) / KPA_PSI, 90, 3.0)
    for p in base:
        iat = case["cooled"] or p["tempout"]
        for k in range(5):
            n = NOISE[k]
            pm = b + p["presman"] + 0.05 * n
            row(p["rpm"] + RPM_NOISE[k], 100, pm / KPA_PSI, iat + 0.2 * n, p["massflow"] + 0.1 * n)
        if p["rpm"] == 4000:
            row(p["rpm"] + 90, 100, (b + p["presman"]) / KPA_PSI, iat, p["massflow"], blank=True)
    # Two rows over the last point, too few for a bin of their own; then the fall after the
    # pull with the throttle still open (the first row of it within the noise), then a lift.
    row(6680, 100, (b + 14) / KPA_PSI, iat, 40)
    row(6700, 100, (b + 14) / KPA_PSI, iat, 40)
    row(6640, 100, (b + 14) / KPA_PSI, iat, 40)
    for k in range(15):
        row(6500 - 150 * k, 100, (b + 14) / KPA_PSI, iat, 40)
    for k in range(10):
        row(4300 + 10 * k, 10, (b - 6) / KPA_PSI, 90, 2.0)

    header = ["Time (s)", "Engine RPM", "Throttle (%)", "MAP (kPa)", "IAT (C)", "MAF",
              "Baro (hPa)", "Ambient (C)", "Knock"]
    log = "Logged by a made-up logger\n" if case.get("preamble") else ""
    log += ",".join('"%s"' % h if " " in h else h for h in header) + "\r\n"
    log += "".join(",".join(r) + "\r\n" for r in rows)
    return log, base


COMMON = ["--rpm", "engine rpm", "--throttle", "THROTTLE (%)", "--manifold", "MAP (kPa):kPa"]
ROUNDTRIPS = [
    ("intercooled, g/s", {"tempin": 77, "sucvac": 1.0, "icdrop": 1.5, "eff": 72, "cooled": 127,
                          "baro": None, "maf": lambda w: w * G_LB / 60},
     COMMON + ["--iat", "IAT (C):C", "--maf", "MAF:g/s", "--litres", "2.0", "--tempin", "77",
               "--sucvac", "1.0", "--icdrop", "1.5", "--compreff", "72"]),
    ("no intercooler, kg/h", {"tempin": 68, "sucvac": 0.5, "icdrop": 0, "eff": 70,
                              "cooled": None, "baro": None,
                              "maf": lambda w: w * G_LB * 60 / 1000},
     COMMON + ["--iat", "IAT (C):c", "--maf", "MAF:kg/h", "--cid", "122.0474", "--tempin", "68",
               "--sucvac", "0.5", "--no-intercooler"]),
    ("at a site, lb/min", {"tempin": 59, "sucvac": 1.2, "icdrop": 0, "eff": 70, "cooled": 100,
                           "baro": 84.0, "maf": lambda w: w},
     COMMON + ["--iat", "IAT (C):C", "--maf", "MAF:lb/min", "--litres", "2.0",
               "--ambient", "Ambient (C):C", "--baro", "Baro (hPa):hpa", "--sucvac", "1.2"]),
]
# The command line's cases take a log of their own.
GOOD = COMMON + ["--iat", "IAT (C):C", "--maf", "MAF:g/s", "--litres", "2", "--tempin", "77"]


class Log(unittest.TestCase):
    def test_roundtrip(self):
        for name, case, args in ROUNDTRIPS:
            with self.subTest(name):
                self.roundtrip(case, args)

    def roundtrip(self, case, args):
        log, base = make_log(case)
        status, out, err = run(args, log)
        self.assertEqual(status, 0, err)
        comment = out.splitlines()[0]
        total = len(log.splitlines()) - 1
        for want in ("%d rows (1 dropped for a blank cell)" % total,
                     "%d in 1 pull" % (5 * len(base) + 2),
                     "%d bins of %d rows used, 1 thinner bin of 2 rows dropped"
                     % (len(base), 5 * len(base))):
            self.assertIn(want, comment, "the comment line")
        got = table_rows(out)
        self.assertEqual(len(got), len(base), "rows against bins")
        back = sweep(out)
        for p, row, fig in zip(base, got, back):
            with self.subTest(rpm=p["rpm"]):
                self.assertEqual(row["rpm"], str(p["rpm"]))
                self.assertLessEqual(abs(fig["massflow"] - p["massflow"]), 0.1 + 1e-9,
                                     "mass flow %.1f back, %.1f logged"
                                     % (fig["massflow"], p["massflow"]))
                # The logged flow is printed to 0.1 lb/min, so the efficiency found is near
                # the base's.
                self.assertLessEqual(abs(float(row["voleff"]) - p["ve"]),
                                     100 * 0.06 / p["massflow"] + 0.01,
                                     "VE %s found, %s behind the log" % (row["voleff"], p["ve"]))
                if not case["cooled"]:
                    self.assertEqual(row["tempman"], "", "tempman without an intercooler")
        self.assertFalse(("below 50" in err or "above 115" in err) or "apart" in err,
                         "warnings: %s" % err)

    def test_command_line(self):
        """Each case's status, and which streams have something."""
        log, _ = make_log({"tempin": 77, "sucvac": 1.0, "icdrop": 0, "eff": 70, "cooled": 127,
                           "baro": None, "maf": lambda w: w * G_LB / 60})
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        folder = tmp.name
        logfile = os.path.join(folder, "log.csv")
        with open(logfile, "w", newline="") as f:
            f.write(log)
        cases = [
            # args, stdin, status, stdout?, stderr starts
            (["--help"], None, 0, True, ""),
            (["--version"], None, 0, True, ""),
            (GOOD + [logfile], None, 0, True, ""),
            (GOOD + ["-"], log, 0, True, ""),
            (GOOD, log, 0, True, ""),
            (GOOD + ["--bogus", logfile], None, 64, False, "turbocalc-log: unknown option --bogus"),
            # Two logs: the pulls of both in the same bins (the 6750 bin's 2 + 2 rows too few).
            (GOOD + ["--min-rows", "5", logfile, logfile], None, 0, True, ""),
            (GOOD + ["-", "-"], log, 64, False, "turbocalc-log: standard input given twice"),
            (GOOD + ["--manifold", "X:kpa", logfile], None, 64, False,
             "turbocalc-log: --manifold given twice"),
            (GOOD + [os.path.join(folder, "none.csv")], None, 2, False, "turbocalc-log: "),
            (GOOD + [folder], None, 2, False, "turbocalc-log: %s: cannot read" % folder),
            (GOOD + ["--rpm", "x"], log, 64, False, "turbocalc-log: --rpm given twice"),
            (GOOD, "Time,RPM\n1,2\n", 1, False, 'turbocalc-log: no column "engine rpm" (--rpm)'),
            (GOOD + ["--wot", "100.5"], log, 64, False, "turbocalc-log: --wot takes"),
            (GOOD + ["--min-rows", "50"], log, 1, False,
             "turbocalc-log: no bin of 250 rpm has 50 rows"),
        ]
        for args, stdin, status, out, err in cases:
            with self.subTest(args=" ".join(args[-3:])):
                got = run(args, stdin=stdin)
                self.assertEqual(got[0], status, got[2])
                self.assertEqual(bool(got[1]), out, got[1][:80])
                self.assertTrue(got[2].startswith(err) and (err == "") == (got[2] == "")
                                and got[2].count("\n") <= 1, got[2])
        # --help and --version on a full output: a write failure is told, status 2.
        if shared.device("full"):
            for args in (["--version"], GOOD + [logfile]):
                with self.subTest(full=args[0]), open(shared.device("full"), "w") as full:
                    p = subprocess.run([LOG] + args, stdout=full, stderr=subprocess.PIPE,
                                       text=True)
                    self.assertEqual(p.returncode, 2, p.stderr)
                    self.assertTrue(p.stderr.startswith("turbocalc-log: standard output: cannot write"),
                                    p.stderr)

    def test_measured_mass_flow_through_the_map(self):
        """The table of a log without intercooler, through the sweep's --eff-from-map: the
        compressor's efficiency moves the manifold temperature, and the mass flow stays the
        logged one (the table's massflow column fixes it)."""
        if not SWEEP:
            self.skipTest("no sweep program")
        name, case, args = ROUNDTRIPS[1]
        log, base = make_log(case)
        status, table, err = run(args, log)
        self.assertEqual(status, 0, err)
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
        p = subprocess.run([SWEEP, "--map", os.path.join(root, "docs", "map.csv"), "--map-unit",
                            "kg/s", "--map-ref", "298K,100kPa", "--eff-from-map"], input=table,
                           capture_output=True, text=True)
        self.assertEqual(p.returncode, 0, p.stderr)
        logged = table_rows(table)
        swept = table_rows(p.stdout)
        self.assertEqual(len(swept), len(logged))
        moved = 0
        for row, out in zip(logged, swept):
            with self.subTest(rpm=row["rpm"]):
                self.assertLessEqual(abs(float(out["massflow"]) - float(row["massflow"])),
                                     0.05 + 1e-9, "%s lb/min logged, %s through the map"
                                     % (row["massflow"], out["massflow"]))
                moved += out["compreff"] != row["compreff"]
        self.assertGreater(moved, 0, "the map moved no efficiency")

    def test_loggers_exports_as_they_come(self):
        """The fixtures of the two loggers' exports load with a preset and the engine only, and
        give the same table (they log the same pull); through the sweep as they are."""
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
        tables = {}
        for logger in ("me7", "ds1"):
            fixture = os.path.join(root, "tests", "logs", logger + ".csv")
            p = subprocess.run([LOG, "--logger", logger, "--litres", "1.8", "--tempin", "77",
                                fixture], capture_output=True, text=True)
            self.assertEqual((p.returncode, p.stderr), (0, ""), logger)
            tables[logger] = table_rows(p.stdout)
            self.assertEqual(len(tables[logger]), 15, logger)
            # Without the preset, each column found by its variable: the same table.
            a = subprocess.run([LOG, "--litres", "1.8", "--tempin", "77", fixture],
                               capture_output=True, text=True)
            self.assertEqual(a.returncode, 0, a.stderr)
            self.assertEqual(table_rows(a.stdout), tables[logger], logger + " without --logger")
        for a, b in zip(tables["me7"], tables["ds1"]):
            for column in ("rpm", "presout", "presman", "tempman", "baro_kpa"):
                self.assertEqual(a[column], b[column], column)
            self.assertLessEqual(abs(float(a["massflow"]) - float(b["massflow"])), 0.002)
        # The CAN logger's inlet pressure gives each bin its vacuum; the K-line one has none.
        self.assertEqual({r["sucvac"] for r in tables["me7"]}, {"0"})
        self.assertGreater(float(tables["ds1"][-1]["sucvac"]), 0.9)
        if SWEEP:
            p = subprocess.run([LOG, "--logger", "me7", "--litres", "1.8", "--tempin", "77",
                                os.path.join(root, "tests", "logs", "me7.csv")],
                               capture_output=True, text=True)
            s = subprocess.run([SWEEP], input=p.stdout, capture_output=True, text=True)
            self.assertEqual((s.returncode, s.stderr), (0, ""))
            for row, out in zip(tables["me7"], table_rows(s.stdout)):
                self.assertLessEqual(abs(float(out["massflow"]) - float(row["massflow"])),
                                     0.05 + 1e-9)

    def test_other_loggers_forms_of_one_pull(self):
        """docs/log.csv's pull in other loggers' forms, given the engine only: each column found
        by its name, its unit and frame as the log writes them, and the table of the plain log
        (to the last printed digit: a unit converted back may round the other way at a .5);
        without a mass-flow sensor, the same VE from the ECU's or from the fuel's flow, and no
        massflow column, which the sweep takes."""
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
        with open(os.path.join(root, "docs", "log-table.csv")) as f:
            plain = table_rows(f.read())
        engine = ["--litres", "2.0", "--tempin", "77", "--sucvac", "1.0", "--icdrop", "1.5"]
        cases = [
            ("brackets.csv", ['engine speed: "Engine speed[1/min]" (by the name "engine speed")',
                              'manifold pressure: "(RAM) Boost (MAP)[psig]"',
                              'throttle: "Accel. Pedal[%]"', "), kg/h"], ""),
            ("preamble.csv", ['"Boost (Bar)" read as gauge (its name says so, and its values '
                              "agree: lowest -0.689 bar)", 'intake air temperature: "IAT (*C)"',
                              'engine speed: "RPM (RPM)"'], "header on line 5"),
            ("abspsi.csv", ['manifold pressure: "Man Abs Press (psi)" (by the name "man abs '
                            'press"; before "Boost (psi)"), psi', "read as absolute"], ""),
            ("sd-ve.csv", ['ECU\'s volumetric efficiency: "VE1"'],
             'VE from the ECU\'s "VE1" (each bin\'s median), no mass flow column'),
            ("sd-fuel.csv", ['fuel flow: "Fuel: Flow rate"', 'lambda: "Lambda"'],
             'VE from the air of the fuel flow "Fuel: Flow rate" x lambda "Lambda" x 14.7'),
            # The other forms' fixtures, found by their names too.
            ("ecu.msl", ['barometer: "Baro Pressure"', 'manifold pressure: "MAP" read as '
                         "absolute"], "header on line 5"),
            ("channels.log", ['manifold pressure: "Manifold Pressure" (by the name "manifold '
                              'pressure"), kPa'], "a channel-block export"),
        ]
        for name, notes, comment in cases:
            with self.subTest(name):
                p = subprocess.run([LOG] + engine + [os.path.join(root, "tests", "logs", name)],
                                   capture_output=True, text=True)
                self.assertEqual(p.returncode, 0, p.stderr)
                for n in notes:
                    self.assertIn(n, p.stderr)
                self.assertNotIn("warning", p.stderr)
                self.assertIn(comment, p.stdout.splitlines()[0])
                got = table_rows(p.stdout)
                self.assertEqual(len(got), len(plain))
                for a, b in zip(got, plain):
                    b = dict(b)
                    if name.startswith("sd-"):
                        self.assertNotIn("massflow", a)
                        del b["massflow"]
                    self.assertEqual(sorted(a), sorted(b))
                    for column, cell in b.items():
                        # The VE moves by 0.02 % with a manifold temperature 0.1 deg F apart.
                        unit = 10 ** -len(cell.partition(".")[2]) * (2 if column == "voleff" else 1)
                        self.assertLessEqual(abs(float(a[column]) - float(cell)), 1.5 * unit,
                                             "%s at %s rpm: %s, plain %s"
                                             % (column, b["rpm"], a[column], cell))
                if SWEEP:
                    s = subprocess.run([SWEEP], input=p.stdout, capture_output=True, text=True)
                    self.assertEqual((s.returncode, s.stderr), (0, ""), name)
        # The engine's VE given outright: every bin has it.
        p = subprocess.run([LOG] + engine + ["--voleff", "85", os.path.join(root, "tests", "logs",
                                                                            "sd-fuel.csv")],
                           capture_output=True, text=True)
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertEqual({r["voleff"] for r in table_rows(p.stdout)}, {"85"})
        self.assertIn("VE 85 % from --voleff", p.stdout.splitlines()[0])

    def test_memory_is_held_by_the_bins(self):
        """A log whose speed never ends a pull (every row within the noise, one rise at its
        end): what the program holds does not grow with its rows (four times the rows, the
        same peak within 8 MB, where rows held as rows took 82 bytes each: 74 MB more)."""
        # Under the address sanitizer, memory freed is held back from reuse: not here.
        env = dict(os.environ)
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"),
                                                     "quarantine_size_mb=0"]))

        def peak(rows):
            with tempfile.TemporaryFile("w+") as log, tempfile.TemporaryFile("w+") as out:
                # Written a row at a time: the child forked to run the program starts as big
                # as this process, and its peak counts that.
                log.write("Time,RPM,MAP (kPa),IAT (C),MAF (g/s),TPS (%)\n")
                for i in range(rows):
                    rpm = 3000 + i % 40 if i < rows - 10 else 3100 + (i - rows + 10) * 50
                    log.write("%d,%d,%.1f,%.1f,%.2f,100\n" % (i, rpm, 150 + i % 97 / 10,
                                                               40 + i % 13 / 10,
                                                               100 + i % 251 / 10))
                log.seek(0)
                p = subprocess.Popen([LOG, "--rpm", "RPM", "--manifold", "MAP (kPa):kpa",
                                      "--iat", "IAT (C):C", "--maf", "MAF (g/s):g/s",
                                      "--throttle", "TPS (%)", "--litres", "2", "--tempin",
                                      "77", "--min-rows", "1"],
                                     stdin=log, stdout=out, stderr=subprocess.DEVNULL,
                                     env=env)
                _, status, usage = os.wait4(p.pid, 0)
                p.returncode = 0  # waited for here
                out.seek(0)
                self.assertEqual(os.waitstatus_to_exitcode(status), 0)
                self.assertIn("%d in 1 pull" % rows, out.read())
                return usage.ru_maxrss  # kilobytes

        small, large = peak(300000), peak(1200000)
        self.assertLess(large - small, 8000, "peak %d KB, %d KB at a quarter of the rows"
                        % (large, small))

    def test_the_readme_example(self):
        """docs/log.csv gives docs/log-table.csv, byte for byte."""
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
        example = ["--rpm", "Engine Speed (rpm)", "--throttle", "Throttle (%)", "--manifold",
                   "MAP (kPa):kpa", "--iat", "IAT (C):C", "--maf", "MAF (g/s):g/s", "--baro",
                   "Baro (kPa):kpa", "--litres", "2.0", "--tempin", "77", "--sucvac", "1.0",
                   "--icdrop", "1.5", "docs/log.csv"]
        p = subprocess.run([LOG] + example, cwd=root, capture_output=True, text=True)
        self.assertEqual((p.returncode, p.stderr), (0, ""))
        with open(os.path.join(root, "docs", "log-table.csv")) as f:
            self.assertEqual(p.stdout, f.read(), "the table is not docs/log-table.csv")


def main():
    global CALC, LOG, SWEEP
    CALC, LOG = sys.argv[1], sys.argv[2]
    SWEEP = sys.argv[3] if len(sys.argv) > 3 else None
    return 0 if unittest.main(argv=sys.argv[:1], exit=False).result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
