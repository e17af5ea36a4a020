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


def tmux(*args):
    return subprocess.run(["tmux", "-L", "turbocalc-wine"] + list(args), env=ENV, check=False,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.decode()


def console(windows):
    """One first pass typed at wine's console; the screen after it, as a person sees it."""
    if not shutil.which("tmux"):
        print("SKIPPED: no tmux")
        return 0, 0
    tmux("kill-server")
    tmux("new-session", "-d", "-x", "100", "-y", "40",
         "%s %s; echo EXIT=$?; sleep 60" % (WINE, windows))

    def screen():
        return tmux("capture-pane", "-p")

    def waitfor(text, seconds=60):
        end = time.time() + seconds
        while time.time() < end:
            if text in screen():
                return True
            time.sleep(0.1)
        return False

    ok = True
    for prompt, value in zip(reference.PROMPTS, ("80", "1.0", "15", "12", "5000", "350", "85",
                                                 "70")):
        ok = ok and waitfor(prompt)
        tmux("send-keys", value, "Enter")
    ok = ok and waitfor("9. Is car intercooled?")
    time.sleep(0.5)
    tmux("send-keys", "n")
    ok = ok and waitfor("the inputs?")
    shown = screen().splitlines()
    report = reference.report(80, 1.0, 15, 12, 5000, 350, 85, 70).expandtabs(8).splitlines()
    want = report + ["", reference.QUESTION.strip()]
    ok = ok and [line.rstrip() for line in shown[:len(want)]] == want
    time.sleep(0.5)
    tmux("send-keys", "q")
    ok = ok and waitfor("EXIT=0", 20)
    if not ok:
        print("CONSOLE: the screen was:\n" + screen())
    tmux("kill-server")
    return (1, 0) if ok else (0, 1)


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
