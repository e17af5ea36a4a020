#!/usr/bin/env python3
"""The sweep's Windows build under wine against the POSIX build: the example table, given as a
file and on standard input, with CR LF line ends and without, gives the same CSV, the same SVG
and the same status; so does a bad table, with the same message, and a run that names several
rows on standard error gives the same bytes there (lines that end in LF alone).

    sweep_wine.py PATH-TO-POSIX-TURBOCALC-SWEEP PATH-TO-TURBOCALC-SWEEP.EXE EXAMPLE-TABLE
"""
import os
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
