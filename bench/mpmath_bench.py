#!/usr/bin/python3
# SPDX-License-Identifier: LGPL-3.0-or-later
"""The plug-in's benchmark cases computed with mpmath, text in and text out.

Reads cases as `arq_timer --list-cases` prints them (label, method, digits,
argument texts, tab-separated) on standard input; for each it sets mp.dps =
digits, converts the texts with mpf(), computes, and renders with
nstr(x, digits) (integer results with str(int(x))). Prints one JSON object
per case: {"label", "method", "digits", "seconds", "calls", "result"}.

    mpmath_bench.py [--min-time SECONDS] < cases.tsv
    mpmath_bench.py --version
"""
import json
import os
import sys
import time

import mpmath
from mpmath import mp, mpf, nstr

sys.set_int_max_str_digits(0) if hasattr(sys, "set_int_max_str_digits") else None


sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from arqcompare.peers import MPMATH  # noqa: E402  bench/peers.def's mpmath column

# How each kind of answer is written: significant digits, every digit, a
# truth value; a Text answer is the expression's own (of the texts).
WRITE = {
    "Decimal": lambda d, v: nstr(v, d),
    "Integer": lambda d, v: str(int(v)),
    "Boolean": lambda d, v: "True" if v else "False",
    "Text": lambda d, v: v,
}


def function(answer, expression):
    """The call of a row: the texts read with mpf() (left as texts for a Text
    answer), the expression, the answer written; None for no such work."""
    if expression is None or answer not in WRITE:
        return None
    fn = eval("lambda x=None, y=None: " + expression, {"mpmath": mpmath, "mp": mp, "max": max, "min": min,
                                                       "abs": abs})
    write = WRITE[answer]
    if answer == "Text":
        return lambda d, *texts: write(d, fn(*texts))
    return lambda d, *texts: write(d, fn(*[mpf(t) for t in texts]))


METHODS = {m: function(answer, expression) for m, (answer, expression) in MPMATH.items()}


def measure(fn, args, min_time):
    """Seconds per call. One untimed call first (mpmath caches constants and
    Bernoulli numbers per precision, and the call gives the result text);
    then one call, which counts alone when it takes min_time by itself, or
    batches of calls until one takes min_time."""
    result = fn(*args)
    start = time.perf_counter()
    fn(*args)
    elapsed = time.perf_counter() - start
    if elapsed >= min_time:
        return elapsed, 1, result
    calls = max(2, int(min_time / max(elapsed, 1e-9) / 4))
    while True:
        start = time.perf_counter()
        for _ in range(calls):
            fn(*args)
        elapsed = time.perf_counter() - start
        if elapsed >= min_time or calls >= 10**7:
            return elapsed / calls, calls, result
        calls = max(calls * 2, int(calls * min_time * 1.2 / max(elapsed, 1e-9)))


def main():
    if "--version" in sys.argv:
        import gmpy2
        print("mpmath %s, backend %s (gmpy2 %s)" % (mpmath.__version__, mpmath.libmp.BACKEND, gmpy2.version()))
        return
    min_time = 0.5
    if "--min-time" in sys.argv:
        min_time = float(sys.argv[sys.argv.index("--min-time") + 1])
    for line in sys.stdin:
        fields = line.rstrip("\n").split("\t")
        label, method, digits, texts = fields[0], fields[1], int(fields[2]), fields[3:]
        if METHODS[method] is None:
            print(json.dumps({"label": label, "method": method, "digits": digits, "error": "no such case"}),
                  flush=True)
            continue
        mp.dps = digits
        try:
            seconds, calls, result = measure(METHODS[method], [digits] + texts, min_time)
        except Exception as e:  # reported per case; the other cases still run
            print(json.dumps({"label": label, "method": method, "digits": digits, "error": repr(e)}), flush=True)
            continue
        print(json.dumps({"label": label, "method": method, "digits": digits, "seconds": seconds,
                          "calls": calls, "result": result}), flush=True)


if __name__ == "__main__":
    main()
