#!/usr/bin/env python3
"""The Windows zip as a Windows user gets it: what it holds, and its README.txt followed word for
word. Every file the zip holds is named in README.txt and every file README.txt names in the
zip's folders is there; the text, the examples and the manual pages are plain ASCII with CR LF
line ends; no command is written for a Unix shell. Then the zip is unpacked, the reply file README.txt shows
is saved as Notepad saves it, and every command README.txt shows (but the calculator started
for the keyboard) is typed, as it stands, at wine's cmd.exe in the unpacked folder: each must
end with status 0, and each file it writes must be the bytes the same command gives on POSIX
(with the POSIX build's programs and paths).

    check-zip.py ZIP POSIX-BUILD-DIR PROGRAM..."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
import shared  # noqa: E402  (how wine is run)

ZIP, POSIX, PROGRAMS = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3:]


def fail(message):
    print("check-zip: " + message)
    sys.exit(1)


def commands(readme):
    """The indented blocks of README.txt, each a list of its lines (without the indent)."""
    blocks, block = [], []
    for line in readme.split("\r\n") + [""]:
        if line.startswith("    "):
            block.append(line[4:])
        elif block:
            blocks.append(block)
            block = []
    return blocks


def posix(command):
    """The same command for a POSIX shell in a copy of the folder, with the POSIX build."""
    command = re.sub(r"\^\r?\n *", " ", command)
    command = re.sub(r'^cmd /c "(.*)"$', r"\1", command)
    command = re.sub(r"\bbin\\([\w-]+)\.exe", lambda m: os.path.join(POSIX, m.group(1)), command)
    return command.replace("\\", "/")


def main():
    z = zipfile.ZipFile(ZIP)
    names = {n.split("/", 1)[1]: n for n in z.namelist() if "/" in n and not n.endswith("/")}
    pages = ["manual/%s.txt" % p for p in PROGRAMS]
    exes = ["bin/%s.exe" % p for p in PROGRAMS]
    for want in exes + pages + ["README.txt", "LICENSE.txt", "docs/pull.csv", "docs/map.csv",
                                "docs/log.csv"]:
        if want not in names:
            fail("the zip has no %s: %s" % (want, sorted(names)))
    for text in ["README.txt", "LICENSE.txt", "docs/pull.csv", "docs/map.csv",
                 "docs/log.csv"] + pages:
        data = z.read(names[text])
        if not data.count(b"\r\n") == data.count(b"\n") > 0:
            fail("%s has no CR LF line ends" % text)
        if re.search(rb"[^\t\r\n\x20-\x7e]", data):
            line = re.search(rb".*[^\t\r\n\x20-\x7e].*", data)[0]
            fail("%s is not plain ASCII: %r" % (text, line))
    readme = z.read(names["README.txt"]).decode()
    for want in ["What it asks", "Typical values: 50 to 100", "1 bar = 14.5038 psi", "tempman",
                 "Limitations", "Four-stroke", "PowerShell", "UTF-16"]:
        if want not in readme:
            fail("README.txt has no %r" % want)
    for mark in ("`", "](", "|---", "\n## "):
        if mark in readme:
            fail("README.txt has Markdown left in it: %r" % mark)
    # Only the files the zip holds: each path into its folders that README.txt names is there,
    # and each file it holds is named.
    named = set(re.findall(r"\b((?:bin|docs|manual)\\[\w.-]*\w)", readme))
    named = {n.replace("\\", "/") for n in named}
    for name in sorted(named - set(names)):
        fail("README.txt names %s, which the zip does not hold" % name)
    for name in sorted(set(names) - named - {"README.txt", "LICENSE.txt"}):
        fail("README.txt does not name %s, which the zip holds" % name)
    if "LICENSE.txt" not in readme:
        fail("README.txt does not name LICENSE.txt")
    # Commands as cmd.exe takes them: no build tree, no Unix continuation, no man, no / paths.
    for line in readme.split("\r\n"):
        for bad, why in ((r"\bbuild[/\\]", "a build tree"), (r" \\$", "a Unix line continuation"),
                         (r"^ *\$ ", "a Unix prompt"), (r"\bman (-l )?turbocalc", "man"),
                         (r"(^|\s)(bin|docs|manual)/", "a / path")):
            if re.search(bad, line):
                fail("README.txt has %s, not for a Windows user: %r" % (why, line))

    blocks = commands(readme)
    replies = [b for b in blocks if b[0] == "80"]
    typed = ["\r\n".join(b) for b in blocks if re.match(r"(bin\\|cmd /c )", b[0])]
    # The bare start of the calculator is for the keyboard (tests/windows.py types at it).
    typed = [c for c in typed if c != "bin\\turbocalc.exe"]
    if len(replies) != 1 or not typed:
        fail("README.txt shows no file of replies or no command: %r" % blocks)
    for command in typed:
        if not re.fullmatch(r"[^\r\n]*(\^\r\n[^\r\n]*)*", command) or "^\r\n" in command[-3:]:
            fail("a command goes on without ^: %r" % command)

    with tempfile.TemporaryDirectory() as root:
        z.extractall(os.path.join(root, "zip"))
        (top,) = os.listdir(os.path.join(root, "zip"))
        windows = os.path.join(root, "zip", top)
        unix = os.path.join(root, "posix")
        os.makedirs(unix)
        shutil.copytree(os.path.join(windows, "docs"), os.path.join(unix, "docs"))
        # Notepad saves lines with CR LF, and the last line with none.
        for folder in (windows, unix):
            with open(os.path.join(folder, "replies.txt"), "wb") as f:
                f.write("\r\n".join(replies[0]).encode())
        before = set(os.listdir(windows))
        # Typed at cmd.exe: its standard input is the keyboard's lines, so ^ goes on at More?
        # and a % stays as typed, as at the prompt.
        script = "".join("%s\r\necho status=%%errorlevel%%\r\n" % c for c in typed) + "exit\r\n"
        # (From a file: wine's cmd.exe reads a pipe a block at a time and keeps only its first
        # line.)
        keyboard = os.path.join(root, "typed.txt")
        with open(keyboard, "wb") as f:
            f.write(script.encode())
        with open(keyboard, "rb") as f:
            run = subprocess.run([shared.WINE, "cmd"], stdin=f, cwd=windows, env=shared.WINE_ENV,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
        statuses = re.findall(rb"status=(-?\d+)", run.stdout)
        if statuses != [b"0"] * len(typed):
            fail("the commands of README.txt at cmd.exe gave statuses %r (want %d times 0):\n%s%s"
                 % (statuses, len(typed), run.stdout.decode(errors="replace"),
                    run.stderr.decode(errors="replace")))
        for command in typed:
            subprocess.run(posix(command), shell=True, cwd=unix, check=True)
        written = sorted(set(os.listdir(windows)) - before)
        if sorted(set(os.listdir(unix)) - {"docs", "replies.txt"}) != written or not written:
            fail("cmd.exe wrote %s, POSIX %s" % (written, sorted(os.listdir(unix))))
        for name in written:
            with open(os.path.join(windows, name), "rb") as f:
                got = f.read().replace(b"docs\\", b"docs/")
            with open(os.path.join(unix, name), "rb") as f:
                want = f.read()
            if got != want:
                fail("%s from cmd.exe differs from the POSIX build's" % name)
    print("the zip holds %s and README.txt, LICENSE.txt, the manual pages as text and the"
          " examples, each named in README.txt; its %d commands run as written at cmd.exe and"
          " write %s as on POSIX" % (", ".join(exes), len(typed), ", ".join(written)))


if __name__ == "__main__":
    main()
