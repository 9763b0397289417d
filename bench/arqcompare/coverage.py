# SPDX-License-Identifier: LGPL-3.0-or-later
"""What every benchmark table has data for, read off the sources (no
build): bench/cases.cpp's CASE rows, bench/peers.def's PEER rows and the
targets' GROUP. `bench/compare --list-methods` prints the methods all of
them have exactly one row for and names every gap."""
import os
import re
import sys

from . import peers
from .methods import FAMILY, GROUP, METHODS, SOURCE


def case_rows():
    """The method names of bench/cases.cpp's rows (CASE0/CASE1/CASE2/NO_CASE)."""
    with open(os.path.join(SOURCE, "bench", "cases.cpp")) as f:
        text = re.sub(r"^#define.*(?:\\\n.*)*", "", f.read(), flags=re.M)  # rows, not the macros
    return re.findall(r"\b(?:CASE0|CASE1|CASE2|NO_CASE)\((Arq\w+)\b", text)


def driver_rows():
    """{table: [method names of its rows]}."""
    return {"bench/cases.cpp": case_rows(), "bench/peers.def": list(peers.read()),
            "bench/arqcompare/methods.py GROUP": list(GROUP)}


def coverage():
    """(methods every table has exactly one row for, in the list's order;
    [(table, missing, strangers, doubled)] of the tables that fall short)."""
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


def list_methods():
    """Prints the methods every table has data for; names the gaps on
    standard error. Exit status 1 when a table lacks a method."""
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
