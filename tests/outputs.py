#!/usr/bin/env python3
"""The companions' outputs: what the user names is written into, never replaced by something
else. A character device (a private one, made here) and a FIFO are written into as `cat >`
would; a symlink's target is replaced, the link stays; a hard link keeps its file; a file keeps
its mode and owner. Every case for each of --output, --svg and --svg-rpm.

    outputs.py TURBOCALC-SWEEP TURBOCALC-LOG
"""
import os
import stat
import subprocess
import sys
import tempfile
import threading
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
PULL = os.path.join(ROOT, "docs", "pull.csv")
SWEEP = LOG = None
# Each output: its option, and the arguments that send the others elsewhere.
OUTPUTS = ["--output", "--svg", "--svg-rpm"]


def run(*args, stdin=b"", **kwargs):
    return subprocess.run(list(args), input=stdin, capture_output=True, timeout=60, check=False,
                          **kwargs)


class Case(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)

    def path(self, *names):
        return os.path.join(self.tmp.name, *names)

    def expected(self, option):
        """What option writes for docs/pull.csv, written to a plain new file."""
        if not hasattr(Case, "made"):
            Case.made = {}
        if option not in Case.made:
            with tempfile.TemporaryDirectory() as d:
                out = os.path.join(d, "x")
                r = run(SWEEP, option, out, PULL, cwd=d)
                self.assertEqual(r.returncode, 0, r.stderr)
                with open(out, "rb") as f:
                    Case.made[option] = f.read()
        return Case.made[option]

    def sweep(self, option, path):
        return run(SWEEP, option, path, PULL, cwd=self.tmp.name)

    def device(self, name, minor):
        """A character device of this test's own: 1,3 the null device, 1,7 the full one."""
        path = self.path(name)
        try:
            os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(1, minor))
        except OSError as e:
            self.skipTest("no device can be made here: %s" % e)
        return path

    def listing(self):
        return sorted(os.listdir(self.tmp.name))


class Outputs(Case):
    def test_a_device_is_written_into(self):
        null, full = self.device("null", 3), self.device("full", 7)
        for option in OUTPUTS:
            with self.subTest(option=option):
                r = self.sweep(option, null)
                self.assertEqual((r.returncode, r.stderr), (0, b""))
                r = self.sweep(option, full)
                self.assertEqual((r.returncode, r.stderr.decode()), (
                    2, "turbocalc-sweep: %s: cannot write: No space left on device\n" % full))
                for dev, minor in ((null, 3), (full, 7)):
                    st = os.lstat(dev)
                    self.assertTrue(stat.S_ISCHR(st.st_mode), dev)
                    self.assertEqual(st.st_rdev, os.makedev(1, minor))
                self.assertEqual(self.listing(), ["full", "null"])

    def test_a_fifo_is_written_into(self):
        fifo = self.path("fifo")
        os.mkfifo(fifo)
        for option in OUTPUTS:
            with self.subTest(option=option):
                got = []

                def read():
                    with open(fifo, "rb") as f:
                        got.append(f.read())

                reader = threading.Thread(target=read)
                reader.start()
                r = self.sweep(option, fifo)
                reader.join(60)
                self.assertEqual((r.returncode, r.stderr), (0, b""))
                self.assertEqual(got, [self.expected(option)])
                self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode))
                self.assertEqual(self.listing(), ["fifo"])

    def test_a_symlink_has_its_target_replaced(self):
        os.mkdir(self.path("there"))
        target = self.path("there", "file")
        cases = {  # the link's name: where it points
            "absolute": target,
            "relative": os.path.join("there", "file"),
            "chained": "absolute",
        }
        for option in OUTPUTS:
            for name, to in cases.items():
                with self.subTest(option=option, link=name):
                    with open(target, "w") as f:
                        f.write("before\n")
                    if not os.path.lexists(self.path(name)):
                        os.symlink(to, self.path(name))
                    r = self.sweep(option, self.path(name))
                    self.assertEqual((r.returncode, r.stderr), (0, b""))
                    self.assertEqual(os.readlink(self.path(name)), to)
                    with open(target, "rb") as f:
                        self.assertEqual(f.read(), self.expected(option))
                    self.assertEqual(os.listdir(self.path("there")), ["file"])
            # A link to a file not there yet makes the file, where the link points.
            os.unlink(target)
            r = self.sweep(option, self.path("relative"))
            self.assertEqual((r.returncode, r.stderr), (0, b""))
            self.assertTrue(os.path.islink(self.path("relative")))
            with open(target, "rb") as f:
                self.assertEqual(f.read(), self.expected(option))
        self.assertEqual(self.listing(), ["absolute", "chained", "relative", "there"])

    def test_a_hard_link_keeps_its_file(self):
        first, second = self.path("first"), self.path("second")
        for option in OUTPUTS:
            with self.subTest(option=option):
                with open(first, "w") as f:
                    f.write("before\n")
                if not os.path.exists(second):
                    os.link(first, second)
                r = self.sweep(option, second)
                self.assertEqual((r.returncode, r.stderr), (0, b""))
                self.assertTrue(os.path.samefile(first, second))
                with open(first, "rb") as f:
                    self.assertEqual(f.read(), self.expected(option))
                self.assertEqual(self.listing(), ["first", "second"])
                # A failed run leaves it as it was.
                r = run(SWEEP, option, second, cwd=self.tmp.name, stdin=b"bad table\n")
                self.assertEqual(r.returncode, 1)
                with open(first, "rb") as f:
                    self.assertEqual(f.read(), self.expected(option))

    def test_a_file_keeps_its_mode_and_owner(self):
        out = self.path("private")
        root = os.geteuid() == 0
        for option in OUTPUTS:
            for mode in (0o600, 0o640, 0o604):
                with self.subTest(option=option, mode=oct(mode)):
                    with open(out, "w") as f:
                        f.write("before\n")
                    os.chmod(out, mode)
                    if root:
                        os.chown(out, 1234, 4321)
                    r = self.sweep(option, out)
                    self.assertEqual((r.returncode, r.stderr), (0, b""))
                    st = os.stat(out)
                    self.assertEqual(stat.S_IMODE(st.st_mode), mode)
                    if root:
                        self.assertEqual((st.st_uid, st.st_gid), (1234, 4321))
                    with open(out, "rb") as f:
                        self.assertEqual(f.read(), self.expected(option))
                    self.assertEqual(self.listing(), ["private"])


if __name__ == "__main__":
    SWEEP, LOG = (os.path.abspath(p) for p in sys.argv[1:3])
    unittest.main(argv=sys.argv[:1])
