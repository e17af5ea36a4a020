#!/usr/bin/env python3
"""The Windows build under wine against the POSIX build: the same scripted sessions must give the
same bytes and exit status, and at a console (wine in tmux) the report must stand at the top of a
cleared screen.

    windows.py POSIX-TURBOCALC WINDOWS-TURBOCALC.EXE
"""
import os
import random
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ENV = dict(os.environ, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
WINE = shutil.which("wine") or shutil.which("wine64")


def sessions():
    """Named replies: the fuzz seeds, the worked examples and a seeded spread of engines."""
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


def run(cmd, data):
    """Exit status and output; the sign of a NaN differs between processors and C libraries
    (glibc on x86 writes -nan, mingw-w64 nan), so it is folded."""
    p = subprocess.run(cmd, input=data, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                       env=ENV, timeout=120, check=False)
    return p.returncode, p.stdout.replace(b"-nan", b"nan")


def scripted(posix, windows):
    passed = failed = 0
    for name, data in sessions():
        want = run([posix], data)
        got = run([WINE, windows], data)
        if got == want:
            passed += 1
        else:
            failed += 1
            print("DIFFERENT: %s: status %d vs %d" % (name, got[0], want[0]))
            for g, w in zip(got[1].splitlines(), want[1].splitlines()):
                if g != w:
                    print("  windows %r\n  posix   %r" % (g, w))
                    break
    return passed, failed


SOCKET = "turbocalc-wine-%d" % os.getpid()  # its own tmux server: two runs cannot stop each other


def tmux(*args):
    return subprocess.run(["tmux", "-L", SOCKET] + list(args), env=ENV, check=False,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.decode()


def screen():
    return tmux("capture-pane", "-p")


def waitfor(text, seconds=60):
    end = time.time() + seconds
    while time.time() < end:
        if text in screen():
            return True
        time.sleep(0.1)
    return False


FIRST = ("80", "1.0", "15", "12", "5000", "350", "85", "70")


def start(windows):
    """wine's console in tmux. Ctrl-C and Ctrl-Z are made plain keys of the terminal, so that
    wine hands them to the console as keystrokes, as a Windows console does, instead of the
    terminal stopping or interrupting wine itself."""
    tmux("kill-server")
    tmux("new-session", "-d", "-x", "100", "-y", "40",
         "stty susp undef intr undef; %s %s; echo EXIT=$?; sleep 60" % (WINE, windows))


def dialogue(windows, name, steps, status, check=None):
    """One run at wine's console: steps are (text awaited on the screen, keys to send, whether
    the keys end with Enter); then the run must end with status (None: any but 0). The screen
    is checked at each step by the text the next step awaits, and by check() before the keys
    of the last step."""
    start(windows)
    ok = True
    for k, (awaited, keys, enter) in enumerate(steps):
        if not waitfor(awaited) or (check and k == len(steps) - 1 and not check()):
            ok = False
            break
        time.sleep(0.3)  # the console is in the mode of the wait by now
        tmux("send-keys", *(list(keys) + (["Enter"] if enter else [])))
    if status is None:
        ok = ok and waitfor("EXIT=", 30) and "EXIT=0" not in screen()
    else:
        ok = ok and waitfor("EXIT=%d" % status, 30)
    if not ok:
        print("CONSOLE %s: the screen was:\n%s" % (name, screen()))
    tmux("kill-server")
    return ok


def first(cooled):
    """The first pass at the console, up to and with the intercooled answer."""
    return [(p, [v], True) for p, v in zip(reference.PROMPTS, FIRST)] + \
        [("9. Is car intercooled?", cooled, False)]


def console(windows):
    """Dialogues typed at wine's console, with the keys a person uses. (A modifier pressed
    alone never reaches a console from a terminal, so wine in tmux cannot send one.)"""
    if not shutil.which("tmux"):
        print("SKIPPED: no tmux")
        return 0, 0
    question = reference.QUESTION.strip()
    report = reference.report(80, 1.0, 15, 12, 5000, 350, 85, 70).expandtabs(8).splitlines()
    cooled = reference.report(80, 1.0, 15, 12, 5000, 350, 85, 70, cooled=120)
    cases = [
        # An arrow is a no; E edits; line 9 answered y asks line 10; e edits again; Ctrl-Z and
        # Enter at a number prompt end the input.
        ("arrow, E, y, e, Ctrl-Z at a number",
         first(["Up"]) + [(question, ["E"], False), ("Line number to edit?", ["9"], True),
                          ("9. Is car intercooled?", ["y"], False),
                          ("10. Intercooler outlet temperature", ["120"], True),
                          (cooled.expandtabs(8).splitlines()[2], [], False),
                          (question, ["e"], False), ("Line number to edit?", ["C-z"], True)], 1),
        ("Ctrl-Z at a key", first(["C-z"]), 1),
        # Ctrl-C ends the run, not as a quit: raise(SIGINT) ends a Windows process with
        # status 3, and where it comes back (wine) the input ends, status 1.
        ("Ctrl-C at a key", first(["C-c"]), None),
    ]
    passed = failed = 0
    for name, steps, status in cases:
        ok = dialogue(windows, name, steps, status)
        passed, failed = passed + ok, failed + (not ok)
    # The report as a person sees it: at the top of a cleared screen.
    want = report + ["", question]
    ok = dialogue(windows, "the report", first(["n"]) + [(question, ["q"], False)], 0,
                  lambda: [line.rstrip() for line in screen().splitlines()[:len(want)]] == want)
    return passed + ok, failed + (not ok)


def main():
    posix, windows = sys.argv[1], sys.argv[2]
    if not WINE:
        print("windows: wine is not installed")
        return 1
    subprocess.run([WINE, "wineboot", "-i"], env=ENV, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    p1, f1 = scripted(posix, windows)
    p2, f2 = console(windows)
    print("windows: %d passed, %d failed" % (p1 + p2, f1 + f2))
    return 1 if f1 + f2 else 0


if __name__ == "__main__":
    sys.exit(main())
