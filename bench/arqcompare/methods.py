# SPDX-License-Identifier: LGPL-3.0-or-later
"""The method set, from the one list (methods/methods.def), and what every
benchmark driver has data for.

Every driver keeps a row for each method of the list: the C++ programs in
tables whose rows begin with CASE0/CASE1/CASE2/NO_CASE (bench/cases.cpp) or
PEER/NO_PEER (the library programs), the method's bare name first (a
method without a row is a compile error there); mpmath_bench.py's METHODS,
common.BC and GROUP below, checked here. `bench/compare --list-methods`
prints the methods every driver has a row for, read off the sources (no
build)."""
import ast
import os
import re
import sys

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
METHODS_DEF = os.path.join(SOURCE, "methods", "methods.def")

_ROW = re.compile(r"^ARQ_METHOD\((\w+),\s*(\w+),\s*(\w+),")


def method_list(path=METHODS_DEF):
    """[(name, family, answer)] in registration order."""
    rows = []
    with open(path) as f:
        for line in f:
            m = _ROW.match(line)
            if m:
                rows.append(m.groups())
    if not rows:
        raise SystemExit("arqcompare: no ARQ_METHOD rows in %s" % path)
    return rows


METHODS = [name for name, _, _ in method_list()]
FAMILY = {name: family for name, family, _ in method_list()}
ANSWER = {name: answer for name, _, answer in method_list()}

# What the targets hold each method to (bench/targets.json names the groups):
#   text        the arithmetic, parsing and rounding methods (text in, a
#               little arithmetic, text out)
#   function    the elementary and special functions
#   constant    pi, cached per precision
#   prime       the prime test
#   comparison  the Boolean methods
#   setting     settings and the generator: not timed
GROUP = {
    "Arqadd": "text", "Arqsub": "text", "Arqmul": "text", "Arqdiv": "text", "Arqsqrt": "text",
    "Arqsqr": "text", "Arqrec": "text", "Arqexp": "function", "Arqlog": "function", "Arqsin": "function",
    "Arqcos": "function", "Arqtan": "function", "Arqasin": "function", "Arqacos": "function",
    "Arqatan": "function", "Arqatan2": "function", "ArqsetRadianMode": "setting",
    "ArqsetDegreeMode": "setting", "ArqsetPrecision": "setting", "ArqgetPrecision": "setting",
    "ArqisItRadianMode": "setting", "Arqsinh": "function", "Arqcosh": "function", "Arqtanh": "function",
    "Arqasinh": "function", "Arqacosh": "function", "Arqatanh": "function", "Arqlog10": "function",
    "Arqexp10": "function", "Arqpow": "function", "Arqfact": "function", "Arqerf": "function",
    "Arqerfc": "function", "Arqpi": "constant", "Arqparse": "text", "Arqfloor": "text", "Arqceil": "text",
    "Arqround": "text", "Arqnz": "comparison", "Arqeq": "comparison", "Arqgt": "comparison",
    "Arqlt": "comparison", "ArqgtEq": "comparison", "ArqltEq": "comparison", "Arqmax": "text",
    "Arqmin": "text", "Arqmod": "text", "Arqabs": "text", "Arqreseed": "setting", "Arqrnd": "setting",
    "ArqisItPrime": "prime",
}

# The C++ tables: file -> the row macros of its method table.
CPP_TABLES = {
    "bench/cases.cpp": ("CASE0", "CASE1", "CASE2", "NO_CASE"),
    "bench/mpfr_bench.cpp": ("PEER", "NO_PEER", "UNARY", "BINARY", "ROUNDING", "COMPARE"),
    "bench/arb_bench.cpp": ("PEER", "NO_PEER", "UNARY", "BINARY", "COMPARE"),
}


def cpp_rows(relpath, macros):
    """The method names of a C++ table's rows."""
    with open(os.path.join(SOURCE, relpath)) as f:
        text = f.read()
    # Rows only, not the macros' own definitions.
    text = re.sub(r"^#define.*(?:\\\n.*)*", "", text, flags=re.M)
    return re.findall(r"\b(?:%s)\((Arq\w+)\b" % "|".join(macros), text)


def driver_rows():
    """{driver: [method names of its rows]} for every driver."""
    from . import common
    rows = {path: cpp_rows(path, macros) for path, macros in CPP_TABLES.items()}
    rows["bench/arqcompare/common.py BC"] = list(common.BC)
    rows["bench/arqcompare/methods.py GROUP"] = list(GROUP)
    rows["bench/mpmath_bench.py METHODS"] = python_table_keys("bench/mpmath_bench.py", "METHODS")
    return rows


def python_table_keys(relpath, name):
    """The keys of a module's dict literal `name`, read without importing the
    module (mpmath need not be installed to list the methods)."""
    with open(os.path.join(SOURCE, relpath)) as f:
        tree = ast.parse(f.read())
    for node in tree.body:
        if isinstance(node, ast.Assign) and any(isinstance(t, ast.Name) and t.id == name for t in node.targets) \
                and isinstance(node.value, ast.Dict):
            return [k.value for k in node.value.keys if isinstance(k, ast.Constant)]
    return []


def coverage():
    """(methods every driver has exactly one row for, in the list's order;
    [(driver, missing, strangers, doubled)] of the drivers that fall short)."""
    short = []
    covered = set(METHODS)
    for driver, names in driver_rows().items():
        missing = [m for m in METHODS if m not in names]
        strangers = sorted(set(n for n in names if n not in FAMILY))
        doubled = sorted(set(n for n in names if names.count(n) > 1))
        covered -= set(missing) | set(doubled)
        if missing or strangers or doubled:
            short.append((driver, missing, strangers, doubled))
    return [m for m in METHODS if m in covered], short


def check(table, name):
    """A Python driver's table against the list: a method without a row, or
    a row of no method, stops the run with their names. While the methods
    are listed (ARQ_BENCH_LISTING set), list_methods names every gap of every
    driver at once instead."""
    if os.environ.get("ARQ_BENCH_LISTING"):
        return
    missing = [m for m in METHODS if m not in table]
    strangers = [m for m in table if m not in FAMILY]
    if missing or strangers:
        raise SystemExit("%s: %s%s" % (name, ("no row for " + ", ".join(missing)) if missing else "",
                                       ("; rows of no method: " + ", ".join(strangers)) if strangers else ""))


def list_methods():
    """Prints the methods every driver has data for; names the gaps on
    standard error. Exit status 1 when a driver lacks a method."""
    covered, short = coverage()
    for m in covered:
        print(m)
    for driver, missing, strangers, doubled in short:
        parts = []
        if missing:
            parts.append("no row for " + ", ".join(missing))
        if doubled:
            parts.append("two rows for " + ", ".join(doubled))
        if strangers:
            parts.append("rows of no method: " + ", ".join(strangers))
        print("bench/compare --list-methods: %s: %s" % (driver, "; ".join(parts)), file=sys.stderr)
    return 1 if short else 0


check(GROUP, "bench/arqcompare/methods.py GROUP")
