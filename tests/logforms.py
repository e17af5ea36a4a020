#!/usr/bin/env python3
"""The log forms turbocalc-log reads besides plain CSV, each made here from the README's plain
log (docs/log.csv) of the same pull: MLVLG binary logs of both versions, written from their
layout with struct; the tab-separated text log with a units row; the channel-block export.
Each must give the README's table (docs/log-table.csv) row for row. Also a bad checksum, a cut
last block and a marker in a binary log, and the cells loggers write for a missing value.

    logforms.py PATH-TO-TURBOCALC-LOG          the tests
    logforms.py --seeds FOLDER       the forms written to FOLDER (the log source fuzz target's seeds)
    logforms.py --log-seeds FOLDER   the same, each after the byte that picks its command line in
                                     the log fuzz target
    logforms.py --fixtures FOLDER    the text forms written to FOLDER (tests/logs)
    logforms.py --replay LOG SOURCE  the log fuzz target's and the source target's replay
                                     drivers on them
"""
import csv
import os
import struct
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
LOG = None

# The README's log: header and rows as text (row 151 has no mass flow).
with open(os.path.join(ROOT, "docs", "log.csv"), newline="") as f:
    PLAIN = list(csv.reader(f))
HEAD, ROWS = PLAIN[0], PLAIN[1:]
with open(os.path.join(ROOT, "docs", "log-table.csv")) as f:
    TABLE = [l for l in f.read().splitlines() if not l.startswith("#")]

# The README's columns under the names open-source ECUs give them: (column of docs/log.csv,
# name, units, MLVLG type, scale, transform). Types: 0 uint8, 1 int8, 2 uint16, 3 int16,
# 4 uint32, 5 int32, 6 int64, 7 float32.
FIELDS = [
    ("Time (s)", "Time", "s", 4, 0.01, 0),
    ("Engine Speed (rpm)", "RPM", "rpm", 2, 1, 0),
    ("Throttle (%)", "TPS", "%", 2, 0.1, 0),
    ("MAP (kPa)", "MAP", "kPa", 2, 0.1, 0),
    ("IAT (C)", "IAT", "C", 3, 0.1, 0),
    ("MAF (g/s)", "MAF", "g/s", 2, 0.01, 0),
    ("Coolant (C)", "CLT", "C", 1, 1, 0),
    ("Ignition (deg)", "Advance", "deg", 7, 1, 0),
    ("AFR", "AFR", "", 5, 0.01, 0),
    ("Knock Count", "Knock", "", 0, 1, 0),
    ("Baro (kPa)", "Baro Pressure", "kPa", 2, 0.1, 0),
]
# Version 2: the air temperature as an offset uint16 (a transform), the knock count an int64.
FIELDS2 = [f if f[1] not in ("IAT", "Knock") else
           (f[0], f[1], f[2], 2, 0.1, -400) if f[1] == "IAT" else (f[0], f[1], f[2], 6, 1, 0)
           for f in FIELDS]
INFO = b'"Firmware: made-up 1.0"\n"Capture Date: Sun Jan 03 2027"\n\0'
PACK = {0: "B", 1: "b", 2: "H", 3: "h", 4: "I", 5: "i", 6: "q", 7: "f"}
# Every option the README's command gives, but each column by its name alone: the units are
# the log's own.
ENGINE = ["--litres", "2.0", "--tempin", "77", "--sucvac", "1.0", "--icdrop", "1.5"]
ECU = ["--rpm", "RPM", "--throttle", "TPS", "--manifold", "MAP", "--iat", "IAT", "--maf", "MAF",
       "--baro", "Baro Pressure"] + ENGINE


def raw(text, field):
    """A cell of docs/log.csv as the field stores it."""
    kind, scale, transform = field[3], field[4], field[5]
    if kind == 7:
        return float(text)
    return round(float(text) / scale - transform)


def mlvlg(version, fields=None, rows=None, bad=(), marker_at=None, cut=0):
    """An MLVLG log of the README's rows that have every cell: bad lists the records given a
    wrong checksum, marker_at the record a marker block goes before, cut the bytes taken off
    the end."""
    fields = fields or (FIELDS if version == 1 else FIELDS2)
    rows = [r for r in (rows or ROWS) if all(r)]
    index = [HEAD.index(f[0]) for f in fields]
    table = b""
    for _, name, units, kind, scale, transform in fields:
        table += struct.pack(">B34s10sBffb", kind, name.encode(), units.encode(), 0, scale,
                             transform, 2)
        if version == 2:
            table += struct.pack(">34s", b"Engine")
    length = sum(struct.calcsize(">" + PACK[f[3]]) for f in fields)
    start = 24 if version == 2 else 22
    info = INFO
    infoat = start + len(table)
    data = infoat + len(info)
    head = b"MLVLG\0" + struct.pack(">hi", version, 1798675200)
    head += struct.pack(">I" if version == 2 else ">H", infoat)
    head += struct.pack(">ihh", data, length, len(fields))
    blocks = b""
    for n, r in enumerate(rows):
        if n == marker_at:
            blocks += struct.pack(">BBH50s", 1, n % 256, n % 65536, b"pull starts")
        values = b"".join(struct.pack(">" + PACK[f[3]], raw(r[k], f)) for f, k in zip(fields, index))
        check = sum(values) % 256
        if n in bad:
            check = (check + 1) % 256
        blocks += struct.pack(">BBH", 0, n % 256, (n * 50) % 65536) + values + bytes([check])
    out = head + table + info + blocks
    return out[:len(out) - cut] if cut else out


def msl():
    """The text form: free text, the names, their units, the rows (tab-separated)."""
    lines = ['"Firmware: made-up 1.0"', '"Capture Date: Sun Jan 03 2027"',
             "Car: 3\" downpipe, stock intercooler (a made-up log for turbocalc's tests)", ""]
    lines.append("\t".join(f[1] for f in FIELDS))
    lines.append("\t".join(f[2] for f in FIELDS))
    index = [HEAD.index(f[0]) for f in FIELDS]
    lines += ["\t".join(r[k] for k in index) for r in ROWS]
    return ("\n".join(lines) + "\n").encode()


# The channel-block export: each channel's Type gives the unit and the scale of its raw
# integers (Knock's type has none the reader knows).
CHANNELS = [
    ("Time (s)", "Time", "Time", 0.001),
    ("Engine Speed (rpm)", "Engine Speed", "EngineSpeed", 1),
    ("Throttle (%)", "Throttle", "Percentage", 0.1),
    ("MAP (kPa)", "Manifold Pressure", "AbsPressure", 0.1),
    ("IAT (C)", "Intake Air Temp", "Temperature", 0.1),
    ("MAF (g/s)", "Mass Air Flow", "MassFlow", 0.01),
    ("Coolant (C)", "Coolant Temp", "Temperature", 0.1),
    ("Ignition (deg)", "Ignition Timing", "Angle", 0.1),
    ("AFR", "AFR", "AFR", 0.01),
    ("Knock Count", "Knock", "KnockCount", None),
    ("Baro (kPa)", "Barometer", "AbsPressure", 0.1),
]
CHANNELS_OPTIONS = ["--rpm", "Engine Speed", "--throttle", "Throttle", "--manifold",
                    "Manifold Pressure", "--iat", "Intake Air Temp", "--maf", "Mass Air Flow",
                    "--baro", "Barometer"] + ENGINE


def channels(sep="\t"):
    lines = ["%DataLog%", "DataLogVersion : 1.00", "Logged : 03/01/2027 09:14:00"]
    for n, (_, name, kind, _) in enumerate(CHANNELS):
        lines += ["Channel : " + name, "ID : %d" % (100 + n), "Type : " + kind,
                  "DisplayMaxMin : 1000,0"]
    index = [HEAD.index(c[0]) for c in CHANNELS]
    for r in ROWS:
        cells = []
        for c, k in zip(CHANNELS, index):
            cells.append("" if r[k] == "" else r[k] if c[3] is None else
                         "%d" % round(float(r[k]) / c[3]))
        lines.append(sep.join(cells))
    return ("\r\n".join(lines) + "\r\n").encode()


FORMS = {"v1.mlg": lambda: mlvlg(1), "v2.mlg": lambda: mlvlg(2), "log.msl": msl,
         "channels.log": channels}
# The text forms are in tests/logs as well, for a user to read and to try: written by
# "logforms.py --fixtures tests/logs", and checked to be what this file makes.
FIXTURES = {"ecu.msl": msl, "channels.log": channels}


def run(args, data):
    """turbocalc-log on a log of these bytes: (status, stdout, stderr), the log's path in
    stderr made LOG."""
    fd, path = tempfile.mkstemp(suffix=".log")
    with os.fdopen(fd, "wb") as f:
        f.write(data)
    try:
        p = subprocess.run([LOG] + args + [path], capture_output=True, text=True)
    finally:
        os.unlink(path)
    return p.returncode, p.stdout, p.stderr.replace(path, "LOG")


def rows(out):
    return [l for l in out.splitlines() if not l.startswith("#")]


def plain(cell, sep=",", head=None):
    """docs/log.csv with each of its rows' cells put through cell(row, column, text)."""
    lines = [head or ",".join('"%s"' % h for h in HEAD)]
    for n, r in enumerate(ROWS):
        lines.append(sep.join(cell(n, k, c) for k, c in enumerate(r)))
    return ("\r\n".join(lines) + "\r\n").encode()


README = ["--rpm", "Engine Speed (rpm)", "--throttle", "Throttle (%)", "--manifold",
          "MAP (kPa):kpa", "--iat", "IAT (C):C", "--maf", "MAF (g/s):g/s", "--baro",
          "Baro (kPa):kpa"] + ENGINE
BLANK = ROWS.index([c for c in ROWS if "" in c][0])  # the row with no mass flow


class Forms(unittest.TestCase):
    def same(self, args, data, warnings=""):
        status, out, err = run(args, data)
        self.assertEqual((status, err), (0, warnings))
        self.assertEqual(rows(out), TABLE)
        return out.splitlines()[0]

    def test_each_form_gives_the_plain_logs_table(self):
        said = {"v1.mlg": "MLVLG version 1, 301 rows;", "v2.mlg": "MLVLG version 2, 301 rows;",
                "channels.log": "a channel-block export, 302 rows (1 dropped for a blank cell);",
                "log.msl": "302 rows (1 dropped for a blank cell), header on line 5 (4 lines "
                "above it passed over), 1 row of units or names below the header passed over;"}
        for name, make in FORMS.items():
            with self.subTest(name):
                comment = self.same(CHANNELS_OPTIONS if name == "channels.log" else ECU, make())
                self.assertIn(".log: " + said[name], comment)
        with self.subTest("channels, comma-separated rows"):
            self.same(CHANNELS_OPTIONS, channels(","))
        with self.subTest("a marker block between two records"):
            self.same(ECU, mlvlg(2, marker_at=100))
        with self.subTest("no field with units: no units row, the units given"):
            bare = [(f[0], f[1], "") + f[3:] for f in FIELDS]
            units = {"MAP": "MAP:kpa", "IAT": "IAT:C", "MAF": "MAF:g/s",
                     "Baro Pressure": "Baro Pressure:kpa"}
            comment = self.same([units.get(a, a) for a in ECU], mlvlg(1, fields=bare))
            self.assertNotIn("units", comment)

    def test_the_fixtures_are_these_forms(self):
        for name, make in FIXTURES.items():
            with self.subTest(name), open(os.path.join(ROOT, "tests", "logs", name), "rb") as f:
                self.assertEqual(f.read(), make(), "run logforms.py --fixtures tests/logs")

    def test_each_form_with_the_engine_alone(self):
        """No column named: each form's columns found by their names, said on stderr, and the
        README's table."""
        for name, make in FORMS.items():
            with self.subTest(name):
                status, out, err = run(ENGINE, make())
                self.assertEqual(status, 0, err)
                self.assertEqual(rows(out), TABLE)
                speed = "Engine Speed" if name == "channels.log" else "RPM"
                self.assertIn('LOG: engine speed: "%s"' % speed, err)

    def test_header_line_is_a_text_logs(self):
        for name, make, said in (("v2.mlg", FORMS["v2.mlg"], "MLVLG version 2"),
                                 ("channels.log", channels, "a channel-block export")):
            with self.subTest(name):
                status, out, err = run(ENGINE + ["--header-line", "5"], make())
                self.assertEqual((status, rows(out)), (0, TABLE), err)
                self.assertIn("turbocalc-log: LOG: --header-line left out: the log's form (%s) "
                              "gives its names itself\n" % said, err)

    def test_mlvlg_blocks_passed_over(self):
        """A wrong checksum and a cut last block: the records passed over, both told."""
        # Records 5 and 6 are part-throttle rows before the pull: the table stays the same.
        block = 4 + sum(struct.calcsize(">" + PACK[f[3]]) for f in FIELDS) + 1
        last = 22 + 55 * len(FIELDS) + len(INFO) + 300 * block
        comment = self.same(ECU, mlvlg(1, bad=(5, 6), cut=7),
                            "turbocalc-log: LOG: 2 records with a wrong checksum passed over\n"
                            "turbocalc-log: LOG: the last block 301 (byte %d) is cut short by "
                            "the end of the log: passed over\n" % last)
        self.assertIn(".log: MLVLG version 1, 298 rows;", comment)

    def test_mlvlg_failures(self):
        good = mlvlg(2)
        data = 24 + 89 * len(FIELDS2) + len(INFO)
        block = 4 + sum(struct.calcsize(">" + PACK[f[3]]) for f in FIELDS2) + 1
        cases = [
            ("version 3", good[:6] + b"\0\3" + good[8:], "an MLVLG log of version 3: versions "
             "1 and 2 are read"),
            ("a block of type 2", good[:data + block] + b"\2" + good[data + block + 1:],
             "block 2 (byte %d) is of type 2, neither a record (0) nor a marker (1): the blocks "
             "after it cannot be found" % (data + block)),
            ("a field of type 9", good[:24] + b"\x09" + good[25:], 'field 1 ("Time") is of type '
             "9, none of the 8 an MLVLG log has"),
            ("record length", good[:20] + b"\0\x07" + good[22:], "the MLVLG log's records are "
             "of 7 bytes, but its fields take %d" % (block - 5)),
            ("cut in its field table", good[:200], "the MLVLG log ends inside its field table"),
            ("cut in its header", good[:15], "the MLVLG log ends inside its header"),
            ("data inside the header", good[:16] + struct.pack(">i", 30) + good[20:],
             "the MLVLG log's data begin at byte 30, inside its header (which ends at byte %d)"
             % (24 + 89 * len(FIELDS2))),
        ]
        for name, log, message in cases:
            with self.subTest(name):
                self.assertEqual(run(ECU, log)[::2], (1, "turbocalc-log: LOG: %s\n" % message))

    def test_channel_of_no_known_type(self):
        """A raw channel of a Type with no scale known: an error naming the type, until its
        unit is given."""
        args = CHANNELS_OPTIONS[:8] + ["--maf", "Knock"] + CHANNELS_OPTIONS[10:]
        self.assertEqual(run(args, channels())[::2], (1, (
            'turbocalc-log: LOG: column "Knock" (--maf): its Type "KnockCount" is none known, so '
            "the unit and the scale of its raw values are not known: give its unit as "
            "COLUMN:UNIT to read them as they stand\n")))
        status, _, err = run(args[:8] + ["--maf", "Knock:g/s"] + args[10:], channels())
        self.assertNotIn("none known", err)
        self.assertEqual(run(CHANNELS_OPTIONS, b"%DataLog%\nID : 1\n1,2\n")[::2],
                         (1, 'turbocalc-log: LOG: a %DataLog% export with no "Channel :" line\n'))

    def test_cells_as_loggers_write_them(self):
        """Missing values, quoted numbers, ";" with decimal commas, and a quote in the free text
        above the header: each the README's table."""
        for word in ("-", "--", "NaN", "nan", "N/A"):
            with self.subTest(missing=word):
                comment = self.same(README, plain(lambda n, k, c: word if c == "" else c))
                self.assertIn("302 rows (1 dropped for a blank cell)", comment)
        with self.subTest("quoted numbers"):
            self.same(README, plain(lambda n, k, c: '"%s"' % c))
        with self.subTest("quoted numbers, blanks inside the quotes"):
            self.same(README, plain(lambda n, k, c: '" %s "' % c))
        with self.subTest("; and decimal commas"):
            self.same(README, plain(lambda n, k, c: c.replace(".", ","), ";",
                                    ";".join('"%s"' % h for h in HEAD)))
        preamble = b'Car: 3" downpipe, stock intercooler\r\nLogged: "full pull"\r\n'
        with self.subTest("a quote in the preamble"):
            comment = self.same(README, preamble + plain(lambda n, k, c: c))
            self.assertIn("header on line 3 (2 lines above it passed over)", comment)
        with self.subTest("a header that begins as the binary log's signature"):
            head = ",".join('"%s"' % h for h in ["MLVLG time"] + HEAD[1:])
            self.same(README, plain(lambda n, k, c: c, head=head))
        with self.subTest("a quote in the preamble, --header-line"):
            self.same(README + ["--header-line", "3"], preamble + plain(lambda n, k, c: c))


def main():
    global LOG
    if sys.argv[1:2] in (["--seeds"], ["--log-seeds"]):
        # The log fuzz target's first byte picks its command line: 5 the ECU's names, 6 the
        # channel-block export's (tests/fuzz_log.cpp).
        for name, make in FORMS.items():
            pick = bytes([6 if name == "channels.log" else 5]) if sys.argv[1] == "--log-seeds" else b""
            with open(os.path.join(sys.argv[2], name), "wb") as f:
                f.write(pick + make())
        return 0
    if sys.argv[1:2] == ["--fixtures"]:
        for name, make in FIXTURES.items():
            with open(os.path.join(sys.argv[2], name), "wb") as f:
                f.write(make())
        return 0
    if sys.argv[1:2] == ["--replay"]:
        # The fuzz targets' plain drivers (tests/fuzzreplay.cpp) on the forms as seeds.
        for flag, replay in (("--log-seeds", sys.argv[2]), ("--seeds", sys.argv[3])):
            with tempfile.TemporaryDirectory() as folder:
                subprocess.run([sys.executable, __file__, flag, folder], check=True)
                if subprocess.run([replay, folder]).returncode != 0:
                    return 1
        return 0
    LOG = sys.argv[1]
    return 0 if unittest.main(argv=sys.argv[:1], exit=False).result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
