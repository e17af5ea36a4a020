#!/usr/bin/env python3
"""The sweep's Windows build under wine against the POSIX build: the example table, given as a
file and on standard input, with CR LF line ends and without, gives the same CSV, the same SVG
and the same status; so does a bad table, with the same message, and a run that names several
rows on standard error gives the same bytes there (lines that end in LF alone).

    sweep_wine.py PATH-TO-POSIX-TURBOCALC-SWEEP PATH-TO-TURBOCALC-SWEEP.EXE EXAMPLE-TABLE
"""
import os
import random
import subprocess
import sys
import tempfile
import unittest

import shared

ENV, WINE = shared.WINE_ENV, shared.WINE
POSIX = WINDOWS = TABLE = None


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


def main():
    global POSIX, WINDOWS, TABLE
    if not WINE:
        print("sweep_wine: wine is not installed")
        return 77
    POSIX, WINDOWS, TABLE = (os.path.abspath(a) for a in sys.argv[1:4])
    subprocess.run([WINE, "wineboot", "-i"], env=ENV, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    return 0 if unittest.main(argv=sys.argv[:1], exit=False).result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
