# SPDX-License-Identifier: LGPL-3.0-or-later
"""bench/peers.def read for the Python tools: a method's benchmark case and
targets' group, its answer kind and its mpmath and bc expressions (the C++
programs include the file itself). Standard library only, and nothing of
arqcompare but the method list, so mpmath_bench.py and every module can
import it."""
import ast
import os
import re
from collections import namedtuple

from .methods import SOURCE, check

PEERS_DEF = os.path.join(SOURCE, "bench", "peers.def")
COLUMNS = ("method", "bench", "answer", "mpfr", "arb", "mpmath", "bc", "oracle")
Row = namedtuple("Row", COLUMNS)
# The bench column: the targets' group, the case's argument kinds (names of
# bench::Arg), and why there is no case (None when there is one).
Bench = namedtuple("Bench", ("group", "args", "none"))
# The groups bench/targets.json may name (bench/peers.def's header says
# what each holds).
GROUPS = ("text", "function", "constant", "prime", "comparison", "setting")
_NONE = re.compile(r'^NONE\((".*")\)$', re.S)
_BENCH = re.compile(r"^(BENCH[012]|NO_BENCH)\((.*)\)$", re.S)


def _fields(text):
    """The top-level comma-separated fields of a row's parentheses."""
    fields, depth, start, quoted = [], 0, 0, False
    for i, c in enumerate(text):
        if quoted:
            quoted = c != '"' or text[i - 1] == "\\"
        elif c == '"':
            quoted = True
        elif c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
        elif c == "," and depth == 0:
            fields.append(text[start:i].strip())
            start = i + 1
    fields.append(text[start:].strip())
    return fields


def _value(field):
    """A string literal as its text, NONE("why") as None, anything else (C++)
    as it stands."""
    if _NONE.match(field):
        return None
    if field.startswith('"'):
        return ast.literal_eval(field)
    return field


def _bench(field, path, method):
    """The bench column as a Bench; a malformed one stops the tool."""
    m = _BENCH.match(field)
    parts = _fields(m.group(2)) if m else []
    if m and m.group(1) == "NO_BENCH":
        ok = len(parts) == 2 and parts[1].startswith('"')
        bench = Bench(parts[0], (), ast.literal_eval(parts[1]) if ok else None)
    else:
        ok = m is not None and len(parts) == 1 + int(m.group(1)[-1])
        bench = Bench(parts[0] if parts else None, tuple(parts[1:]), None)
    if not ok or bench.group not in GROUPS:
        raise SystemExit("%s: %s's bench column %s is not BENCH0/1/2(group, kinds...) or NO_BENCH(group, \"why\") "
                         "with a group of %s" % (path, method, field, ", ".join(GROUPS)))
    return bench


def read(path=PEERS_DEF):
    """{method: Row} of every PEER row."""
    with open(path) as f:
        text = "\n".join(line for line in f.read().splitlines() if not line.lstrip().startswith("//"))
    rows = {}
    pos = 0
    while True:
        m = re.compile(r"^PEER\(", re.M).search(text, pos)
        if not m:
            break
        depth, i = 1, m.end()
        while depth:
            depth += {"(": 1, ")": -1}.get(text[i], 0)
            i += 1
        fields = _fields(text[m.end():i - 1])
        if len(fields) != len(COLUMNS):
            raise SystemExit("%s: the row %s has %d fields, not %d" % (path, fields[0], len(fields), len(COLUMNS)))
        if fields[0] in rows:
            raise SystemExit("%s: two rows for %s" % (path, fields[0]))
        rows[fields[0]] = Row(*[fields[0], _bench(fields[1], path, fields[0]), fields[2]] +
                              [_value(v) for v in fields[3:]])
        pos = i
    return rows


PEERS = read()
# A method of the list without a row, or a row of no method, stops every tool
# that reads the table (bench/compare --list-methods names them instead).
check(PEERS, "bench/peers.def")
BC = {m: r.bc for m, r in PEERS.items()}
# What the targets hold each method to (bench/targets.json names the groups).
GROUP = {m: r.bench.group for m, r in PEERS.items()}
MPMATH = {m: (r.answer, r.mpmath) for m, r in PEERS.items()}
