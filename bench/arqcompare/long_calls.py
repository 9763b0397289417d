# SPDX-License-Identifier: LGPL-3.0-or-later
"""The long calls through each build: the calls the pages warn about (the
elementary functions, erf and erfc at 30000 digits, the factorial's kinds of
argument at 10000 and 30000), timed through this tree's bench/arq_timer of
each platform, the DLL under Wine (which runs the DLL's own code natively).
Each case is timed twice, each time in a fresh process: its first call at a
new precision (`--first-call`: one call at 10 digits, then the timed one)
and a later call (one untimed call, then one timed). One case at a time and
one process at a time, so each call runs alone on its core; the load
average is recorded at the start and the end. Then the prime test's call
on one core (PRIME_CALLS; its cores side by side are bench/compare
--prime's measurement).

  bench/compare-win32 --long-calls [--builds=DLL,64-bit] [--figures=DIR] [--no-prime] [--no-build]

writes PREFIX-long-calls.json (build-bench/compare-win32-long-calls.json)
and, with --figures, the rows into DIR/figures.json under "long_calls"
(the other figures left as they are), which the pages quote."""
import json
import os
import platform
import subprocess
import sys
import time

from .common import cpu_model
from .methods import FAMILY

# The prime test on one core (taskset -c 0), numTrials 10: its numbers as
# bench/compare --prime measures them, and the numTrials of the call timed
# (1 for the largest: two rounds, scaled to the 11 of numTrials 10, as
# bench/compare --prime-estimate-from does).
PRIME_CALLS = [("2^3217-1", 10), ("2^44497-1", 10), ("2^44491-1", 10), ("2^86243-1", 1)]
PRIME_TRIALS = 10
# The factorial's cases: full-precision non-integers (the table's three),
# and the short texts of each kind (bench/cases.cpp).
FACTORIAL = ["Arqfact", "Arqfact@1234.5", "Arqfact@-7.5", "Arqfact@0.3", "Arqfact@2.5", "Arqfact@12345"]
ELEMENTARY_FAMILIES = ("Exponential", "Circular", "Hyperbolic")


def cases(labels):
    """[(label, digits)] of the long calls, from the timer's case labels."""
    elementary = [l for l in labels if FAMILY.get(l.split("@")[0]) in ELEMENTARY_FAMILIES]
    erf = [l for l in labels if l.split("@")[0] in ("Arqerf", "Arqerfc")]
    return ([(l, 30000) for l in elementary + erf] + [(l, 10000) for l in FACTORIAL]
            + [(l, 30000) for l in FACTORIAL])


def timed(cmd, env, label, digits):
    """Seconds of the line of `label` at `digits` that the timer prints."""
    out = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    for line in out.stdout.replace("\r", "").splitlines():
        f = line.split("\t")
        if len(f) >= 3 and f[0] == label and f[1] == str(digits):
            try:
                return float(f[2])
            except ValueError:
                return None
    sys.stderr.write(out.stderr[-2000:])
    sys.exit("compare-win32 --long-calls: no figure for %s at %d from %s" % (label, digits, " ".join(cmd)))


def prime_call(cmd, env, number, trials):
    """(seconds of one call on one core scaled to PRIME_TRIALS, digits, CPUs seen)."""
    out = subprocess.run(["taskset", "-c", "0"] + cmd + ["--prime-call", "--number=" + number,
                                                         "--trials=%d" % trials, "--min-time=0", "--most=1"],
                         env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    # "cpus<TAB>N" (0 where the timer cannot tell, as on Windows: taskset
    # still holds the process to one), "digits<TAB>D", "seconds<TAB>answer".
    found = {}
    for line in out.stdout.replace("\r", "").splitlines():
        f = line.split("\t")
        if len(f) == 2:
            found.setdefault(f[0] if f[0] in ("cpus", "digits") else "seconds", f[0])
            if f[0] in ("cpus", "digits"):
                found[f[0]] = f[1]
    if "seconds" not in found or "digits" not in found:
        sys.stderr.write(out.stderr[-2000:])
        sys.exit("compare-win32 --long-calls: no prime call for %s" % number)
    return (float(found["seconds"]) * (1 + PRIME_TRIALS) / (1 + trials), int(found["digits"]),
            int(found.get("cpus", 0)) or 1)


def measure(builds, out, figures, prime=True):
    """builds: [(name, command prefix of its arq_timer with --plugin, env)]."""
    listing = subprocess.run(builds[0][1] + ["--list-cases", "--digits=16"], env=builds[0][2],
                             stdout=subprocess.PIPE, text=True, check=True).stdout.replace("\r", "")
    labels = [line.split("\t")[0] for line in listing.splitlines() if line]
    todo = cases(labels)
    meta = {"date": time.strftime("%Y-%m-%d"), "start": time.strftime("%Y-%m-%d %H:%M"),
            "machine": "%s, %d CPUs (%s)" % (cpu_model(), os.cpu_count(), platform.node()),
            "load_start": [round(v, 2) for v in os.getloadavg()]}
    rows = []
    for name, cmd, env in builds:
        version = subprocess.run(cmd + ["--version"], env=env, stdout=subprocess.PIPE, text=True).stdout.strip()
        meta.setdefault("builds", {})[name] = version
        for label, digits in todo:
            sel = ["--cases=" + label, "--digits=%d" % digits]
            first = timed(cmd + ["--first-call"] + sel, env, label, digits)
            later = timed(cmd + ["--min-time=0"] + sel, env, label, digits)
            rows.append({"build": name, "case": label, "digits": digits, "first": first, "seconds": later})
            print("  %-8s %-22s %6d  first %8.4g s  after %8.4g s" % (name, label, digits, first or -1, later or -1),
                  flush=True)
        for number, trials in PRIME_CALLS if prime else []:
            seconds, size, cpus = prime_call(cmd, env, number, trials)
            rows.append({"build": name, "case": "ArqisItPrime", "number": number, "digits": size, "cpus": cpus,
                         "trials": PRIME_TRIALS, "timed_trials": trials, "seconds": seconds})
            print("  %-8s ArqisItPrime %s (%d digits) on %d CPU: %.4g s%s" % (
                name, number, size, cpus, seconds, "" if trials == PRIME_TRIALS else
                " (from numTrials %d)" % trials), flush=True)
    meta["end"] = time.strftime("%Y-%m-%d %H:%M")
    meta["load_end"] = [round(v, 2) for v in os.getloadavg()]
    data = {"meta": meta, "rows": rows}
    with open(out, "w") as f:
        json.dump(data, f, indent=1)
    print("compare-win32 --long-calls: wrote %s" % out)
    if figures:
        path = os.path.join(figures, "figures.json")
        with open(path) as f:
            text = f.read()
        whole = json.loads(text)
        whole["long_calls"] = data
        write_figures(path, whole)
        print("compare-win32 --long-calls: the rows in %s" % path)
    return 0


def write_figures(path, whole):
    """figures.json in store.py's compact layout: a key a line, a result a
    line."""
    results = whole.pop("results", [])
    with open(path, "w") as f:
        f.write("{\n")
        for k, v in whole.items():
            f.write("%s: %s,\n" % (json.dumps(k), json.dumps(v, sort_keys=True)))
        f.write('"results": [\n%s\n]}\n' % ",\n".join(json.dumps(r, sort_keys=True) for r in results))

