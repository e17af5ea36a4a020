#!/usr/bin/env python3
"""The companions' outputs: what the user names is written into, never replaced by something
else. A character device (a private one, made here) and a FIFO are written into as `cat >`
would; a symlink's target is replaced, the link stays; a hard link keeps its file; a file keeps
its mode and owner. Every case for each of --output, --svg and --svg-rpm. No output may be an
input or another output, by any path (status 64, nothing read or written); --save-map is
written only when the run succeeds. A terminating signal leaves no scratch file; a full disk
or device is "No space left on device" (status 2); standard input and output that do not wait
(O_NONBLOCK) are waited for.

    outputs.py TURBOCALC-SWEEP TURBOCALC-LOG
"""
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
PULL = os.path.join(ROOT, "docs", "pull.csv")
SWEEP = LOG = None
MAP = os.path.join(ROOT, "docs", "map.csv")
LOG_CSV = os.path.join(ROOT, "docs", "log.csv")
OUTPUTS = ["--output", "--svg", "--svg-rpm"]
# The README's log example.
LOG_ARGS = ["--rpm", "Engine Speed (rpm)", "--throttle", "Throttle (%)", "--manifold",
            "MAP (kPa):kpa", "--iat", "IAT (C):C", "--maf", "MAF (g/s):g/s", "--baro",
            "Baro (kPa):kpa", "--litres", "2.0", "--tempin", "77", "--sucvac", "1.0",
            "--icdrop", "1.5"]


def long_table(rows=1500):
    """A table of many rows: a CSV of more than 64 KiB, more than a pipe holds."""
    return "tempin,sucvac,presout,presman,rpm,cid,voleff,compreff\n" + "".join(
        "80,1,15,12,%d,350,85,70\n" % (2000 + i) for i in range(rows))


def long_log(rows=4000):
    """A log whose table (a bin of 2 rpm a row) is more than 64 KiB."""
    head = '"Time (s)","Engine Speed (rpm)","Throttle (%)","MAP (kPa)","IAT (C)","MAF (g/s)",' \
           '"Baro (kPa)"\n'
    return head + "".join("%.2f,%d,99.0,%.1f,38.0,%.2f,99.6\n" % (
        i * 0.01, 2000 + i, 150 + i * 0.01, 40 + i * 0.05) for i in range(rows))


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


class Distinct(Case):
    """An output that is the same file as an input or another output: status 64 before anything
    is read or written."""

    def setUp(self):
        super().setUp()
        os.mkdir(self.path("maps"))
        for name in ("tab.csv", "maps/m.csv"):
            shutil.copy(PULL if name == "tab.csv" else MAP, self.path(name))
        with open(self.path("scan.png"), "wb") as f:
            f.write(b"a scan")
        os.symlink("tab.csv", self.path("link"))
        os.link(self.path("tab.csv"), self.path("hard"))

    def files(self):
        out = {}
        for folder, _, names in os.walk(self.tmp.name):
            for name in names:
                path = os.path.join(folder, name)
                with open(path, "rb") as f:
                    out[os.path.relpath(path, self.tmp.name)] = f.read()
        return out

    def test_an_output_that_names_an_input(self):
        box = ["--underlay-box", "0,40,1,3"]
        cases = [  # arguments, the start of the message after "turbocalc-sweep: "
            (["--svg", "tab.csv", "tab.csv"], "--svg tab.csv is the same file as the table tab.csv"),
            (["--output", "./tab.csv", "tab.csv"], "--output ./tab.csv is the same file as the table"),
            (["--svg-rpm", "link", "tab.csv"], "--svg-rpm link is the same file as the table"),
            (["--output", "hard", "tab.csv"], "--output hard is the same file as the table"),
            (["--output", "o.csv", "--svg", "o.csv", "tab.csv"],
             "--svg o.csv is the same file as --output o.csv"),
            (["--output", "new.csv", "--svg", "maps/../new.csv", "tab.csv"],
             "--svg maps/../new.csv is the same file as --output new.csv"),
            (["--map", "maps/m.csv", "--svg", "maps/m.csv", "tab.csv"],
             "--svg maps/m.csv is the same file as --map maps/m.csv"),
            (["--map", "maps", "--svg", "maps/m.csv", "tab.csv"],
             "--svg maps/m.csv is the same file as --map maps/m.csv"),
            (["--map", "maps/m.csv", "--save-map", "tab.csv", "tab.csv"],
             "--save-map tab.csv is the same file as the table tab.csv"),
            (["--map", "maps/m.csv", "--save-map", "maps/m.csv", "tab.csv"],
             "--save-map maps/m.csv is the same file as --map maps/m.csv"),
            (["--map", "maps/m.csv", "--underlay", "scan.png"] + box +
             ["--svg", "c.svg", "--save-map", "scan.png", "tab.csv"],
             "--save-map scan.png is the same file as --underlay scan.png"),
            (["--compare", "--candidate", "maps/m.csv", "--output", "maps/m.csv", "tab.csv"],
             "--output maps/m.csv is the same file as --candidate maps/m.csv"),
        ]
        with open(self.path("o.csv"), "w") as f:
            f.write("before\n")
        before = self.files()
        for args, message in cases:
            with self.subTest(args=args):
                r = run(SWEEP, *args, cwd=self.tmp.name)
                self.assertEqual((r.returncode, r.stdout), (64, b""), r.stderr)
                self.assertTrue(r.stderr.decode().startswith("turbocalc-sweep: " + message),
                                r.stderr)
                self.assertEqual(len(r.stderr.splitlines()), 1)
                self.assertEqual(self.files(), before)
        # Standard input that is the file.
        with open(self.path("tab.csv"), "rb") as table:
            r = subprocess.run([SWEEP, "--output", "tab.csv"], stdin=table, capture_output=True,
                               cwd=self.tmp.name, timeout=60, check=False)
        self.assertEqual(r.returncode, 64, r.stderr)
        self.assertIn(b"--output tab.csv is the same file as standard input", r.stderr)
        self.assertEqual(self.files(), before)

    def test_a_device_may_take_two_outputs(self):
        null = self.device("null", 3)
        r = run(SWEEP, "--output", null, "--svg", null, "--svg-rpm", null, "tab.csv",
                cwd=self.tmp.name)
        self.assertEqual((r.returncode, r.stdout, r.stderr), (0, b"", b""))
        self.assertTrue(stat.S_ISCHR(os.lstat(null).st_mode))


class Unprivileged(Case):
    """As a user who may write a file but not make one in its folder."""

    def test_a_file_in_a_folder_that_takes_no_new_file(self):
        if os.geteuid() != 0:
            self.skipTest("needs root, to run the program as another user")
        folder = self.path("shut")
        os.mkdir(folder)
        out = os.path.join(folder, "o.csv")
        with open(out, "w") as f:
            f.write("before\n")
        os.chmod(out, 0o666)
        os.chmod(folder, 0o755)
        os.chmod(self.tmp.name, 0o755)
        # The program and the table copied where the other user may reach them: the clone may
        # stand in a folder only root may enter.
        sweep, pull = self.path("turbocalc-sweep"), self.path("pull.csv")
        shutil.copy(SWEEP, sweep)
        shutil.copy(PULL, pull)
        os.chmod(sweep, 0o755)
        os.chmod(pull, 0o644)
        for option in OUTPUTS:
            with self.subTest(option=option):
                r = subprocess.run([sweep, option, out, pull], capture_output=True, timeout=60,
                                   check=False, preexec_fn=lambda: os.setuid(65534))
                self.assertEqual((r.returncode, r.stderr), (0, b""))
                with open(out, "rb") as f:
                    got = f.read()
                if option == "--output":
                    self.assertEqual(got, self.expected(option))
                else:  # a chart, titled by the table's copy: its layout follows the title
                    self.assertTrue(got.startswith(b"<?xml") and got.endswith(b"</svg>\n"), got[:80])
                self.assertEqual(os.listdir(folder), ["o.csv"])
                self.assertEqual(os.stat(out).st_uid, 0)


class SaveMap(Case):
    def test_written_only_when_the_run_succeeds(self):
        saved = self.path("saved.csv")
        for table in (b"bad table\n", b"tempin,rpm\n80,x\n"):
            with self.subTest(table=table):
                with open(saved, "w") as f:
                    f.write("before\n")
                r = run(SWEEP, "--map", MAP, "--save-map", saved, stdin=table)
                self.assertEqual(r.returncode, 1, r.stderr)
                with open(saved) as f:
                    self.assertEqual(f.read(), "before\n")
                self.assertEqual(self.listing(), ["saved.csv"])
        r = run(SWEEP, "--map", MAP, "--save-map", saved, PULL)
        self.assertEqual((r.returncode, r.stderr), (0, b""))
        with open(saved) as f:
            self.assertTrue(f.read().startswith("# The map as read"))

    def test_to_standard_output(self):
        out = self.path("o.csv")
        r = run(SWEEP, "--map", MAP, "--save-map", self.path("saved.csv"), PULL)
        with open(self.path("saved.csv"), "rb") as f:
            saved = f.read()
        r = run(SWEEP, "--map", MAP, "--save-map", "-", "--output", out, PULL,
                cwd=self.tmp.name)
        self.assertEqual((r.returncode, r.stderr, r.stdout), (0, b"", saved))
        self.assertEqual(self.listing(), ["o.csv", "saved.csv"])
        for args, message in (
                ([], "--save-map - needs --output FILE"),
                (["--output", out, "--svg", "-"], "--save-map - and --svg - both on standard"),
                (["--output", out, "--svg", self.path("c.svg"), "--svg-rpm", "-"],
                 "--save-map - and --svg-rpm - both on standard")):
            with self.subTest(args=args):
                r = run(SWEEP, "--map", MAP, "--save-map", "-", *args, PULL, cwd=self.tmp.name)
                self.assertEqual((r.returncode, r.stdout), (64, b""))
                self.assertTrue(r.stderr.decode().startswith("turbocalc-sweep: " + message),
                                r.stderr)

    def test_onto_a_full_device(self):
        full = self.device("full", 7)
        r = run(SWEEP, "--map", MAP, "--save-map", full, PULL)
        self.assertEqual((r.returncode, r.stdout, r.stderr.decode()), (
            2, b"", "turbocalc-sweep: %s: cannot write: No space left on device\n" % full))


class Faults(Case):
    def test_a_signal_leaves_no_scratch_file(self):
        """A run waiting for its table has its outputs' scratch files made; a signal that ends
        it removes them, and it dies by the signal."""
        old = self.path("old.svg")
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=sig.name):
                with open(old, "w") as f:
                    f.write("before\n")
                p = subprocess.Popen(
                    [SWEEP, "--map", MAP, "--output", self.path("o.csv"), "--svg", old,
                     "--svg-rpm", self.path("rpm.svg"), "--save-map", self.path("m.csv")],
                    stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                    # as a shell's background job may have them ignored
                    preexec_fn=lambda: [signal.signal(n, signal.SIG_DFL) for n in (
                        signal.SIGTERM, signal.SIGHUP, signal.SIGINT)])
                try:
                    end = time.monotonic() + 60
                    while len(self.listing()) < 5 and time.monotonic() < end:
                        time.sleep(0.01)
                    self.assertEqual(len(self.listing()), 5, self.listing())
                    p.send_signal(sig)
                    p.wait(60)
                finally:
                    p.kill()
                    p.communicate()
                self.assertEqual(p.returncode, -sig)
                self.assertEqual(self.listing(), ["old.svg"])
                with open(old) as f:
                    self.assertEqual(f.read(), "before\n")

    def test_a_full_filesystem(self):
        """A CSV bigger than the filesystem's room: the write's own reason, and the file that
        was there left as it was."""
        mnt = self.path("small")
        os.mkdir(mnt)
        try:
            subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", mnt],
                           check=True, capture_output=True, timeout=60)
        except (OSError, subprocess.CalledProcessError) as e:
            self.skipTest("no filesystem of its own can be mounted here: %s" % e)
        self.addCleanup(subprocess.run, ["umount", mnt], check=False, timeout=60)
        out = os.path.join(mnt, "o.csv")
        with open(out, "w") as f:
            f.write("before\n")
        for option in ("--output", "--svg", "--svg-rpm"):
            with self.subTest(option=option):
                r = run(SWEEP, option, out, stdin=long_table().encode())
                self.assertEqual((r.returncode, r.stderr.decode()), (
                    2, "turbocalc-sweep: %s: cannot write: No space left on device\n" % out))
                self.assertEqual(os.listdir(mnt), ["o.csv"])
                with open(out) as f:
                    self.assertEqual(f.read(), "before\n")

    def test_a_chart_to_a_full_standard_output(self):
        """Status 2, and no file of the run is put in place."""
        full = self.device("full", 7)
        out = self.path("o.csv")
        for args in (["--svg", "-"], ["--svg", self.path("c.svg"), "--svg-rpm", "-"]):
            with self.subTest(args=args), open(full, "wb") as stdout:
                r = subprocess.run([SWEEP, "--output", out] + args + [PULL], stdout=stdout,
                                   stderr=subprocess.PIPE, timeout=60, check=False)
                self.assertEqual((r.returncode, r.stderr.decode()), (
                    2, "turbocalc-sweep: standard output: cannot write: No space left on device\n"))
                self.assertEqual(self.listing(), ["full"])


class Nonblocking(unittest.TestCase):
    """Standard output and input whose open files do not wait (O_NONBLOCK), as a parent that set
    them so leaves them: read and fed slowly, everything goes through."""

    def cases(self):
        with tempfile.NamedTemporaryFile("w", suffix=".csv", delete=False) as f:
            f.write(long_log())
        self.addCleanup(os.unlink, f.name)
        table = long_table().encode()
        with open(f.name, "rb") as log:
            logged = log.read()
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        return [  # arguments, standard input
            ([SWEEP], table),
            ([SWEEP, "--output", os.path.join(folder.name, "o.csv"), "--svg", "-"], table),
            ([LOG] + LOG_ARGS + ["--bin", "2", "--min-rows", "1"], logged),
        ]

    def test_standard_output_read_slowly(self):
        for args, stdin in self.cases():
            with self.subTest(program=os.path.basename(args[0])):
                want = run(*args, stdin=stdin)
                self.assertEqual(want.returncode, 0, want.stderr)
                self.assertGreater(len(want.stdout), 65536)
                r, w = os.pipe()
                os.set_blocking(w, False)
                p = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=w,
                                     stderr=subprocess.PIPE)
                os.close(w)
                feeder = threading.Thread(target=lambda: (p.stdin.write(stdin), p.stdin.close()))
                feeder.start()
                got = b""
                with os.fdopen(r, "rb", buffering=0) as reader:
                    while True:
                        time.sleep(0.001)  # slower than the program writes
                        chunk = reader.read(4096)
                        if not chunk:
                            break
                        got += chunk
                feeder.join(60)
                err = p.stderr.read()
                p.stderr.close()
                self.assertEqual((p.wait(60), err), (0, b""))
                self.assertEqual(got, want.stdout)

    def test_standard_input_fed_slowly(self):
        for args, stdin in self.cases():
            with self.subTest(program=os.path.basename(args[0])):
                want = run(*args, stdin=stdin)
                r, w = os.pipe()
                os.set_blocking(r, False)
                p = subprocess.Popen(args, stdin=r, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)
                os.close(r)
                with os.fdopen(w, "wb", buffering=0) as feed:
                    for at in range(0, len(stdin), 8192):
                        time.sleep(0.002)  # slower than the program reads
                        feed.write(stdin[at:at + 8192])
                out, err = p.communicate(timeout=60)
                self.assertEqual((p.returncode, err), (0, b""))
                self.assertEqual(out, want.stdout)


if __name__ == "__main__":
    SWEEP, LOG = (os.path.abspath(p) for p in sys.argv[1:3])
    unittest.main(argv=sys.argv[:1])
