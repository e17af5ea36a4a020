#!/usr/bin/env python3
"""A second, independent calculator: the report worked out in Python's doubles, with every stored
quantity rounded to a 32-bit float, compared byte for byte with what build/turbocalc prints from a
file of replies. It runs a fixed worked set and a seeded random spread of engines.

    reference.py PATH-TO-TURBOCALC [COUNT]
"""
import math
import random
import struct
import subprocess
import sys
import unittest
from fractions import Fraction

import shared


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def typedf32(text):
    """The float nearest to the decimal number text, a tie to the even one: what the program's
    strtof stores. One rounding: going through a double first would round twice, and a number
    typed with many digits next to the midpoint of two floats would come out one float off."""
    q = abs(Fraction(text))
    sign = -1.0 if text.lstrip().startswith("-") else 1.0
    if q == 0:
        return sign * 0.0
    # q = m / 2**shift with m of 24 bits (or fewer, below the normal range), rounded once.
    e = q.numerator.bit_length() - q.denominator.bit_length()
    if q < Fraction(2) ** e:
        e -= 1  # now 2**e <= q < 2**(e + 1)
    shift = 23 - max(e, -126)
    scaled = q * Fraction(2) ** shift
    m = math.floor(scaled)
    rest = scaled - m
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and m % 2):
        m += 1
    if m >= 2**24 and e >= 127:
        return sign * math.inf
    return sign * math.ldexp(m, -shift)  # exact in a double, and a float


def figures(tempin, sucvac, presout, presman, rpm, cid, voleff, compreff, cooled=None):
    """The report's figures of quantities already stored as floats (typedf32), unrounded:
    presin, compratio, tempout, tempman, the three densities, the mass flow, the corrected flow
    and the three volume flows."""
    presin = f32(sucvac * -14.696 / 29.921)
    compratio = f32((presout + 14.7) / (presin + 14.7))
    tempout = f32((math.pow(compratio, 0.263) - 1) * (tempin + 459.6) / (compreff / 100) + tempin)
    tempman = tempout if cooled is None else cooled

    def density(p, t):
        return f32((p + 14.7) * 29 / ((t + 459.6) * 10.73))

    din, dout, dman = density(presin, tempin), density(presout, tempout), density(presman, tempman)
    mass = f32(cid / 2 / 1728 * dman * rpm * voleff / 100)
    corr = f32(mass * math.pow((tempin + 459.6) / 545, 0.5) / ((presin + 14.696) / 13.949))
    return (presin, compratio, tempout, tempman, din, dout, dman, mass, corr, mass / din,
            mass / dout, mass / dman)


def report(tempin, sucvac, presout, presman, rpm, cid, voleff, compreff, cooled=None):
    """The report of quantities already stored as floats (typedf32), as the program prints it."""
    presin, compratio, tempout, tempman, din, dout, dman, mass, corr, _, _, _ = figures(
        tempin, sucvac, presout, presman, rpm, cid, voleff, compreff, cooled)
    return (
        "\t\t\tTurbo Inlet\tTurbo Outlet\tIntake Manifold\n"
        "Pressure, psig:\t\t%.1f\t\t%.1f\t\t%.1f\n" % (presin, presout, presman)
        + "Temperature, deg F:\t%.1f\t\t%.1f\t\t%.1f\n" % (tempin, tempout, tempman)
        + "Density, lb/ft3:\t%.3f\t\t%.3f\t\t%.3f\n" % (din, dout, dman)
        + "Flow, ACFM:\t\t%.1f\t\t%.1f\t\t%.1f\n\n" % (mass / din, mass / dout, mass / dman)
        + "Turbo Data\n"
        + "Mass Flow, lb/min: %.1f\n" % mass
        + "Compression Ratio : %.2f\n" % compratio
        + "Compression Efficiency, pct: %.1f\n" % compreff
        + "Corrected Flow, lb/min: %.1f\n" % corr
        + "(Corrected to standard conditions, for use with Brennmarlow catalog)\n\n"
        + "Engine Data\n"
        + "Displacement, cid: %.0f\n" % cid
        + "Engine Speed, rpm: %.0f\n" % rpm
        + "Volumetric Efficiency, pct: %.1f\n" % voleff
    )


PROMPTS = shared.PROMPTS
QUESTION = "\n" + shared.QUESTION  # as printed after the report


def typed(value):
    """A value as typed: a number, or a string of the exact digits."""
    return value if isinstance(value, str) else "%r" % value


def session(values, cooled):
    """The replies of a one-pass session and the output it must give."""
    texts = [typed(v) for v in values]
    replies = "".join(t + "\n" for t in texts)
    out = "".join(p + t + "\n" for p, t in zip(PROMPTS, texts)) + shared.COOLED
    if cooled is None:
        replies += "n\n"
        out += "n\n"
        tempman = None
    else:
        replies += "y\n%s\n" % typed(cooled)
        out += "y\n%s%s\n" % (shared.OUTLET, typed(cooled))
        tempman = typedf32(typed(cooled))
    replies += "q\n"
    out += report(*map(typedf32, texts), cooled=tempman) + QUESTION + "q\n"
    return replies, out


WORKED = [
    ((80, 1.0, 15, 12, 5000, 350, 85, 70), None),
    ((80, 1.0, 15, 12, 5000, 350, 85, 70), 120),
    ((59, 0, 0, 0, 3000, 122, 90, 75), None),
    # Each of these prints another digit when one step slips to single precision: the vacuum
    # conversion, the efficiency divisor, a density, the mass flow chain, the corrected flow,
    # a volume flow rounded to float.
    ((-26.3, 11.2, 23.0, 15.7, 3450, 267, 103, 55), None),
    ((48.9, 2.2, 21.0, 28.5, 2100, 661, 102, 61), None),
    ((-34.4, 9.0, 18.7, 39.5, 8100, 529, 96, 62), None),
    ((43.0, 3.0, 12.0, 22.7, 8000, 621, 70, 72), None),
    ((-13.9, 10.1, 30.9, 34.0, 3000, 555, 50, 71), None),
    ((116.0, 5.7, 43.2, 14.7, 3600, 250, 60, 68), None),
    # Just below the midpoint of the two floats around 80.05 (80.0499992370605468750 exactly):
    # strtof stores the lower one, whose temperature prints 80.0, while the double nearest the
    # digits is the midpoint itself, which a second rounding takes up to 80.1.
    (("80.0499992370605468749999", 1.0, 15, 12, 5000, 350, 85, 70), None),
    # The same at the intercooler outlet, next to the midpoint of the floats around 120.05.
    ((80, 1.0, 15, 12, 5000, 350, 85, 70), "120.0499992370605468749999"),
]


def cases(count):
    """The worked set, then count engines of a seeded random spread."""
    rnd = random.Random(20261222)
    out = list(WORKED)
    for _ in range(count):
        values = (
            round(rnd.uniform(-40, 130), rnd.choice((0, 1, 2))),
            round(rnd.uniform(0, 12), rnd.choice((0, 1, 3))),
            round(rnd.uniform(0, 45), rnd.choice((0, 1, 2))),
            round(rnd.uniform(-5, 40), rnd.choice((0, 1, 2))),
            rnd.choice((rnd.randrange(600, 9000), round(rnd.uniform(600, 9000), 1))),
            rnd.choice((rnd.randrange(60, 700), round(rnd.uniform(60, 700), 2))),
            round(rnd.uniform(50, 120), rnd.choice((0, 1, 2))),
            round(rnd.uniform(40, 85), rnd.choice((0, 1, 2))),
        )
        out.append((values, rnd.choice((None, round(rnd.uniform(40, 200), 1)))))
    return out


BINARY, COUNT = None, 300


class Reference(unittest.TestCase):
    def test_reports(self):
        for values, cooled in cases(COUNT):
            with self.subTest(values=values, cooled=cooled):
                replies, want = session(values, cooled)
                run = subprocess.run([BINARY], input=replies.encode(), capture_output=True,
                                     timeout=30, check=False)
                self.assertEqual((run.returncode, run.stderr), (0, b""))
                got = run.stdout.decode()
                for g, w in zip(got.splitlines(), want.splitlines()):
                    self.assertEqual(g, w)
                self.assertEqual(got, want)


def main():
    global BINARY, COUNT
    BINARY = sys.argv[1]
    COUNT = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    return 0 if unittest.main(argv=sys.argv[:1], exit=False).result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
