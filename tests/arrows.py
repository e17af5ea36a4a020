#!/usr/bin/env python3
"""ARCHITECTURE.md's arrows are the includes the code has: each room's line names exactly the
rooms whose headers its files include. And no companion's target links the console.

Usage: arrows.py SOURCE_DIR BUILD_DIR"""
import os
import re
import sys

source, build = sys.argv[1], sys.argv[2]
failures = []

drawn = {}
text = open(os.path.join(source, 'ARCHITECTURE.md'), encoding='utf-8').read()
for m in re.finditer(r'^    (\w+) +-> (.*)$', text, re.M):
    rooms = m.group(2).strip()
    drawn[m.group(1)] = set() if rooms == '(none)' else {r.strip() for r in rooms.split(',')}

src = os.path.join(source, 'src')
actual = {}
for room in sorted(os.listdir(src)):
    folder = os.path.join(src, room)
    if not os.path.isdir(folder):
        continue
    found = set()
    for name in os.listdir(folder):
        with open(os.path.join(folder, name), encoding='utf-8') as f:
            for line in f:
                m = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
                if not m:
                    continue
                parts = m.group(1).split('/')
                if len(parts) != 2:
                    failures.append(f'src/{room}/{name}: #include "{m.group(1)}" is not by path from src/')
                    continue
                if not os.path.exists(os.path.join(src, m.group(1))):
                    failures.append(f'src/{room}/{name}: #include "{m.group(1)}" names no file')
                if parts[0] != room:
                    found.add(parts[0])
    actual[room] = found

for room in sorted(set(actual) | set(drawn)):
    if room not in drawn:
        failures.append(f'ARCHITECTURE.md draws no line for src/{room}')
        continue
    if room not in actual:
        failures.append(f'ARCHITECTURE.md draws src/{room}, which is not there')
        continue
    for r in sorted(actual[room] - drawn[room]):
        failures.append(f'src/{room} includes {r}, an arrow ARCHITECTURE.md does not draw')
    for r in sorted(drawn[room] - actual[room]):
        failures.append(f'ARCHITECTURE.md draws {room} -> {r}, which no include of src/{room} makes')

# The companions' link lines, as the build wrote them: nothing of the console or the dialogue.
for program in ('turbocalc-sweep', 'turbocalc-log'):
    found = False
    for root, _, files in os.walk(build):
        for name in files:
            if name not in ('build.ninja', 'link.txt'):
                continue
            path = os.path.join(root, name)
            with open(path, encoding='utf-8', errors='replace') as f:
                body = f.read()
            if name == 'link.txt' and f'/{program}.dir/' not in path.replace(os.sep, '/'):
                continue
            if name == 'build.ninja':
                m = re.search(r'^build ' + re.escape(program) + r'(\.exe)?: CXX_EXECUTABLE_LINKER.*?(?=^build |\Z)',
                              body, re.M | re.S)
                if not m:
                    continue
                body = m.group(0)
            found = True
            for lib in ('turbocalc_console', 'turbocalc_dialogue'):
                if lib in body:
                    failures.append(f'{program} links {lib}')
    if not found:
        failures.append(f'no link line for {program} found under {build}')

for f in failures:
    print(f)
print(f'{0 if failures else 1} passed, {1 if failures else 0} failed')
sys.exit(1 if failures else 0)
