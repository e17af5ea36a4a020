"""What the Python tests share: the dialogue's texts as the calculator prints them, a run of the
calculator on a file of replies read back as the report's figures, and a tmux server of a test's
own for the runs at a terminal; and how wine is run."""
import atexit
import itertools
import os
import shutil
import stat
import subprocess
import tempfile
import time

_DEVICES = {}


def device(name):
    """A character device of this run's own in a scratch folder, "full" (1,7) or "null" (1,3),
    for a test whose output goes into a device: never the machine's own, which a faulty run as
    root could replace for every program on the machine. None where no device can be made
    (mknod needs root)."""
    if name not in _DEVICES:
        folder = tempfile.mkdtemp(prefix="turbocalc-dev-")
        atexit.register(shutil.rmtree, folder, True)
        path = os.path.join(folder, name)
        try:
            os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(1, {"full": 7, "null": 3}[name]))
        except OSError:
            path = None
        _DEVICES[name] = path
    return _DEVICES[name]


# wine for the Windows builds: quiet, and without the Mono and Gecko set-up it would offer.
WINE = shutil.which("wine") or shutil.which("wine64")
WINE_ENV = dict(os.environ, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")

PROMPTS = [
    "1. Ambient Temperature, deg F:",
    "2. Vacuum at turbo suction, in Hg:",
    "3. Turbo discharge pressure, psig:",
    "4. Intake manifold pressure, psig:",
    "5. Engine speed, RPM:",
    "6. Engine displacement, cid:",
    "7. Engine volumetric efficiency, pct:",
    "8. Turbo compression efficiency, pct:",
]
COOLED = "9. Is car intercooled?"
OUTLET = "10. Intercooler outlet temperature, deg F:"
QUESTION = "Would you like to quit (Q) or Edit (E) the inputs?"
LINE = "Line number to edit?"
# The first pass that the terminal tests type: the README's example engine.
FIRST = ("80", "1.0", "15", "12", "5000", "350", "85", "70")


def replies(values, cooled):
    """The replies of one pass, the intercooler's outlet temperature or None, and the quit."""
    return "\n".join(values) + ("\ny\n%s\n" % cooled if cooled else "\nn\n") + "q\n"


def figures(calc, values, cooled):
    """The report of one pass typed into the calculator, as {line's label: its cells}; the run
    must end with status 0 and say nothing on standard error."""
    run = subprocess.run([calc], input=replies(values, cooled), capture_output=True, text=True,
                         timeout=60, check=False)
    if (run.returncode, run.stderr) != (0, ""):
        raise AssertionError("%s %r: status %d, %r" % (calc, values, run.returncode, run.stderr))
    rows = {}
    for line in run.stdout.splitlines():
        head, _, rest = line.partition(":")
        rows[head.strip()] = rest.split()
    return rows


class Tmux:
    """A tmux server of its own (the name, this process's id and a count), so that two runs of
    a test cannot stop each other's, nor a server still going down take the next session with
    it; it goes when the with block ends."""

    made = itertools.count()

    def __init__(self, name, env=None):
        self.socket = "turbocalc-%s-%d-%d" % (name, os.getpid(), next(Tmux.made))
        self.env = env

    def __call__(self, *args):
        return subprocess.run(["tmux", "-L", self.socket] + list(args), env=self.env,
                              check=False, text=True, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL).stdout

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def start(self, command, width=100, height=40):
        """A fresh session running command in its one pane."""
        self.stop()
        self("new-session", "-d", "-x", str(width), "-y", str(height), command)

    def stop(self):
        self("kill-server")
        # The server leaves its socket file behind; a run's own name is not used again.
        folder = os.environ.get("TMUX_TMPDIR") or "/tmp"
        try:
            os.unlink(os.path.join(folder, "tmux-%d" % os.getuid(), self.socket))
        except OSError:
            pass

    def screen(self, history=0):
        """The pane's text, with as many lines of its history."""
        return self("capture-pane", "-p", "-S", str(-history)) if history else \
            self("capture-pane", "-p")

    def send(self, *keys):
        self("send-keys", *keys)

    def tty(self):
        return self("display-message", "-p", "#{pane_tty}").strip()

    def record(self, path):
        """Every byte the pane's program writes from now on, appended to the file at path."""
        self("pipe-pane", "-o", "cat >>'%s'" % path)

    def wait(self, check, what, seconds=60, history=0):
        """Until check() holds, looked at every 50 ms; when it does not within the time, the
        test fails with what was awaited and the screen."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if check():
                return
            time.sleep(0.05)
        raise AssertionError("no %s; the screen:\n%s" % (what, self.screen(history)))

    def shows(self, text, count=1, history=0):
        return self.screen(history).count(text) >= count
