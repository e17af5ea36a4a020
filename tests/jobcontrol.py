#!/usr/bin/env python3
"""Ctrl-Z at a shell with job control: the shell gets the terminal back in the modes it had, and
fg goes back to the wait as it was. Three stops in one run: at a key (twice, the second after the
first fg) and at a number prompt, followed by a key. The shell is dash in tmux; dash leaves the
terminal's modes as a stopped job left them, so what the test sees is the program's doing.

Each wait is on a state of the screen and the terminal that only the step awaited can make, so a
slow machine makes the test slower, never wrong.

    jobcontrol.py PATH-TO-TURBOCALC
"""
import os
import shutil
import subprocess
import sys
import time

SOCKET = "turbocalc-jobs-%d" % os.getpid()  # its own server: two runs cannot stop each other


def tmux(*args):
    return subprocess.run(["tmux", "-L", SOCKET] + list(args), check=False, text=True,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout


def screen():
    return tmux("capture-pane", "-p", "-S", "-200")


def wait(check, what, seconds=60):
    end = time.time() + seconds
    while time.time() < end:
        if check():
            return
        time.sleep(0.05)
    raise AssertionError("no %s; the screen:\n%s" % (what, screen()))


def main():
    binary = sys.argv[1]
    if not shutil.which("tmux") or not shutil.which("dash"):
        print("jobcontrol: skipped, tmux or dash missing")
        return 77
    tmux("kill-server")
    tmux("new-session", "-d", "-x", "100", "-y", "50", "env PS1='$ ' dash -i")
    try:
        tty = tmux("display-message", "-p", "#{pane_tty}").strip()

        def stty(*args):
            return subprocess.run(["stty", "-F", tty] + list(args), check=True, text=True,
                                  stdout=subprocess.PIPE).stdout.strip()

        def linemode():
            return "-icanon" not in stty("-a")

        def shows(text, count=1):
            return screen().count(text) >= count

        wait(lambda: screen().startswith("$"), "shell prompt")
        before = stty("-g")
        stops = 0

        def stop(then):
            """Ctrl-Z: the job stops with the terminal as the shell had it; fg goes back."""
            nonlocal stops
            stops += 1
            tmux("send-keys", "C-z")
            wait(lambda: shows("Stopped", stops), "stop %d" % stops)
            assert stty("-g") == before, "stopped in %s, not %s" % (stty("-g"), before)
            tmux("send-keys", "fg", "Enter")
            wait(then, "the wait again after fg %d" % stops)

        tmux("send-keys", binary, "Enter")
        prompts = ["1. Ambient Temperature, deg F:", "2. Vacuum at turbo suction, in Hg:",
                   "3. Turbo discharge pressure, psig:", "4. Intake manifold pressure, psig:",
                   "5. Engine speed, RPM:", "6. Engine displacement, cid:",
                   "7. Engine volumetric efficiency, pct:", "8. Turbo compression efficiency, pct:"]
        for k, (prompt, value) in enumerate(zip(prompts, ("80", "1.0", "15", "12", "5000", "350",
                                                          "85", "70"))):
            wait(lambda: shows(prompt) and linemode(), "prompt %s" % prompt)
            if k == 4:  # at a number prompt: after fg the number is still awaited
                stop(lambda: screen().rstrip().endswith(binary) and linemode())
            tmux("send-keys", value, "Enter")
        key = "9. Is car intercooled?"
        wait(lambda: shows(key) and not linemode(), "one-key mode")
        stop(lambda: not linemode())
        stop(lambda: not linemode())  # a second Ctrl-Z after fg
        tmux("send-keys", "y")
        line10 = "10. Intercooler outlet temperature, deg F:"
        wait(lambda: shows(line10) and linemode(), "line 10 after the yes")
        tmux("send-keys", "120", "Enter")
        question = "Would you like to quit (Q) or Edit (E) the inputs?"
        wait(lambda: shows(question) and not linemode(), "quit-or-edit question")
        assert "Temperature, deg F:\t80.0\t\t244.9\t\t120.0".expandtabs(8) in screen()
        tmux("send-keys", "q")
        wait(lambda: shows(question + "q") and screen().rstrip().endswith("$"), "shell again")
        tmux("send-keys", "echo EXIT=$?", "Enter")
        wait(lambda: shows("EXIT=0"), "exit status 0")
        print(screen()) if "-v" in sys.argv else None
        assert stty("-g") == before, "ended with the terminal in %s, not %s" % (stty("-g"), before)
    finally:
        tmux("kill-server")
    print("jobcontrol: 1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
