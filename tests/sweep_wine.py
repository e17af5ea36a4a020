#!/usr/bin/env python3
"""The sweep's Windows build under wine against the POSIX build: the example table, given as a
file and on standard input, with CR LF line ends and without, gives the same CSV, the same SVG
and the same status; so does a bad table, with the same message, and a run that names several
rows on standard error gives the same bytes there (lines that end in LF alone). Files and
columns named beyond ASCII (beyond Windows' ANSI code page too) are the same files and columns
for both, and so for turbocalc-log, whose warnings end in LF alone too. NUL takes every output
as the null device.

    sweep_wine.py POSIX-TURBOCALC-SWEEP TURBOCALC-SWEEP.EXE EXAMPLE-TABLE \
        [POSIX-TURBOCALC-LOG TURBOCALC-LOG.EXE]
"""
import os
import random
import subprocess
import sys
import tempfile
import unittest

import shared

ENV, WINE = shared.WINE_ENV, shared.WINE
POSIX = WINDOWS = TABLE = POSIX_LOG = WINDOWS_LOG = None
# Names beyond ASCII reach wine's programs as UTF-16 from a UTF-8 locale.
UTF8 = dict(ENV, LC_ALL="C.UTF-8")


def named(commands, files, args, outputs=()):
    """Each command's status, standard output, standard error and output files, run in a folder
    of its own that holds the given files (name: text)."""
    out = []
    for command in commands:
        with tempfile.TemporaryDirectory() as tmp:
            for name, text in files.items():
                with open(os.path.join(tmp, name), "w", encoding="utf-8") as f:
                    f.write(text)
            r = subprocess.run(command + args, capture_output=True, cwd=tmp, env=UTF8,
                               check=False)
            made = []
            for name in outputs:
                path = os.path.join(tmp, name)
                if os.path.exists(path):
                    with open(path, "rb") as f:
                        made.append(f.read())
                else:
                    made.append(None)
            out.append((r.returncode, r.stdout, r.stderr, made))
    return out


class Wine(unittest.TestCase):
    def both(self, data, *args, stdin=True):
        """Each build's status, standard output, standard error and chart, run in a folder of
        its own with the chart written there."""
        out = []
        for name, command in (("posix", [POSIX]), ("windows", [WINE, WINDOWS])):
            with tempfile.TemporaryDirectory() as tmp:
                if not stdin:
                    with open(os.path.join(tmp, "table.csv"), "wb") as f:
                        f.write(data)
                r = subprocess.run(command + ["--svg", "line.svg"] + list(args) +
                                   ([] if stdin else ["table.csv"]),
                                   input=data if stdin else b"", capture_output=True, cwd=tmp,
                                   env=ENV, check=False)
                chart = os.path.join(tmp, "line.svg")
                svg = None
                if os.path.exists(chart):
                    with open(chart, "rb") as f:
                        svg = f.read()
                out.append((name, r.returncode, r.stdout, r.stderr, svg))
        return out

    def test_example_table(self):
        with open(TABLE, "rb") as f:
            table = f.read()
        forms = {"LF": table, "CR LF": table.replace(b"\n", b"\r\n")}
        for form, data in forms.items():
            for stdin in (True, False):
                with self.subTest(form=form, stdin=stdin):
                    (_, ps, pout, perr, psvg), (_, ws, wout, werr, wsvg) = self.both(
                        data, "--power", stdin=stdin)
                    self.assertEqual((ps, perr), (0, b""))
                    self.assertEqual((ws, werr), (0, b""))
                    self.assertEqual(wout, pout)
                    self.assertEqual(wsvg, psvg)
                    self.assertNotIn(b"\r", pout)

    def test_random_rows(self):
        """The one formatter (std::to_chars) gives the same bytes on Windows: random rows of
        every size of figure, -0.0 and figures that are no numbers among them, with the power
        and a semicolon table's decimal commas."""
        rng = random.Random(21)
        rows = ["tempin,sucvac,presout,presman,rpm,cid,voleff,compreff,tempman"]
        for _ in range(3000):
            cells = ["%.*f" % (rng.randrange(4), rng.uniform(-500, 500) * 10 ** rng.randrange(-3, 5))
                     for _ in range(8)]
            cells[1] = rng.choice(["0", "-0", "%.2f" % rng.uniform(0, 20)])
            rows.append(",".join(cells + [rng.choice(["", "%.1f" % rng.uniform(-600, 200)])]))
        table = ("\n".join(rows) + "\n").encode()
        for data in (table, table.replace(b",", b";").replace(b".", b",")):
            (_, ps, pout, perr, psvg), (_, ws, wout, werr, wsvg) = self.both(data, "--power")
            self.assertEqual(ps, 0, perr)  # standard error names the points beyond the axes
            self.assertEqual((ws, wout, werr, wsvg), (ps, pout, perr, psvg))

    def test_messages_of_several_lines(self):
        with open(TABLE, "rb") as f:
            table = f.read()
        (_, ps, pout, perr, psvg), (_, ws, wout, werr, wsvg) = self.both(
            table, "--flow-max", "20")
        self.assertEqual(ps, 0)
        self.assertGreater(perr.count(b"\n"), 1)
        self.assertEqual((ws, wout, werr, wsvg), (ps, pout, perr, psvg))
        self.assertNotIn(b"\r", werr)

    def test_bad_table(self):
        (_, ps, pout, perr, psvg), (_, ws, wout, werr, wsvg) = self.both(
            b"rpm,revs\n1,2\n")
        self.assertEqual((ws, wout, werr), (ps, pout, perr))
        self.assertEqual((ps, pout, psvg, wsvg), (1, b"", None, None))

    def test_the_null_device(self):
        """NUL, in either case, is the null device: every output is written
        into it, as on POSIX into /dev/null, and no file is made (it was "Input/output error",
        the renamed scratch file refused)."""
        for option in ("--output", "--svg", "--svg-rpm"):
            for name in ("NUL", "nul"):
                with self.subTest(option=option, name=name), \
                        tempfile.TemporaryDirectory() as tmp:
                    r = subprocess.run([WINE, WINDOWS, option, name, TABLE], capture_output=True,
                                       cwd=tmp, env=ENV, check=False)
                    self.assertEqual((r.returncode, r.stderr), (0, b""))
                    self.assertEqual(os.listdir(tmp), [])

    def test_names_beyond_ascii(self):
        """A table and a chart named in letters beyond ASCII: the table read by its name, the
        chart written under its own and titled with the table's."""
        table, chart = "Zugmessung \u00c4\u00d6\u00fc \u03a9.csv", "Kurve \u03a9.svg"
        good = "tempin,sucvac,presout,presman,rpm,cid,voleff,compreff\n80,1,15,12,5000,350,85,70\n"
        posix, windows = named([[POSIX], [WINE, WINDOWS]], {table: good},
                               ["--svg", chart, table], [chart])
        self.assertEqual((posix[0], posix[2]), (0, b""))
        self.assertIn(("<title>" + table).encode(), posix[3][0])
        self.assertEqual(windows, posix)

    def test_log_names_beyond_ascii(self):
        """turbocalc-log: a log and its columns named beyond ASCII, and its warnings (a line
        each, LF alone) the same bytes as on POSIX."""
        if not WINDOWS_LOG:
            self.skipTest("no turbocalc-log given")
        rows = ["Zeit,Drehzahl \u03a9,Au\u00dfentemp,MAP,IAT,MAF"]
        for i in range(60):  # a pull whose filling is too high: a warning a bin
            rows.append("%d,%d,27,%.1f,90,%.1f" % (i * 100, 2500 + i * 60, 14 + i * 0.2,
                                                   20 + i * 0.8))
        log = "Protokoll \u00c4\u03a9.csv"
        args = ["--rpm", "Drehzahl \u03a9", "--ambient", "Au\u00dfentemp:C", "--manifold",
                "MAP:psia", "--iat", "IAT:F", "--maf", "MAF:lb/min", "--cid", "200", log]
        posix, windows = named([[POSIX_LOG], [WINE, WINDOWS_LOG]], {log: "\n".join(rows) + "\n"},
                               args)
        self.assertEqual(posix[0], 0, posix[2])
        self.assertGreater(posix[2].count(b"\n"), 1)
        self.assertEqual(windows, posix)
        self.assertNotIn(b"\r", windows[2])


def main():
    global POSIX, WINDOWS, TABLE, POSIX_LOG, WINDOWS_LOG
    if not WINE:
        print("sweep_wine: wine is not installed")
        return 77
    POSIX, WINDOWS, TABLE = (os.path.abspath(a) for a in sys.argv[1:4])
    if len(sys.argv) >= 6:
        POSIX_LOG, WINDOWS_LOG = (os.path.abspath(a) for a in sys.argv[4:6])
    subprocess.run([WINE, "wineboot", "-i"], env=ENV, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    return 0 if unittest.main(argv=sys.argv[:1], exit=False).result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
