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


def decimal(fn):
    return lambda d, *texts: nstr(fn(*[mpf(t) for t in texts]), d)


def integer(fn):
    return lambda d, *texts: str(int(fn(*[mpf(t) for t in texts])))


def boolean(fn):
    return lambda d, *texts: "True" if fn(*[mpf(t) for t in texts]) else "False"


def isprime(d, text, trials):
    # mpmath's own test: trial division, then Miller-Rabin with its fixed
    # witnesses (the number of trials is not a parameter).
    return "1" if mpmath.libmp.isprime(mpmath.libmp.MPZ(text)) else "0"


METHODS = {
    "Arqadd": decimal(lambda x, y: x + y),
    "Arqsub": decimal(lambda x, y: x - y),
    "Arqmul": decimal(lambda x, y: x * y),
    "Arqdiv": decimal(lambda x, y: x / y),
    "Arqsqrt": decimal(mpmath.sqrt),
    "Arqsqr": decimal(lambda x: x * x),
    "Arqrec": decimal(lambda x: 1 / x),
    "Arqexp": decimal(mpmath.exp),
    "Arqlog": decimal(mpmath.log),
    "Arqsin": decimal(mpmath.sin),
    "Arqcos": decimal(mpmath.cos),
    "Arqtan": decimal(mpmath.tan),
    "Arqasin": decimal(mpmath.asin),
    "Arqacos": decimal(mpmath.acos),
    "Arqatan": decimal(mpmath.atan),
    "Arqatan2": decimal(mpmath.atan2),
    "ArqsetRadianMode": None,  # the settings and the generator: no case
    "ArqsetDegreeMode": None,
    "ArqsetPrecision": None,
    "ArqgetPrecision": None,
    "ArqisItRadianMode": None,
    "Arqsinh": decimal(mpmath.sinh),
    "Arqcosh": decimal(mpmath.cosh),
    "Arqtanh": decimal(mpmath.tanh),
    "Arqasinh": decimal(mpmath.asinh),
    "Arqacosh": decimal(mpmath.acosh),
    "Arqatanh": decimal(mpmath.atanh),
    "Arqlog10": decimal(mpmath.log10),
    "Arqexp10": decimal(lambda x: mpmath.power(10, x)),
    "Arqpow": decimal(mpmath.power),
    "Arqfact": decimal(mpmath.factorial),
    "Arqerf": decimal(mpmath.erf),
    "Arqerfc": decimal(mpmath.erfc),
    "Arqpi": lambda d: nstr(+mp.pi, d),
    "Arqparse": decimal(lambda x: x),
    "Arqfloor": integer(mpmath.floor),
    "Arqceil": integer(mpmath.ceil),
    "Arqround": integer(mpmath.nint),
    "Arqnz": boolean(lambda x: x != 0),
    "Arqeq": boolean(lambda x, y: x == y),
    "Arqgt": boolean(lambda x, y: x > y),
    "Arqlt": boolean(lambda x, y: x < y),
    "ArqgtEq": boolean(lambda x, y: x >= y),
    "ArqltEq": boolean(lambda x, y: x <= y),
    "Arqmax": decimal(max),
    "Arqmin": decimal(min),
    "Arqmod": integer(lambda a, n: mpmath.floor(a) % mpmath.floor(n)),
    "Arqabs": decimal(abs),
    "Arqreseed": None,
    "Arqrnd": None,
    "ArqisItPrime": isprime,
}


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


def check_methods():
    """Every method of the list has a row (a function or None), or the run
    stops naming the ones that have none."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from arqcompare.methods import check
    check(METHODS, "bench/mpmath_bench.py METHODS")


def main():
    check_methods()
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
