#!/usr/bin/env python3
"""The command line of the three programs, one table of cases run against each: --help, -h and
--version on standard output with status 0; a bad option, a repeated one (before --version
too), a missing or unwanted value, one line on standard error with status 64; --opt=value as
--opt value; -- ends the options. Then what is each program's own: the built manual page's
OPTIONS are --help's options, made from their definitions; the closed standard descriptors; the
sweep's --output and --svg -; the log's --manifold.

    cmdline.py TURBOCALC TURBOCALC-SWEEP TURBOCALC-LOG VERSION YEAR BUILD
"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

import shared

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
CALC = SWEEP = LOG = VERSION = YEAR = BUILD = None
SESSION = shared.replies(shared.FIRST, None)  # a run that started the dialogue would report
TABLE = "tempin,sucvac,presout,presman,rpm,cid,voleff,compreff\n80,1,15,12,5000,350,85,70\n"
# The README's log example, the options in both spellings.
LOG_EXAMPLE = [("--rpm", "Engine Speed (rpm)"), ("--throttle", "Throttle (%)"),
               ("--manifold", "MAP (kPa):kpa"), ("--iat", "IAT (C):C"), ("--maf", "MAF (g/s):g/s"),
               ("--baro", "Baro (kPa):kpa"), ("--litres", "2.0"), ("--tempin", "77"),
               ("--sucvac", "1.0"), ("--icdrop", "1.5")]
LOG_ARGS = [a for pair in LOG_EXAMPLE for a in pair]

def programs():
    """For each program: its binary, an option that takes a value and a good value, a switch
    (None: it has none), and what it is given on standard input."""
    return {
        "turbocalc": (CALC, None, None, SESSION),
        "turbocalc-sweep": (SWEEP, ("--flow-max", "60"), "--power", TABLE),
        "turbocalc-log": (LOG, ("--bin", "250"), "--no-intercooler", ""),
    }


# args ({V} and {v}: the program's valued option and its value, {S} its switch; a case that
# needs one the program lacks is passed over), status, stdout ("HELP", "VERSION", or the
# bytes), stderr ({me}: the program's name).
CASES = [
    (["--help"], 0, "HELP", ""),
    (["-h"], 0, "HELP", ""),
    (["--version"], 0, "VERSION", ""),
    (["--frobnicate"], 64, "", "{me}: unknown option --frobnicate (see --help)\n"),
    (["-x"], 64, "", "{me}: unknown option -x (see --help)\n"),
    (["--help=yes"], 64, "", "{me}: --help takes no value\n"),
    (["--version=2"], 64, "", "{me}: --version takes no value\n"),
    (["--help", "--help"], 64, "", "{me}: --help given twice\n"),
    (["-h", "--help"], 64, "", "{me}: --help given twice\n"),
    (["--version", "--version"], 64, "", "{me}: --version given twice\n"),
    # The whole line is read before --help or --version answers.
    (["--version", "--frobnicate"], 64, "", "{me}: unknown option --frobnicate (see --help)\n"),
    (["--frobnicate", "--help"], 64, "", "{me}: unknown option --frobnicate (see --help)\n"),
    (["{V}", "{v}", "{V}", "{v}", "--version"], 64, "", "{me}: {V} given twice\n"),
    (["{V}={v}", "{V}", "{v}", "--version"], 64, "", "{me}: {V} given twice\n"),
    (["{S}", "{S}", "--help"], 64, "", "{me}: {S} given twice\n"),
    (["--version", "{V}", "{v}", "{V}={v}"], 64, "", "{me}: {V} given twice\n"),
    (["{V}={v}", "--version"], 0, "VERSION", ""),
    (["{V}", "{v}", "--version"], 0, "VERSION", ""),
    (["{V}", "-1e999", "--version"], 64, "", None),  # a bad value: its own message
    (["--version", "{V}"], 64, "", "{me}: {V} needs a value\n"),
    (["{S}=1", "--version"], 64, "", "{me}: {S} takes no value\n"),
    # After -- nothing is an option.
    (["--version", "--", "--help"], 64, "", "{me}: unexpected argument \"--help\" (see --help)\n"),
    (["--version", "a", "b"], 64, "", "{me}: one {operand} at most (see --help)\n"),
]
OPERAND = {"turbocalc": None, "turbocalc-sweep": "table", "turbocalc-log": "log"}


def run(args, stdin="", **kwargs):
    return subprocess.run(args, input=stdin.encode(), capture_output=True, timeout=60,
                          check=False, **kwargs)


def expand(args, option, switch):
    """The case's arguments for one program, or None when it needs what the program lacks."""
    out = []
    for a in args:
        if ("{V}" in a or "{v}" in a) and option is None or "{S}" in a and switch is None:
            return None
        if option:
            a = a.replace("{V}", option[0]).replace("{v}", option[1])
        out.append(a.replace("{S}", switch or ""))
    return out


def options_of_help(text):
    """The options --help shows, in order, each as its names and value: its lines that start
    with two spaces and a dash."""
    found = []
    for line in text.splitlines():
        m = re.match(r"  ((?:-h, )?--[a-z0-9-]+)(?: (\S+))?(?:  |$)", line)
        if m:
            found.append((m.group(1), m.group(2) or ""))
    return found


def roman(roff):
    """A line of roff as it reads: the font changes and the escapes of signs dropped."""
    text = re.sub(r"\\f[BIRP]", "", roff).replace("\\~", " ").replace("\\-", "-")
    return text.replace("\\&", "").replace("\\e", "\\")


def options_of_man(path):
    """The options the manual page's OPTIONS section tags a paragraph with (.TP or .TQ), in
    order, each as its names and value."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    section = text.split("\n.SH OPTIONS\n", 1)[1].split("\n.SH ", 1)[0]
    found = []
    lines = section.splitlines()
    for before, line in zip(lines, lines[1:]):
        if before in (".TP", ".TQ") and line.startswith("\\fB\\-"):
            names, _, value = roman(line).partition(" ")
            if names == "-h,":
                names, _, value = ("-h, " + value).partition(" --help")
                names += " --help"
            found.append((names, value.upper()))
    return found


class CommandLine(unittest.TestCase):
    def test_cases(self):
        for me, (binary, option, switch, stdin) in programs().items():
            helped = run([binary, "--help"]).stdout.decode()
            version = "%s %s\nCopyright (C) %s the turbocalc developers.\n" \
                      "Released under the MIT License (see LICENSE); it comes with no " \
                      "warranty.\n" % (me, VERSION, YEAR)
            for args, status, out, err in CASES:
                args = expand(args, option, switch)
                if args is None or "{operand}" in (err or "") and OPERAND[me] is None:
                    continue
                if args[-2:] == ["a", "b"]:
                    continue  # the calculator takes none; the sweep several tables, the log logs
                if OPERAND[me] and args[-2:] == ["--", "--help"]:
                    continue  # an operand there is a file: in the programs' own cases
                with self.subTest(program=me, args=args):
                    r = run([binary] + args, stdin)
                    self.assertEqual(r.returncode, status, r.stderr)
                    stdout = {"HELP": helped, "VERSION": version}.get(out, out)
                    self.assertEqual(r.stdout.decode(), stdout)
                    if err is None:
                        self.assertTrue(r.stderr.decode().startswith(me + ": " + option[0]))
                        self.assertEqual(r.stderr.count(b"\n"), 1)
                    else:
                        self.assertEqual(r.stderr.decode(), err.format(
                            me=me, V=option[0] if option else "", S=switch or "",
                            operand=OPERAND[me]))

    def test_calculator_after_double_dash(self):
        """-- alone ends the options: the calculator's dialogue runs as without it."""
        plain = run([CALC], SESSION)
        ended = run([CALC, "--"], SESSION)
        self.assertEqual((ended.returncode, ended.stderr), (0, b""))
        self.assertIn(b"Would you like to quit", ended.stdout)
        self.assertEqual(ended.stdout, plain.stdout)

    def test_help(self):
        """The help: the usage line first, the exit statuses, lines of 80 columns at most, and
        no dialogue started."""
        for me, (binary, _, _, stdin) in programs().items():
            with self.subTest(program=me):
                text = run([binary, "--help"], stdin).stdout.decode()
                self.assertTrue(text.startswith("usage: %s " % me), text)
                self.assertIn("Exit status: 0 ", text)
                self.assertNotIn("Ambient Temperature", text)
                self.assertEqual([l for l in text.splitlines() if len(l) > 80], [])

    def test_help_is_the_man_page(self):
        """The built manual page's OPTIONS tag the options --help shows, in its order, with the
        same values; its template tags none itself (each is made from the option's definition),
        and the page is what its generator makes of the template now (no page left stale)."""
        for me, (binary, _, _, _) in programs().items():
            with self.subTest(program=me):
                shown = options_of_help(run([binary, "--help"]).stdout.decode())
                self.assertIn(("-h, --help", ""), shown)
                self.assertEqual(options_of_man(os.path.join(BUILD, me + ".1")), shown)
                self.assertEqual(options_of_man(os.path.join(ROOT, "man", me + ".1.in")), [])
                with tempfile.TemporaryDirectory() as scratch:
                    page = os.path.join(scratch, me + ".1")
                    made = run([os.path.join(BUILD, me + "-manual"),
                                os.path.join(BUILD, "man", me + ".1.in"), page])
                    self.assertEqual((made.returncode, made.stderr), (0, b""))
                    with open(page, "rb") as new, open(os.path.join(BUILD, me + ".1"), "rb") as f:
                        self.assertEqual(new.read(), f.read())

    def test_synopsis_lists_the_options(self):
        """The sweep's SYNOPSIS names every option --help shows, in its order."""
        shown = [n for n, _ in options_of_help(run([SWEEP, "--help"]).stdout.decode())]
        with open(os.path.join(BUILD, "turbocalc-sweep.1"), encoding="utf-8") as f:
            synopsis = roman(f.read().split("\n.SH SYNOPSIS\n", 1)[1].split("\n.SH ", 1)[0])
        named = re.findall(r"(?<![a-z])--?[a-z][a-z0-9-]*", synopsis)
        self.assertEqual(named, [n for n in shown if n != "-h, --help"][:-1] +
                         ["-h", "--help", "--version"])

    def test_help_layout(self):
        """Each option's help starts in column 25, on the option's own line where the option
        and two blanks fit before it, else on the next line; its further lines start there
        too."""
        for me, (binary, _, _, _) in programs().items():
            lines = run([binary, "--help"]).stdout.decode().splitlines()
            for k, line in enumerate(lines):
                if not line.startswith("  -"):
                    continue
                with self.subTest(program=me, line=line):
                    left = re.match(r"  (-h, )?--[a-z0-9-]+( [A-Z][A-Z0-9\[\]:,.|-]*)?", line)[0]
                    fits = len(left) + 2 <= 24  # two blanks at least before the help
                    if fits:
                        self.assertEqual(line[:24], left.ljust(24))
                        self.assertNotEqual(line[24:25], " ")
                    else:
                        self.assertEqual(line, left)
                        self.assertRegex(lines[k + 1], r"^ {24}\S")
                    for more in lines[k + 1 + (0 if fits else 1):]:
                        if not more.startswith("    "):
                            break
                        self.assertRegex(more, r"^ {24}\S")

    def test_column_options_help_as_the_man_page(self):
        """turbocalc-log's column options: each --help entry names the quantity the built man
        page's paragraph of that option names first (its first word but "the")."""
        text = run([LOG, "--help"]).stdout.decode()
        helps = dict(re.findall(r"^  (--[a-z]+) COL\S*\s*\n?\s*(\S[^:\n]*)", text, re.M))
        self.assertGreater(len(helps), 8)
        with open(os.path.join(BUILD, "turbocalc-log.1"), encoding="utf-8") as f:
            section = f.read().split("\n.SH OPTIONS\n", 1)[1]
        # A paragraph: its .TP and .TQ option lines, then its text up to the next .TP.
        for group in section.split("\n.TP\n")[1:]:
            lines = group.split("\n")
            heads = [0] + [k + 1 for k, l in enumerate(lines) if l == ".TQ"]
            names = [re.match(r"\\fB\\-\\-([a-z-]+)", lines[k]) for k in heads if k < len(lines)]
            body = " ".join(re.sub(r"^\.[A-Z]+ ?", "", l) for k, l in enumerate(lines)
                            if k not in heads and l != ".TQ").lower()
            for m in names:
                option = m and "--" + m.group(1)
                if option not in helps:
                    continue
                with self.subTest(option=option):
                    word = next(w for w in re.findall(r"[a-z']+", helps[option].lower())
                                if w != "the")
                    self.assertIn(word, body.split(".")[0], helps[option])
                    del helps[option]
        self.assertEqual(sorted(helps), [], "column options with no paragraph")

    def test_full_output(self):
        """An answer that cannot be written is no success."""
        full_device = shared.device("full")
        if full_device is None:
            self.skipTest("no full device can be made here")
        for me, (binary, _, _, _) in programs().items():
            for arg in ("--help", "--version"):
                with self.subTest(program=me, arg=arg), open(full_device, "wb") as full:
                    r = subprocess.run([binary, arg], stdout=full, stderr=subprocess.PIPE,
                                       timeout=60, check=False)
                    self.assertEqual((r.returncode, r.stderr.decode()), (
                        2, "%s: standard output: cannot write: No space left on device\n" % me))


def closed(args, fd, stdin=None, cwd=ROOT):
    """A run with descriptor fd closed (None: none), as a shell's >&- does."""
    def shut():
        if fd is not None:
            os.close(fd)

    pipes = {"stdin": subprocess.PIPE if fd != 0 else None,
             "stdout": subprocess.PIPE if fd != 1 else None,
             "stderr": subprocess.PIPE if fd != 2 else None}
    p = subprocess.Popen(args, preexec_fn=shut, cwd=cwd, **pipes)
    out, err = p.communicate(stdin.encode() if stdin is not None and fd != 0 else None,
                             timeout=60)
    return p.returncode, (out or b"").decode(), (err or b"").decode()


class Companions(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)

    def path(self, name):
        return os.path.join(self.tmp.name, name)

    def sweep(self, *args, stdin=""):
        return run([SWEEP] + list(args), stdin, cwd=ROOT)

    def test_closed_descriptors(self):
        """A closed standard output is told as the output, not as the file that took its
        number; a closed standard input as the input, when the run reads it; a closed
        standard error loses the messages, not the run."""
        table = run([SWEEP, "docs/pull.csv"], cwd=ROOT).stdout.decode()
        logged = run([LOG] + LOG_ARGS + ["docs/log.csv"], cwd=ROOT).stdout.decode()
        bad_out = "%s: standard output: cannot write: Bad file descriptor\n"
        bad_in = "%s: standard input: cannot read: Bad file descriptor\n"
        out = self.path("out.csv")
        cases = [
            ([SWEEP, "docs/pull.csv"], 1, None, 2, "", bad_out % "turbocalc-sweep"),
            ([SWEEP, "--version"], 1, None, 2, "", bad_out % "turbocalc-sweep"),
            ([LOG] + LOG_ARGS + ["docs/log.csv"], 1, None, 2, "", bad_out % "turbocalc-log"),
            ([SWEEP], 0, None, 2, "", bad_in % "turbocalc-sweep"),
            ([LOG] + LOG_ARGS, 0, None, 2, "", bad_in % "turbocalc-log"),
            ([SWEEP, "docs/pull.csv"], 0, None, 0, table, ""),
            ([LOG] + LOG_ARGS + ["docs/log.csv"], 0, None, 0, logged, ""),
            ([SWEEP, "docs/pull.csv"], 2, None, 0, table, None),
            ([SWEEP, "--output", out, "docs/pull.csv"], 1, None, 0, None, ""),
            ([SWEEP, "no-such.csv"], 1, None, 2, "", bad_out % "turbocalc-sweep"),
        ]
        for args, fd, stdin, status, stdout, stderr in cases:
            with self.subTest(args=args[1:2] + args[-1:], closed=fd):
                got = closed(args, fd, stdin)
                self.assertEqual(got[0], status, got[2])
                if stdout is not None:
                    self.assertEqual(got[1], stdout)
                if stderr is not None:
                    self.assertEqual(got[2], stderr)
        with open(out) as f:
            self.assertEqual(f.read(), table)

    def test_output(self):
        """--output FILE takes the CSV; it replaces a file only when the run succeeds and leaves
        nothing beside it."""
        table = self.sweep("docs/pull.csv").stdout.decode()
        out = self.path("out.csv")
        for args in (["--output", out], ["--output=" + out]):
            with self.subTest(args=args):
                r = self.sweep(*args, "docs/pull.csv")
                self.assertEqual((r.returncode, r.stdout, r.stderr), (0, b"", b""))
                with open(out) as f:
                    self.assertEqual(f.read(), table)
        with open(out, "w") as f:
            f.write("kept\n")
        r = self.sweep("--output", out, stdin="bad table\n")
        self.assertEqual(r.returncode, 1)
        with open(out) as f:
            self.assertEqual(f.read(), "kept\n")
        self.assertEqual(os.listdir(self.tmp.name), ["out.csv"])
        gone = self.path("none/x.csv")
        r = self.sweep("--output", gone, "docs/pull.csv")
        self.assertEqual((r.returncode, r.stdout, r.stderr.decode()), (
            2, b"", "turbocalc-sweep: %s: cannot write: No such file or directory\n" % gone))
        r = self.sweep("--output", self.tmp.name, "docs/pull.csv")
        self.assertEqual(r.returncode, 2)
        self.assertTrue(r.stderr.decode().startswith(
            "turbocalc-sweep: %s: cannot write: " % self.tmp.name), r.stderr)
        self.assertEqual(sorted(os.listdir(self.tmp.name)), ["out.csv"])

    def test_chart_to_standard_output(self):
        """--svg - writes the chart on standard output when the CSV goes to --output, and is
        refused otherwise; so is --underlay without a chart."""
        table = self.sweep("docs/pull.csv").stdout.decode()
        chart = self.path("c.svg")
        self.assertEqual(self.sweep("--svg", chart, "docs/pull.csv").returncode, 0)
        out = self.path("out.csv")
        r = self.sweep("--svg", "-", "--output", out, "docs/pull.csv")
        self.assertEqual((r.returncode, r.stderr), (0, b""))
        with open(chart, "rb") as f:
            self.assertEqual(r.stdout, f.read())
        with open(out) as f:
            self.assertEqual(f.read(), table)
        self.assertFalse(os.path.exists(os.path.join(ROOT, "-")))
        for args, message in (
                (["--svg", "-"], "--svg - needs --output FILE"),
                (["--svg", "-", "--output", "-"], "--svg - needs --output FILE"),
                (["--underlay", "docs/pull.svg", "--underlay-box", "0,40,1,3"],
                 "--underlay needs --svg")):
            with self.subTest(args=args):
                r = self.sweep(*args, "docs/pull.csv")
                self.assertEqual((r.returncode, r.stdout), (64, b""))
                self.assertTrue(r.stderr.decode().startswith("turbocalc-sweep: " + message),
                                r.stderr)

    def test_help_on_a_bad_line(self):
        """--help and --version answer only a good line: options that do not go together are
        the error whatever comes after (the log's columns and engine need not be given)."""
        cases = [
            ([SWEEP, "--svg", "-"], "--svg - needs --output FILE"),
            ([SWEEP, "--save-map", "x"], "--save-map needs --map"),
            ([SWEEP, "--underlay", "x.png"], "--underlay needs --underlay-box"),
            ([LOG, "--boost", "b", "--icdrop", "1"], "--icdrop and --boost both given"),
            ([LOG, "--cid", "122", "--litres", "2"], "--cid and --litres both given"),
            ([LOG, "--logger", "nope"], "--logger takes me7 or ds1"),
        ]
        for args, message in cases:
            for answer in ("--help", "--version"):
                with self.subTest(args=args[1:], answer=answer):
                    r = run(args + [answer], cwd=self.tmp.name)
                    me = os.path.basename(args[0])
                    self.assertEqual((r.returncode, r.stdout), (64, b""))
                    self.assertTrue(r.stderr.decode().startswith("%s: %s" % (me, message)),
                                    r.stderr)
        for args in ([LOG, "--help"], [LOG, "--cid", "122", "--help"],
                     [SWEEP, "--svg", "-", "--output", "x", "--help"]):
            with self.subTest(args=args[1:]):
                r = run(args, cwd=self.tmp.name)
                self.assertEqual((r.returncode, r.stderr), (0, b""))
                self.assertTrue(r.stdout.startswith(b"usage: "))

    def test_log_spellings(self):
        """The log's options as --opt=value and its log after --: the README's table byte for
        byte. --map is the sweep's map: here it names --manifold."""
        with open(os.path.join(ROOT, "docs", "log-table.csv")) as f:
            expected = f.read()
        inline = ["%s=%s" % pair for pair in LOG_EXAMPLE]
        for args in (inline + ["docs/log.csv"], LOG_ARGS + ["--", "docs/log.csv"]):
            with self.subTest(args=args[-2:]):
                r = run([LOG] + args, cwd=ROOT)
                self.assertEqual((r.returncode, r.stderr.decode()), (0, ""))
                self.assertEqual(r.stdout.decode(), expected)
        old = [a.replace("--manifold", "--map") for a in inline]
        for args in (old + ["docs/log.csv"], ["--map", "MAP:kpa", "--version"]):
            with self.subTest(args=args[:1]):
                r = run([LOG] + args, cwd=ROOT)
                self.assertEqual((r.returncode, r.stdout), (64, b""))
                err = r.stderr.decode()
                self.assertTrue(err.startswith("turbocalc-log: --map ") and "--manifold" in err
                                and err.count("\n") == 1, err)
        # A log named after -- that looks like an option is a file.
        r = run([LOG] + LOG_ARGS + ["--", "--help"], cwd=self.tmp.name)
        self.assertEqual((r.returncode, r.stdout.decode(), r.stderr.decode()), (
            2, "", "turbocalc-log: --help: cannot read: No such file or directory\n"))
        r = run([SWEEP, "--", "--help"], cwd=self.tmp.name)
        self.assertEqual((r.returncode, r.stdout), (2, b""))
        self.assertIn("--help: cannot", r.stderr.decode())


if __name__ == "__main__":
    CALC, SWEEP, LOG = (os.path.abspath(p) for p in sys.argv[1:4])
    VERSION, YEAR = sys.argv[4:6]
    BUILD = os.path.abspath(sys.argv[6])
    unittest.main(argv=sys.argv[:1])
