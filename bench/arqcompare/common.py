# SPDX-License-Identifier: LGPL-3.0-or-later
"""Constants of the comparison and the small helpers every part uses: the
runners and their labels, the targets (bench/targets.json), bc's
expressions (bench/peers.def), time and ratio formatting, a process run with a time-out, column
alignment."""
import json
import os
import platform
import re
import signal
import subprocess
import sys
from decimal import Decimal, InvalidOperation


from . import peers
from .methods import METHODS, SOURCE

RUNNERS = ["arq", "mpfr", "mpfr5", "lean", "arb", "mpmath", "bc", "limit"]
PEERS = ["mpfr", "mpfr5", "lean", "arb", "mpmath", "bc", "limit"]
# The libraries at the plug-in's own bits (5 a digit): the same work.
LIBS = ["mpfr5", "arb"]
# First calls at a new precision are timed for these, each in a fresh process.
FIRST = ["arq", "arb", "mpfr5"]
LABEL = {"arq": "plug-in", "mpfr": "MPFR(d)", "mpfr5": "MPFR(5d)", "lean": "MPFR lean", "arb": "Arb(5d)",
         "mpmath": "mpmath", "bc": "bc -l", "limit": "limit"}
LONG_LABEL = {"mpfr": "MPFR at the user's digits, ceil(d log2 10) + 8 bits, text by mpfr_snprintf",
              "mpfr5": "MPFR at the plug-in's bits, 5 a digit, text by mpfr_snprintf",
              "lean": "MPFR at the plug-in's bits, text by mpfr_get_str (MPFR's lean pipeline)",
              "arb": "Arb at the plug-in's bits, 5 a digit",
              "limit": "the minimal program of a 16-digit sum (bench/limit_bench.cpp)"}
# The programs of the C++ runners and their flags.
PROGRAMS = {"arq": ("arq_timer", []), "mpfr": ("mpfr_bench", []), "mpfr5": ("mpfr_bench", ["--plugin-bits"]),
            "lean": ("mpfr_bench", ["--plugin-bits", "--text=lean"]), "arb": ("arb_bench", []),
            "limit": ("limit_bench", [])}

# The targets, written once in bench/targets.json.
TARGETS_FILE = os.path.join(SOURCE, "bench", "targets.json")
with open(TARGETS_FILE) as _f:
    TARGETS = json.load(_f)


def most_at(table, digits):
    """A target given per precision ({"16": x, "other": y}); None where none."""
    return table.get(str(digits), table.get("other"))


# Methods whose text path is measured against MPFR at the user's digits.
TEXT_METHODS = [m for m in METHODS if peers.GROUP.get(m) == "text"]
TRANSCENDENTAL = [m for m in METHODS if peers.GROUP.get(m) == "function"]
TOP = TARGETS["table"]["time_digits"]  # digits where the absolute time limits apply

# bc -l's expression for each method, from bench/peers.def ({0} and {1} are
# the argument texts; None where bc has no such function).
BC = peers.BC

# The methods of the picture of time against digits, one panel each, and
# the runners drawn in it (bc -l left out: its curves span the panels' scale
# without saying more than the table).
PLOTTED = ["Arqadd", "Arqdiv", "Arqsqrt", "Arqexp", "Arqlog", "Arqsin", "Arqatan", "Arqfact", "Arqerf"]
PLOTTED_RUNNERS = ["arq", "arb", "mpfr5", "lean", "mpfr", "mpmath"]
# The prime test, whose argument has digits of its own (a Mersenne prime of
# at most the precision's digits).
PRIME = "ArqisItPrime"
# The prime test's measurement: the numbers besides the primes, composites of
# about 13400 digits: a product of two large primes (the base-2 round finds
# it) and a Mersenne number 2^p - 1, p prime, with no factor below 3e6: a
# strong pseudoprime to base 2, so the random rounds find it.
PRIME_COMPOSITES = ["2^21701-1*2^23209-1", "2^44491-1"]

FIT_LOW, FIT_HIGH = 1000, 10000
# The ratio grid's target (every cell at most 1.0) holds at these precisions;
# the prime test there against POWM: 1 + numTrials GMP modular powers of its
# number, the rounds the test makes.
GRID_DIGITS = tuple(TARGETS["grid"]["digits"])
POWM = "powm"
POWM_ROUNDS = 11
MERSENNE_FORMULA = re.compile(r"^2\^(\d+)-1$")


def fmt_time(s):
    if s is None:
        return "—"
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6), ("ns", 1e-9)):
        if s >= scale * 0.9995 or unit == "ns":
            v = s / scale
            return ("%.3g %s" % (v, unit)) if v < 999.5 else ("%.0f %s" % (v, unit))


def fmt_ratio(r):
    if r is None:
        return ""
    return "%.3g" % r if r < 1000 else "%.0f" % r


def run_limited(cmd, timeout, stdin_text=None, env=None):
    """Runs cmd in its own process group; kills the group after timeout.
    Returns (stdout, timed_out, exit status)."""
    proc = subprocess.Popen(cmd, stdin=subprocess.PIPE if stdin_text is not None else subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                            start_new_session=True, env=env)
    try:
        out, err = proc.communicate(stdin_text, timeout=timeout)
        if proc.returncode != 0:
            sys.stderr.write(err[-2000:])
        return out, False, proc.returncode
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        out, _ = proc.communicate()
        return out, True, None



def label_of(runner):
    base, _, kind = runner.partition("/")
    name = {"before": "the earlier build", POWM: "GMP modular powers"}.get(base) or LABEL[base]
    return name + {"": "", "first": " first call", "allocs": " allocations", "cli": " through arq"}[kind]


def unit_scale(unit):
    return {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[unit]


def num(v):
    return "" if v is None else "%.6g" % v


def clip(text, n=24):
    return text if len(text) <= n else text[:n] + "…(%d chars)" % len(text)


def align(rows, last_left=False):
    """Columns padded to their widths: the first left-aligned, the others
    right-aligned (the last left-aligned too with last_left)."""
    widths = [max(len(r[i]) for r in rows) for i in range(len(rows[0]))]
    lines = []
    for r in rows:
        cells = [r[0].ljust(widths[0])] + [c.rjust(w) for c, w in zip(r[1:], widths[1:])]
        if last_left:
            cells[-1] = r[-1].ljust(widths[-1])
        lines.append("  ".join(cells).rstrip())
    return lines


def agreement(text, ref, digits):
    """Leading significant digits in which text agrees with ref (None when
    one of them is not a number)."""
    try:
        a, b = Decimal(text.strip()), Decimal(ref.strip())
    except InvalidOperation:
        return None if text.strip() != ref.strip() else digits
    if a == b:
        return digits
    if b == 0:
        return 0
    return min(digits, max(0, b.adjusted() - (a - b).adjusted()))


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown CPU"
