#!/usr/bin/env python3
"""Ctrl-Z at a shell with job control: the shell gets the terminal back in the modes it had, and
fg goes back to the wait as it was. Three stops in one run: at a key (twice, the second after the
first fg) and at a number prompt, followed by a key. The shell is dash in tmux; dash leaves the
terminal's modes as a stopped job left them, so what the test sees is the program's doing.

Each wait is on a state of the screen and the terminal that only the step awaited can make, so a
slow machine makes the test slower, never wrong.

    jobcontrol.py PATH-TO-TURBOCALC
"""
import shutil
import subprocess
import sys
import unittest

import shared

BINARY = None


class JobControl(unittest.TestCase):
    def test_three_stops(self):
        tmux = shared.Tmux("jobs")
        self.addCleanup(tmux.stop)
        tmux.start("env PS1='$ ' dash -i", 100, 50)
        tty = tmux.tty()

        def stty(*args):
            return subprocess.run(["stty", "-F", tty] + list(args), check=True, text=True,
                                  stdout=subprocess.PIPE).stdout.strip()

        def linemode():
            return "-icanon" not in stty("-a")

        def shows(text, count=1):
            return tmux.shows(text, count, history=200)

        def screen():
            return tmux.screen(200)

        def wait(check, what):
            tmux.wait(check, what, history=200)

        wait(lambda: screen().startswith("$"), "shell prompt")
        before = stty("-g")
        stops = 0

        def stop(then):
            """Ctrl-Z: the job stops with the terminal as the shell had it; fg goes back."""
            nonlocal stops
            stops += 1
            tmux.send("C-z")
            wait(lambda: shows("Stopped", stops), "stop %d" % stops)
            self.assertEqual(stty("-g"), before, "stopped with the terminal changed")
            tmux.send("fg", "Enter")
            wait(then, "the wait again after fg %d" % stops)

        tmux.send(BINARY, "Enter")
        for k, (prompt, value) in enumerate(zip(shared.PROMPTS, shared.FIRST)):
            wait(lambda: shows(prompt) and linemode(), "prompt %s" % prompt)
            if k == 4:  # at a number prompt: after fg the number is still awaited
                stop(lambda: screen().rstrip().endswith(BINARY) and linemode())
            tmux.send(value, "Enter")
        wait(lambda: shows(shared.COOLED) and not linemode(), "one-key mode")
        stop(lambda: not linemode())
        stop(lambda: not linemode())  # a second Ctrl-Z after fg
        tmux.send("y")
        wait(lambda: shows(shared.OUTLET) and linemode(), "line 10 after the yes")
        tmux.send("120", "Enter")
        question = shared.QUESTION
        wait(lambda: shows(question) and not linemode(), "quit-or-edit question")
        self.assertIn("Temperature, deg F:\t80.0\t\t244.9\t\t120.0".expandtabs(8), screen())
        tmux.send("q")
        wait(lambda: shows(question + "q") and screen().rstrip().endswith("$"), "shell again")
        tmux.send("echo EXIT=$?", "Enter")
        wait(lambda: shows("EXIT=0"), "exit status 0")
        if "-v" in sys.argv:
            print(screen())
        self.assertEqual(stty("-g"), before, "ended with the terminal changed")


def main():
    global BINARY
    if not shutil.which("tmux") or not shutil.which("dash"):
        print("jobcontrol: skipped, tmux or dash missing")
        return 77
    BINARY = sys.argv[1]
    return 0 if unittest.main(argv=sys.argv[:1], exit=False).result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
