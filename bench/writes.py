#!/usr/bin/env python3
"""Types a one-pass session at turbocalc on a pseudo-terminal under strace, each reply once its
prompt shows and the program waits, and leaves strace's log of the writes.

    writes.py PATH-TO-TURBOCALC LOG
"""
import os
import pty
import select
import sys
import termios
import time

STEPS = ((b"Ambient Temperature, deg F:", b"80\r"), (b"in Hg:", b"1.0\r"),
         (b"discharge pressure, psig:", b"15\r"), (b"manifold pressure, psig:", b"12\r"),
         (b"RPM:", b"5000\r"), (b"cid:", b"350\r"), (b"volumetric efficiency, pct:", b"85\r"),
         (b"compression efficiency, pct:", b"70\r"), (b"intercooled?", b"n"),
         (b"the inputs?", b"q"))


def main():
    binary, log = sys.argv[1], sys.argv[2]
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm"
        os.execvp("strace", ["strace", "-qq", "-e", "trace=write", "-o", log, binary])
    seen = b""
    for prompt, reply in STEPS:
        end = time.time() + 20
        while prompt not in seen and time.time() < end:
            if select.select([fd], [], [], 0.1)[0]:
                seen += os.read(fd, 65536)
        if prompt not in seen:
            sys.exit("no %r on the screen" % prompt)
        seen = seen[seen.index(prompt) + len(prompt):]
        # A key is typed once the terminal is in one-key mode, a line once it is in line mode.
        onekey = not reply.endswith(b"\r")
        while (termios.tcgetattr(fd)[3] & termios.ICANON == 0) != onekey:
            if time.time() > end:
                sys.exit("the terminal never came to the mode of %r" % prompt)
            time.sleep(0.01)
        os.write(fd, reply)
    os.waitpid(pid, 0)


if __name__ == "__main__":
    main()
