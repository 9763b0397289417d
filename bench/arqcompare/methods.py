# SPDX-License-Identifier: LGPL-3.0-or-later
"""The method set, from the one list (methods/methods.def, read by
scripts/lib/method_list.py) and the check that a Python table has a row
for every method. Imports nothing of arqcompare, so every module can import
it."""
import os
import sys

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(SOURCE, "scripts", "lib"))
import method_list  # noqa: E402

LIST = method_list.read()
METHODS = [m.name for m in LIST]
FAMILY = {m.name: m.family for m in LIST}
ANSWER = {m.name: m.answer for m in LIST}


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
