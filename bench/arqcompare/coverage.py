# SPDX-License-Identifier: LGPL-3.0-or-later
"""What the benchmark's table has data for, read off the source (no
build): bench/peers.def's PEER rows, which give every tool its data for a
method (the case and group, the peers, the oracle's plain calls).
`bench/compare --list-methods` prints the methods it has exactly one row for
and names every gap."""
import sys

from . import peers
from .methods import FAMILY, METHODS


def driver_rows():
    """{table: [method names of its rows]}. Reading bench/peers.def stops
    at a malformed row or a method's second row, with its name."""
    return {"bench/peers.def": list(peers.PEERS)}


def coverage():
    """(methods every table has a row for, in the list's order; [(table,
    missing, strangers)] of the tables that fall short)."""
    short = []
    covered = set(METHODS)
    for driver, names in driver_rows().items():
        missing = [m for m in METHODS if m not in names]
        strangers = sorted(set(n for n in names if n not in FAMILY))
        covered -= set(missing)
        if missing or strangers:
            short.append((driver, missing, strangers))
    return [m for m in METHODS if m in covered], short


def list_methods():
    """Prints the methods every table has data for; names the gaps on
    standard error. Exit status 1 when a table lacks a method."""
    covered, short = coverage()
    for m in covered:
        print(m)
    for driver, missing, strangers in short:
        parts = []
        if missing:
            parts.append("no row for " + ", ".join(missing))
        if strangers:
            parts.append("rows of no method: " + ", ".join(strangers))
        print("bench/compare --list-methods: %s: %s" % (driver, "; ".join(parts)), file=sys.stderr)
    return 1 if short else 0
