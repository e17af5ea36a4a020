#!/usr/bin/env python3
"""Ctrl-Z while a key is awaited, at a shell with job control: the shell gets the terminal back in
the modes it had, and fg goes back to waiting for the key. The shell is dash in tmux; dash leaves
the terminal's modes as a stopped job left them, so what the test sees is the program's doing.

    jobcontrol.py PATH-TO-TURBOCALC
"""
import shutil
import subprocess
import sys
import time

SOCKET = "turbocalc-jobs"


def tmux(*args):
    return subprocess.run(["tmux", "-L", SOCKET] + list(args), check=False, text=True,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout


def screen():
    return tmux("capture-pane", "-p")


def wait(check, what, seconds=20):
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
    tmux("new-session", "-d", "-x", "100", "-y", "40", "env PS1='$ ' dash -i")
    try:
        tty = tmux("display-message", "-p", "#{pane_tty}").strip()

        def modes():
            return subprocess.run(["stty", "-F", tty, "-g"], check=True, text=True,
                                  stdout=subprocess.PIPE).stdout.strip()

        def linemode():
            return "-icanon" not in subprocess.run(
                ["stty", "-F", tty, "-a"], check=True, text=True, stdout=subprocess.PIPE).stdout

        wait(lambda: screen().startswith("$"), "shell prompt")
        before = modes()
        tmux("send-keys", binary, "Enter")
        for value in ("80", "1.0", "15", "12", "5000", "350", "85", "70"):
            wait(lambda: screen().rstrip().endswith(":") and linemode(), "number prompt")
            tmux("send-keys", value, "Enter")
        wait(lambda: "9. Is car intercooled?" in screen() and not linemode(), "one-key mode")
        tmux("send-keys", "C-z")
        wait(lambda: "Stopped" in screen(), "stop")
        assert modes() == before, "stopped with the terminal in %s, not %s" % (modes(), before)
        tmux("send-keys", "fg", "Enter")
        wait(lambda: not linemode(), "one-key mode after fg")
        tmux("send-keys", "y")
        wait(lambda: "10. Intercooler outlet temperature" in screen() and linemode(),
             "line 10 after the yes")
        tmux("send-keys", "120", "Enter")
        wait(lambda: "the inputs?" in screen() and not linemode(), "quit-or-edit question")
        assert "Temperature, deg F:\t80.0\t\t244.9\t\t120.0".expandtabs(8) in screen()
        tmux("send-keys", "q")
        tmux("send-keys", "echo EXIT=$?", "Enter")
        wait(lambda: "EXIT=0" in screen(), "exit status 0")
        assert modes() == before, "ended with the terminal in %s, not %s" % (modes(), before)
    finally:
        tmux("kill-server")
    print("jobcontrol: 1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
