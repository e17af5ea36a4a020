#!/usr/bin/env python3
"""Every excerpt README.md quotes of a file in docs/ is in that file: each indented block that
follows a paragraph linking [docs/NAME](docs/NAME) (the paragraph's last such link) holds
lines of the file as they stand, or, where its first line names fewer columns than the file's
header (the README says "here the rpm, compratio ... columns"), each row of the file cut down
to those columns; "..." alone stands for lines left out, and a line that ends in "..." is the
start of one of the file's lines. A block that starts with a command is the command that made
the file, not an excerpt.

    excerpts.py SOURCE_DIR"""
import csv
import io
import os
import re
import sys

source = sys.argv[1]
readme = open(os.path.join(source, "README.md"), encoding="utf-8").read().split("\n")
failures = []
checked = 0


def cells(line):
    return next(csv.reader(io.StringIO(line)))


def blocks():
    """(file linked, first line number, lines) of each indented block after a docs link."""
    linked, block, start = None, [], 0
    for n, line in enumerate(readme + [""], 1):
        if line.startswith("    "):
            if not block:
                start = n
            block.append(line[4:])
            continue
        if block:
            if linked:
                yield linked, start, block
            linked = None  # a link counts for the blocks of its own paragraph only
        block = []
        found = re.findall(r"\[(docs/[\w.-]+)\]\(docs/[\w.-]+\)", line)
        if found:
            linked = found[-1]


for name, start, block in blocks():
    if block[0].startswith(("build/", "cmake ", "$ ")):
        continue  # the command that made it
    path = os.path.join(source, name)
    if name.endswith((".svg", ".png")) or not os.path.exists(path):
        continue
    lines = open(path, encoding="utf-8").read().split("\n")
    data = [l for l in lines if l and not l.startswith("#")]
    header = cells(data[0]) if data else []
    shown = [l for l in block if l != "..." and not l.startswith("#")]
    columns = cells(shown[0]) if shown else []
    cut = columns != header and all(c in header for c in columns) and len(columns) > 1
    rows = set()
    if cut:
        at = [header.index(c) for c in columns]
        for l in data[1:]:
            row = cells(l)
            rows.add(",".join(row[i] if i < len(row) else "" for i in at))
    for k, line in enumerate(block):
        where = "README.md:%d: %s" % (start + k, name)
        checked += 1
        if line == "...":
            continue
        if line.endswith("..."):
            if not any(l.startswith(line[:-3]) for l in lines):
                failures.append("%s holds no line that starts %r" % (where, line[:-3]))
            continue
        if cut and line == shown[0]:
            continue  # the columns it keeps
        if cut and not line.startswith("#"):
            if line not in rows:
                failures.append("%s has no row whose %s are %r" % (where, ",".join(columns),
                                                                    line))
            continue
        if line not in lines:
            failures.append("%s has no line %r" % (where, line))

for f in failures:
    print(f)
if checked == 0:
    print("no excerpt of docs/ found in README.md")
    sys.exit(1)
print("%d excerpt lines checked, %d wrong" % (checked, len(failures)))
sys.exit(1 if failures else 0)
