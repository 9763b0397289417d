# SPDX-License-Identifier: LGPL-3.0-or-later
# The figures the pages quote from the benchmark's figures file
# (docs/benchmarks/figures.json), each as the exact text a page must hold:
# check_pages.py figures renders every quote from the file and looks for it on
# its page. On the user's pages (CHECKED_PAGES) every time stated must come
# from a quote, so a figure typed by hand fails.

import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "lib"))
import method_list  # noqa: E402  the one reader of methods/methods.def

TIME_PATTERN = r"\d+(?:\.\d+)? (?:s|ms|µs)\b"

def family_methods(*families):
    """The methods of the method list (methods/methods.def) in the given
    families, in the list's order."""
    return [m.name for m in method_list.read() if m.family in families]


# The elementary functions, whose 30000-digit times are quoted as one span.
ELEMENTARY = family_methods("Exponential", "Circular", "Hyperbolic")
ERROR_FUNCTIONS = ["Arqerf", "Arqerfc"]
# The full table's factorial cases near -7.5 and 1234.5: non-integers with
# every digit of the precision (-7.5123..., 1234.5123...), both slow.
GAMMA = ["Arqfact@-7.5", "Arqfact@1234.5"]
# The long calls through each build (figures.json's "long_calls",
# bench/compare-win32 --long-calls): the factorial's slow kinds of argument
# (a decimal fraction, 0.3, not exact in binary, and the three
# full-precision non-integers) and its fast ones (an integer above 1000, and
# 2.5, a number of few binary digits, which Arb's gamma takes exactly).
SLOW_FACTORIAL = ["Arqfact", "Arqfact@1234.5", "Arqfact@-7.5", "Arqfact@0.3"]
FAST_FACTORIAL = ["Arqfact@2.5", "Arqfact@12345"]


def seconds(v):
    """Two significant digits, in s, ms or µs (whole numbers from 100 on)."""
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6)):
        if v >= scale or unit == "µs":
            x = v / scale
            if x >= 10:
                return "%d %s" % (round(x), unit)
            return "%.1f %s" % (x, unit)
    raise ValueError(v)


def span(values):
    lo, hi = seconds(min(values)), seconds(max(values))
    if lo == hi:
        return lo
    lo_n, lo_u = lo.split()
    hi_n, hi_u = hi.split()
    return "%s to %s" % (lo_n if lo_u == hi_u else lo, hi)


def results(data, cases, digits, runner):
    """The seconds of every case named (a name without "@" takes its variants too)."""
    found = [r["seconds"] for r in data["results"] if r["runner"] == runner and r["digits"] == digits and
             (r["case"] in cases or r["case"].split("@")[0] in cases)]
    if not found:
        raise KeyError("%s at %d digits, %s" % (cases, digits, runner))
    return found


def long_calls(data, build, cases, digits, key="seconds", variants=True):
    """The seconds (or first calls, key "first") of the cases named in one
    build's long calls; with variants, a name without "@" takes its
    variants too."""
    found = [r[key] for r in data["long_calls"]["rows"] if r["build"] == build and r["digits"] == digits and
             (r["case"] in cases or (variants and r["case"].split("@")[0] in cases)) and r.get("number") is None]
    if not found:
        raise KeyError("long calls of %s at %d digits, %s" % (cases, digits, build))
    return found


def long_prime(data, build, number):
    row = next(r for r in data["long_calls"]["rows"] if r["build"] == build and r.get("number") == number)
    return ("≈" if row["timed_trials"] != row["trials"] else "") + seconds(row["seconds"])


def prime_row(data, number):
    return next(p for p in data["prime"] if p["number"] == number)


class Quote:
    def __init__(self, key, render):
        self.key, self.render = key, render

    def text(self, data):
        return self.render(data)


def fact_30000(d):
    return "%s for the first at a precision, %s after" % (
        span(results(d, GAMMA, 30000, "arq/first")), span(results(d, GAMMA, 30000, "arq")))


def prime_digits(number):
    return lambda d: "%d digits" % prime_row(d, number)["digits"]


def slow_fact(build, digits):
    def render(d):
        return "%s for the first at a precision, %s after" % (
            span(long_calls(d, build, SLOW_FACTORIAL, digits, "first", False)),
            span(long_calls(d, build, SLOW_FACTORIAL, digits, variants=False)))
    return render


def fast_fact(build, digits):
    return lambda d: "at most %s" % seconds(max(long_calls(d, build, FAST_FACTORIAL, digits, "first", False) +
                                                long_calls(d, build, FAST_FACTORIAL, digits, variants=False)))


def long_prime_cell(build, number):
    return lambda d: "%s on one core" % long_prime(d, build, number)


def long_calls_when(d):
    m = d["long_calls"]["meta"]
    return "measured %s" % m["date"]


# The long calls as the DLL answers them (Wine runs the DLL's own code), for
# the pages a Windows user reads.
DLL_LONG_CALLS = [
    Quote("long calls DLL Arq{exp,log,...} 30000", lambda d: span(long_calls(d, "DLL", ELEMENTARY, 30000))),
    Quote("long calls DLL Arq{exp,log,...} 30000 first",
          lambda d: span(long_calls(d, "DLL", ELEMENTARY, 30000, "first"))),
    Quote("long calls DLL Arqerf, Arqerfc 30000", lambda d: span(long_calls(d, "DLL", ERROR_FUNCTIONS, 30000))),
    Quote("long calls DLL slow factorial 10000", lambda d: "%s (the first: %s)" % (
        span(long_calls(d, "DLL", SLOW_FACTORIAL, 10000, variants=False)),
        span(long_calls(d, "DLL", SLOW_FACTORIAL, 10000, "first", False)))),
    Quote("long calls DLL slow factorial 30000", slow_fact("DLL", 30000)),
    Quote("long calls DLL fast factorial 30000", fast_fact("DLL", 30000)),
    Quote("long calls DLL prime 2^3217-1", long_prime_cell("DLL", "2^3217-1")),
    Quote("long calls DLL prime 2^44497-1", long_prime_cell("DLL", "2^44497-1")),
    Quote("long calls DLL prime 2^86243-1", long_prime_cell("DLL", "2^86243-1")),
    Quote("long calls DLL prime 2^44491-1", long_prime_cell("DLL", "2^44491-1")),
    Quote("long calls date", long_calls_when),
    Quote("prime 2^3217-1 digits", prime_digits("2^3217-1")),
    Quote("prime 2^44497-1 digits", prime_digits("2^44497-1")),
    Quote("prime 2^86243-1 digits", prime_digits("2^86243-1")),
    Quote("prime 2^44491-1 digits", prime_digits("2^44491-1")),
]

QUOTES = {
    "docs/realbasic.md": DLL_LONG_CALLS,
    "README.md": [
        Quote("long calls 64-bit slow factorial 30000", slow_fact("64-bit", 30000)),
        Quote("long calls date", long_calls_when),
    ],
    "docs/reference/special.md": [
        Quote("long calls DLL slow factorial 30000", slow_fact("DLL", 30000)),
        Quote("long calls DLL fast factorial 30000", fast_fact("DLL", 30000)),
        Quote("long calls DLL prime 2^44497-1", long_prime_cell("DLL", "2^44497-1")),
        Quote("prime 2^44497-1 digits", prime_digits("2^44497-1")),
    ],
    "docs/robustness.md": [
        Quote("results Arqfact@-7.5, @1234.5 30000 arq/first, arq", fact_30000),
    ],
    "README.txt": [
        Quote("long calls DLL slow factorial 30000", slow_fact("DLL", 30000)),
        Quote("long calls DLL fast factorial 30000", fast_fact("DLL", 30000)),
    ],
}

# Pages on which every time must be a quote.
CHECKED_PAGES = {"README.md", "docs/realbasic.md", "docs/reference/settings.md", "docs/reference/arith.md",
                 "docs/reference/exp_log_circular.md", "docs/reference/inverse_hyperbolic.md",
                 "docs/reference/special.md", "README.txt"}
# Times on those pages that are not measurements of a call.
NOT_MEASURED = {}
