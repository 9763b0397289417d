#!/usr/bin/env python3
# SPDX-License-Identifier: LGPL-3.0-or-later
# A page that quotes a tool's output quotes what the tool prints now: the
# indented block after the line naming the command in backticks is compared
# with the command's output, line by line.
#
#   check_tool_output.py ROOT
import os
import subprocess
import sys

# (page, the command as the page names it, the command run from ROOT)
QUOTES = [
    ("docs/robustness.md", "python3 scripts/lib/random_script.py --stats",
     [sys.executable, "scripts/lib/random_script.py", "--stats"]),
]


def quoted_block(lines, command):
    """The indented lines after the first paragraph that names `command`."""
    for i, line in enumerate(lines):
        if "`%s`" % command in line:
            j = i
            while j < len(lines) and lines[j].strip():
                j += 1
            while j < len(lines) and not lines[j].strip():
                j += 1
            block = []
            while j < len(lines) and lines[j].startswith("    "):
                block.append(lines[j][4:])
                j += 1
            return block
    return None


def main():
    root = sys.argv[1]
    problems = 0
    for page, command, argv in QUOTES:
        with open(os.path.join(root, page), encoding="utf-8") as f:
            block = quoted_block(f.read().split("\n"), command)
        if not block:
            print("FAIL %s: no indented block after a line naming `%s`" % (page, command))
            problems += 1
            continue
        out = subprocess.run(argv, cwd=root, capture_output=True, text=True, check=True).stdout.rstrip("\n").split("\n")
        if out != block:
            print("FAIL %s: the block quoting `%s` differs from what it prints now:" % (page, command))
            print("\n".join("  now: " + l for l in out))
            problems += 1
    print("%d quoted outputs checked, %d problems" % (len(QUOTES), problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
