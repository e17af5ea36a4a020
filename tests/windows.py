#!/usr/bin/env python3
"""The Windows build under wine against the POSIX build: the same scripted sessions must give the
same bytes, message and exit status, a closed standard input the same failure; and at a console
(wine in tmux) keys are read and shown as a person types them, and the report stands at the top
of a cleared screen.

    windows.py POSIX-TURBOCALC WINDOWS-TURBOCALC.EXE
"""
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import reference
import shared

HERE = os.path.dirname(os.path.abspath(__file__))
ENV, WINE = shared.WINE_ENV, shared.WINE
POSIX = WINDOWS = None


def sessions():
    """Named replies: the fuzz seeds, the worked examples, a seeded spread of engines, and
    scripts longer than the reply buffer (16 KiB) and than one read of a pipe (64 KiB)."""
    corpus = os.path.join(HERE, "fuzz", "corpus")
    for name in sorted(os.listdir(corpus)):
        with open(os.path.join(corpus, name), "rb") as f:
            yield name, f.read()
    rnd = random.Random(4)
    cases = list(reference.WORKED)
    for _ in range(12):
        cases.append(((round(rnd.uniform(-40, 130), 1), round(rnd.uniform(0, 12), 2),
                       round(rnd.uniform(0, 45), 1), round(rnd.uniform(-5, 40), 1),
                       rnd.randrange(600, 9000), rnd.randrange(60, 700),
                       round(rnd.uniform(50, 120), 1), round(rnd.uniform(40, 85), 1)),
                      rnd.choice((None, 110.5))))
    for values, cooled in cases:
        yield "engine %r %r" % (values, cooled), reference.session(values, cooled)[0].encode()
    yield "no line end at the end", b"80\n1.0\n15\n12\n5000\n350\n85\n70\nn\ne\n3 2"
    yield "crlf", b"80\r\n1.0\r\n15\r\n12\r\n5000\r\n350\r\n85\r\n70\r\ny\r\n120\r\n\r\n"
    crlf = "80\r\n1.0\r\n15\r\n12\r\n5000\r\n350\r\n85\r\n70\r\ny\r\n120\r\n\r\n"
    yield "utf-16 with its mark, as Notepad writes it", crlf.encode("utf-16")
    yield "utf-16 big-endian with its mark", b"\xfe\xff" + crlf.encode("utf-16-be")
    yield "utf-16 without its mark", crlf.encode("utf-16-le")
    first = "".join(v + "\n" for v in shared.FIRST).encode()
    edits = "".join("e\n3\n%d\n" % (10 + k % 30) for k in range(2600))
    yield "a script of %d bytes, many passes" % (len(first) + 2 + len(edits) + 2), \
        first + b"n\n" + edits.encode() + b"q\n"
    # A reply line around the buffer's size, at a number and before a key; and one line
    # longer than a read of 64 KiB.
    for blanks in (16381, 16382, 16383, 16384, 16385, 32768):
        yield "a reply of %d blanks before a number" % blanks, \
            b" " * blanks + b"80\n" + first[3:] + b"n\nq\n"
        yield "a line of %d blanks after the last number" % blanks, \
            first + b"y\n120" + b" " * blanks + b"\ne\n3\n20\nq\n"
    yield "a reply of 70000 blanks", b" " * 70000 + first + b"n\nq\n"


def run(cmd, data, **kwargs):
    """Exit status, output and the messages; the sign of a NaN differs between processors and C
    libraries (glibc on x86 writes -nan, mingw-w64 nan), so it is folded."""
    kwargs.setdefault("env", ENV)
    p = subprocess.run(cmd, input=data, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       timeout=300, check=False, **kwargs)
    return p.returncode, p.stdout.replace(b"-nan", b"nan"), p.stderr


class Scripted(unittest.TestCase):
    def test_same_bytes_and_status(self):
        for name, data in sessions():
            with self.subTest(name):
                want = run([POSIX], data)
                got = run([WINE, WINDOWS], data)
                self.assertEqual(got[0], want[0], "the status")
                # Standard error's bytes too: its lines end in LF alone, as standard output's.
                self.assertEqual(got[2], want[2], "standard error")
                if got[1] != want[1]:  # where they part, not the megabytes of a long run
                    at = next((k for k, (g, w) in enumerate(zip(got[1], want[1])) if g != w),
                              min(len(got[1]), len(want[1])))
                    self.fail("the output parts at byte %d of %d (posix %d):\n  windows %r\n"
                              "  posix   %r" % (at, len(got[1]), len(want[1]),
                                                got[1][max(0, at - 80):at + 80],
                                                want[1][max(0, at - 80):at + 80]))

    def test_standard_input_closed(self):
        """Nothing to read from: the first prompt, then one message and status 2."""
        def closed():
            os.close(0)

        want = run([POSIX], None, preexec_fn=closed)
        got = run([WINE, WINDOWS], None, preexec_fn=closed)
        for build, (status, out, err) in (("posix", want), ("windows", got)):
            with self.subTest(build):
                self.assertEqual(status, 2)
                self.assertEqual(out, shared.PROMPTS[0].encode())
                self.assertRegex(err.decode(),
                                 r"\Aturbocalc: cannot read input(: [^\r\n]+)?\n\Z")

    def test_command_line(self):
        """The answers to the command line, before any dialogue: the same status and bytes on
        both standard output and standard error."""
        # (An argument beyond ASCII, and beyond Windows' ANSI code page, comes back as given.)
        for args in (["--help"], ["--version"], ["--bogus"], ["--help", "x"],
                     ["Au\u00dfentemp \u03a9"]):
            with self.subTest(args):
                want = run([POSIX] + args, b"")
                got = run([WINE, WINDOWS] + args, b"", env=dict(ENV, LC_ALL="C.UTF-8"))
                self.assertEqual(got, want)
                self.assertNotIn(b"\r", got[1] + got[2])


class Console:
    """wine's console in tmux. Ctrl-C and Ctrl-Z are made plain keys of the terminal, so that
    wine hands them to the console as keystrokes, as a Windows console does, instead of the
    terminal stopping or interrupting wine itself.

    What the console is waiting for is read from its own trace (WINEDEBUG=trace+console), which
    names each read the program asks of it: a line ("read_console") or single key events
    ("read_console_input"). Keys sent once that read is there meet the console in the mode of
    the wait. The trace also takes the program's standard error. Every byte the console writes
    to the terminal is recorded as well, as a key echoed just before the screen is cleared is
    on no screen that could be captured."""

    READS = {"line": re.compile(r":read_console\s*$", re.M),
             "key": re.compile(r":read_console_input\b")}

    def __init__(self, tmp):
        tmp = tempfile.mkdtemp(dir=tmp)  # a run's files of its own
        self.trace = os.path.join(tmp, "trace")
        self.shown = os.path.join(tmp, "shown")
        self.mark = 0  # where in the trace the keys were sent last
        # UTF-8 at the terminal, so that a key beyond ASCII goes to wine and back as itself.
        self.tmux = shared.Tmux("wine", dict(ENV, LC_ALL="C.UTF-8"))
        # The run begins after the Enter sent below: by then the recording is on.
        self.tmux.start("read go; stty susp undef intr undef; WINEDEBUG=trace+console %s %s 2>%s;"
                        " echo EXIT=$?; sleep 600" % (WINE, WINDOWS, self.trace))
        self.tmux.record(self.shown)
        self.tmux.send("Enter")

    def tail(self):
        """The trace since the keys were sent last."""
        try:
            with open(self.trace, "rb") as f:
                f.seek(self.mark)
                return f.read().decode("utf-8", "replace")
        except FileNotFoundError:
            return ""

    def reading(self, kind):
        pattern = self.READS[kind]
        self.tmux.wait(lambda: pattern.search(self.tail()), "%s read at the console" % kind)

    def send(self, keys):
        if not keys:
            return  # nothing sent: the read awaited next may be in the trace already
        self.mark = os.path.getsize(self.trace) if os.path.exists(self.trace) else 0
        self.tmux.send(*keys)

    def lines(self):
        return [line.rstrip() for line in self.tmux.screen().splitlines()]

    def written(self):
        """What the console wrote to the terminal, without its escape sequences."""
        with open(self.shown, "rb") as f:
            return re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", f.read()).decode("utf-8", "replace")


def first(kind, keys):
    """The first pass at the console, up to and with the intercooled answer; kind None: the
    keys of the answer are typed ahead, before the key is awaited."""
    return [(p, "line", [v, "Enter"]) for p, v in zip(shared.PROMPTS, shared.FIRST)] + \
        [(shared.COOLED, kind, keys)]


def line(text):
    """A line of the screen that is text and nothing more (the cursor's line included)."""
    return lambda console: text in console.lines()


def temperatures(**kw):
    """The report's temperature line for the first pass with the changes kw, as on the screen."""
    values = dict(zip(("tempin", "sucvac", "presout", "presman", "rpm", "cid", "voleff",
                       "compreff"), (80, 1.0, 15, 12, 5000, 350, 85, 70)), **kw)
    return reference.report(**values).splitlines()[2].expandtabs(8)


class AtTheConsole(unittest.TestCase):
    """Dialogues typed at wine's console, with the keys a person uses. (A modifier pressed
    alone never reaches a console from a terminal, so wine in tmux cannot send one.)"""

    def setUp(self):
        if not shutil.which("tmux"):
            self.skipTest("no tmux")
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.tmp = tmp.name

    def dialogue(self, steps, status):
        """One run at wine's console: each step is what the screen must show (a text in it, or
        a check of the console), the read the console must be waiting for (None: the keys are
        typed ahead), and the keys then sent. Then the run must end with status (None: any but
        0). Returns the console, for checks of what it wrote."""
        console = Console(self.tmp)
        try:
            for awaited, kind, keys in steps:
                if callable(awaited):
                    console.tmux.wait(lambda: awaited(console), "screen as awaited")
                else:
                    console.tmux.wait(lambda: console.tmux.shows(awaited), repr(awaited))
                if kind:
                    console.reading(kind)
                console.send(keys)
            console.tmux.wait(lambda: console.tmux.shows("EXIT="), "the end of the run")
            if status is None:
                self.assertNotIn("EXIT=0", console.tmux.screen())
            else:
                self.assertIn("EXIT=%d" % status, console.tmux.screen())
        finally:
            console.tmux.stop()
        return console

    def test_keys(self):
        question = shared.QUESTION
        cases = [
            # An arrow is a no; E edits; line 9 answered y asks line 10; e edits again; Ctrl-Z
            # and Enter at a number prompt end the input.
            ("arrow, E, y, e, Ctrl-Z at a number",
             first("key", ["Up"]) + [(question, "key", ["E"]),
                                     (shared.LINE, "line", ["9", "Enter"]),
                                     (shared.COOLED, "key", ["y"]),
                                     (shared.OUTLET, "line", ["120", "Enter"]),
                                     (temperatures(cooled=120), None, []),
                                     (question, "key", ["e"]),
                                     (shared.LINE, "line", ["C-z", "Enter"])], 1),
            ("Ctrl-Z at a key", first("key", ["C-z"]), 1),
            # Ctrl-C ends the run, not as a quit: raise(SIGINT) ends a Windows process with
            # status 3, and where it comes back (wine) the input ends, status 1.
            ("Ctrl-C at a key", first("key", ["C-c"]), None),
        ]
        for name, steps, status in cases:
            with self.subTest(name):
                self.dialogue(steps, status)

    def test_numbers_after_a_key_are_shown_and_edited(self):
        """After a one-key answer the console is back in line mode: the digits of the number
        typed next are shown as typed, Backspace takes one back, and the number taken is the one
        shown; so too when they are typed ahead, before the key is read."""
        question = shared.QUESTION
        typed = ["1", "2", "9", "BSpace", "0"]
        cases = [
            ("typed at the prompt",
             first("key", ["y"]) + [(shared.OUTLET, "line", typed)]),
            ("typed ahead with the key", first(None, ["y"] + typed)),
        ]
        for name, steps in cases:
            with self.subTest(name):
                self.dialogue(steps + [
                    (line(shared.OUTLET + "120"), None, ["Enter"]),
                    (temperatures(cooled=120), None, []),
                    # The line to edit typed ahead with the e, then a number at its prompt.
                    (question, "key", ["e", "3", "Enter", "2", "9", "BSpace", "0"]),
                    (line(shared.PROMPTS[2] + "20"), None, ["Enter"]),
                    (temperatures(cooled=120, presout=20), "key", ["q"])], 0)

    def test_a_key_beyond_ascii(self):
        """A letter beyond ASCII at the intercooled question is shown as itself and is a no."""
        console = self.dialogue(first("key", ["é"]) + [(temperatures(), "key", ["q"])], 0)
        self.assertIn(shared.COOLED + "é", console.written())

    def test_the_report(self):
        """The report as a person sees it: at the top of a cleared screen."""
        report = reference.report(80, 1.0, 15, 12, 5000, 350, 85, 70)
        want = report.expandtabs(8).splitlines() + ["", shared.QUESTION]
        top = lambda console: console.lines()[:len(want)] == want
        self.dialogue(first("key", ["n"]) + [(top, "key", ["q"])], 0)


def main():
    global POSIX, WINDOWS
    if not WINE:
        print("windows: wine is not installed")
        return 1
    POSIX, WINDOWS = (os.path.abspath(a) for a in sys.argv[1:3])
    subprocess.run([WINE, "wineboot", "-i"], env=ENV, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    return 0 if unittest.main(argv=sys.argv[:1], exit=False).result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
