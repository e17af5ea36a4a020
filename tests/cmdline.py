#!/usr/bin/env python3
"""The calculator's command line: --help and --version answer on standard output with status 0;
any other argument is one usage line on standard error with status 64, and no dialogue starts.

    cmdline.py PATH-TO-TURBOCALC VERSION
"""
import subprocess
import sys
import unittest

import shared

BINARY = VERSION = None
USAGE = "usage: turbocalc [--help | --version]"
# A whole session on standard input: a run that started the dialogue would print its report.
SESSION = shared.replies(shared.FIRST, None).encode()


def refused(arg):
    return 'turbocalc: unexpected argument "%s"; %s\n' % (arg, USAGE)


# arguments, the file stdout goes to (None: a pipe), status, stdout ("VERSION": the version
# line; None: the help, checked by its parts), stderr
CASES = [
    (["--help"], None, 0, None, ""),
    (["--version"], None, 0, "VERSION", ""),
    (["--frobnicate"], None, 64, "", refused("--frobnicate")),
    (["session.txt"], None, 64, "", refused("session.txt")),
    (["-h"], None, 64, "", refused("-h")),
    ([""], None, 64, "", refused("")),
    (["--help", "session.txt"], None, 64, "", refused("session.txt")),
    (["--version", "--help"], None, 64, "", refused("--help")),
    # An answer that cannot be written is no success.
    (["--help"], "/dev/full", 2, "", "turbocalc: cannot write output: No space left on device\n"),
    (["--version"], "/dev/full", 2, "", "turbocalc: cannot write output: No space left on device\n"),
]


class CommandLine(unittest.TestCase):
    def test_cases(self):
        for args, target, status, out, err in CASES:
            with self.subTest(args=args, stdout=target):
                if target:
                    with open(target, "wb") as sink:
                        run = subprocess.run([BINARY] + args, input=SESSION, stdout=sink,
                                             stderr=subprocess.PIPE, timeout=30, check=False)
                    stdout = ""
                else:
                    run = subprocess.run([BINARY] + args, input=SESSION, capture_output=True,
                                         timeout=30, check=False)
                    stdout = run.stdout.decode()
                self.assertEqual(run.returncode, status)
                self.assertEqual(run.stderr.decode(), err)
                if out == "VERSION":
                    self.assertEqual(stdout, "turbocalc %s\n" % VERSION)
                elif out is None:  # the help: the usage line first, then what it does
                    self.assertTrue(stdout.startswith(USAGE + "\n"), stdout)
                    self.assertIn("Exit status:", stdout)
                    self.assertNotIn("Ambient Temperature", stdout)
                    self.assertTrue(all(len(line) <= 80 for line in stdout.splitlines()))
                else:
                    self.assertEqual(stdout, out)


if __name__ == "__main__":
    BINARY, VERSION = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
