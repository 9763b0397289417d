# SPDX-License-Identifier: LGPL-3.0-or-later
"""The one reader of methods/methods.def for the Python tools (the
benchmark, the random script, the pages' figure check): the ARQ_METHOD rows
in registration order. Standard library only; imports nothing of the tools,
so any of them can import it."""
import os
import re
from collections import namedtuple

METHODS_DEF = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "methods", "methods.def")

# name, family, answer, the handler's result type, the number of its
# parameters and their C++ types.
Method = namedtuple("Method", "name family answer result parameters types")

_ROW = re.compile(r"^ARQ_METHOD\((\w+),\s*(\w+),\s*(\w+),\s*(\w+),\s*\(([^)]*)\)", re.M)


def read(path=METHODS_DEF):
    """[Method] in the list's order; stops naming the file when it has none."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    rows = []
    for name, family, answer, result, params in _ROW.findall(text):
        types = tuple(p.split()[0] for p in params.split(",")) if params.strip() else ()
        rows.append(Method(name, family, answer, result, len(types), types))
    if not rows:
        raise SystemExit("%s: no ARQ_METHOD rows" % os.path.normpath(path))
    return rows
