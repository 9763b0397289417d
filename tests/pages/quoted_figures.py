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
GAMMA = ["Arqfact@-7.5", "Arqfact@1234.5"]  # a non-integer, and an integer above 1000 by gamma: Arqfact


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


def prime(data, number, cores):
    row = next(p for p in data["prime"] if p["number"] == number)
    return row["cores"][cores]["seconds"]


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


def fact_10000(d):
    return "%s (the first: %s)" % (span(results(d, GAMMA, 10000, "arq")), span(results(d, GAMMA, 10000, "arq/first")))


def prime_cell(number):
    def render(d):
        row = prime_row(d, number)
        return "%s on one core, %s on %d" % (seconds(prime(d, number, "1")), seconds(prime(d, number, "all")),
                                             row["cores"]["all"]["cpus"])
    return render


def prime_digits(number):
    return lambda d: "%d digits" % prime_row(d, number)["digits"]


LONG_CALLS = [
    Quote("results Arq{exp,log,...} 30000 arq", lambda d: span(results(d, ELEMENTARY, 30000, "arq"))),
    Quote("results Arq{exp,log,...} 30000 arq/first", lambda d: span(results(d, ELEMENTARY, 30000, "arq/first"))),
    Quote("results Arqerf, Arqerfc 30000 arq", lambda d: span(results(d, ERROR_FUNCTIONS, 30000, "arq"))),
    Quote("results Arqfact@-7.5, @1234.5 10000 arq, arq/first", fact_10000),
    Quote("results Arqfact@-7.5, @1234.5 30000 arq/first, arq", fact_30000),
    Quote("prime 2^3217-1 digits", prime_digits("2^3217-1")),
    Quote("prime 2^3217-1 cores 1, all", prime_cell("2^3217-1")),
    Quote("prime 2^44497-1 digits", prime_digits("2^44497-1")),
    Quote("prime 2^44497-1 cores 1, all", prime_cell("2^44497-1")),
    Quote("prime 2^86243-1 digits", prime_digits("2^86243-1")),
    Quote("prime 2^86243-1 cores 1, all", prime_cell("2^86243-1")),
    Quote("prime 2^44491-1 digits", prime_digits("2^44491-1")),
    Quote("prime 2^44491-1 cores 1 to all", lambda d: "%s on 1 to %d cores" % (
        span([c["seconds"] for c in prime_row(d, "2^44491-1")["cores"].values()]),
        prime_row(d, "2^44491-1")["cores"]["all"]["cpus"])),
]

QUOTES = {
    "docs/realbasic.md": LONG_CALLS,
    "README.md": [
        Quote("results Arqfact@-7.5, @1234.5 30000 arq/first, arq", fact_30000),
    ],
    "docs/reference/special.md": [
        Quote("results Arqfact@-7.5, @1234.5 30000 arq/first, arq", fact_30000),
        Quote("prime 2^44497-1 cores 1, all", prime_cell("2^44497-1")),
        Quote("prime 2^44497-1 digits", prime_digits("2^44497-1")),
    ],
    "docs/robustness.md": [
        Quote("results Arqfact@-7.5, @1234.5 30000 arq/first, arq", fact_30000),
    ],
    "README.txt": [
        Quote("results Arqfact@-7.5, @1234.5 30000 arq/first, arq", fact_30000),
    ],
}

# Pages on which every time must be a quote.
CHECKED_PAGES = {"README.md", "docs/realbasic.md", "docs/reference/settings.md", "docs/reference/arith.md",
                 "docs/reference/exp_log_circular.md", "docs/reference/inverse_hyperbolic.md",
                 "docs/reference/special.md", "README.txt"}
# Times on those pages that are not measurements of a call.
NOT_MEASURED = {}
