#!/usr/bin/python3
# SPDX-License-Identifier: LGPL-3.0-or-later
"""Runs the plug-in, MPFR (at the user's digits and at the plug-in's bits),
Arb (at the plug-in's bits), mpmath and bc on the same cases and prints one
table a case a row: time per call and the ratio plug-in/peer at each
precision, the first call at a new precision, the cost growth k (time ~
digits^k between 1000 and 10000 digits) and the speed targets met or missed;
in the full run (or with --prime alone) then the prime test on 1, 2, 4 and
all cores, in modular powers. Writes the table as CSV, the raw figures as
JSON and, with matplotlib, the pictures as SVG (time.svg, ratio.svg,
prime.svg); --report draws them again from earlier figures.

Called by bench/compare, which builds the programs first; see
docs/benchmarks.md.
"""
import argparse
import csv
import json
import math
import os
import platform
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from decimal import Decimal, InvalidOperation, getcontext

if hasattr(sys, "set_int_max_str_digits"):
    sys.set_int_max_str_digits(0)  # the prime test's numbers as Python integers

RUNNERS = ["arq", "mpfr", "mpfr5", "arb", "mpmath", "bc"]
PEERS = ["mpfr", "mpfr5", "arb", "mpmath", "bc"]
# The libraries at the plug-in's own bits (5 a digit): the same work.
LIBS = ["mpfr5", "arb"]
# First calls at a new precision are timed for these, each in a fresh process.
FIRST = ["arq", "arb", "mpfr5"]
LABEL = {"arq": "plug-in", "mpfr": "MPFR(d)", "mpfr5": "MPFR(5d)", "arb": "Arb(5d)", "mpmath": "mpmath",
         "bc": "bc -l"}
LONG_LABEL = {"mpfr": "MPFR at the user's digits, ceil(d log2 10) + 8 bits",
              "mpfr5": "MPFR at the plug-in's bits, 5 a digit",
              "arb": "Arb at the plug-in's bits, 5 a digit"}

# Methods whose text path is measured against MPFR at the user's digits.
TEXT_METHODS = ["Arqadd", "Arqsub", "Arqmul", "Arqdiv", "Arqsqrt", "Arqsqr", "Arqrec", "Arqabs", "Arqmax",
                "Arqmin", "Arqparse", "Arqfloor", "Arqceil", "Arqround", "Arqmod"]
TOP = 30000  # digits where the absolute time limits apply

# bc -l has these of the cases; {0} and {1} are the argument texts.
BC = {
    "Arqadd": "{0}+{1}", "Arqsub": "{0}-{1}", "Arqmul": "{0}*{1}", "Arqdiv": "{0}/{1}",
    "Arqsqrt": "sqrt({0})", "Arqsqr": "{0}^2", "Arqrec": "1/{0}",
    "Arqexp": "e({0})", "Arqlog": "l({0})", "Arqsin": "s({0})", "Arqcos": "c({0})",
    "Arqatan": "a({0})",
}

# The methods of the picture of time against digits, one panel each, and
# the runners drawn in it (bc -l left out: its curves span the panels' scale
# without saying more than the table).
PLOTTED = ["Arqadd", "Arqdiv", "Arqsqrt", "Arqexp", "Arqlog", "Arqsin", "Arqatan", "Arqfact", "Arqerf"]
PLOTTED_RUNNERS = ["arq", "arb", "mpfr5", "mpfr", "mpmath"]
# The prime test, whose argument has digits of its own (a Mersenne prime of
# at most the precision's digits).
PRIME = "ArqisItPrime"
# The prime test's measurement: the numbers besides the primes, composites of
# about 13400 digits: a product of two large primes (the base-2 round finds
# it) and a Mersenne number 2^p - 1, p prime, with no factor below 3e6: a
# strong pseudoprime to base 2, so the random rounds find it.
PRIME_COMPOSITES = ["2^21701-1*2^23209-1", "2^44491-1"]

FIT_LOW, FIT_HIGH = 1000, 10000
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


class Bench:
    def __init__(self, args):
        self.args = args
        self.bin = os.path.join(args.build_dir, "bench")
        self.tmp = tempfile.mkdtemp(prefix="arq-bench-")
        # (runner, label, digits) -> {"seconds", "calls", "result", "first"} or {"note"};
        # first calls under the runner "<runner>/first".
        self.results = {}
        self.available = {}
        self.cases = {}     # (label, digits) -> [arg texts]
        self.method = {}    # label -> method
        self.labels = []
        self.versions = {}
        self.overhead = None
        self.loads = [os.getloadavg()]
        self.prime = []     # the prime test's measurement, a row a number
        self.sizes = {}     # (label, digits) -> digits of the prime test's number
        self.loaded_sizes = {}
        self.meta = {"machine": "%s, %d cores, %s" % (cpu_model(), os.cpu_count(), platform.platform()),
                     "start": time.strftime("%Y-%m-%d %H:%M")}

    # ---------------------------------------------------------------- setup
    def setup(self):
        arq = os.path.join(self.bin, "arq_bench")
        sel = ["--digits=" + ",".join(map(str, self.args.digits))]
        if self.args.methods:
            sel.append("--methods=" + ",".join(self.args.methods))
        out = subprocess.run([arq, "--list-cases"] + sel, check=True, capture_output=True, text=True).stdout
        for line in out.splitlines():
            f = line.split("\t")
            if f[0] not in self.labels:
                self.labels.append(f[0])
            self.method[f[0]] = f[1]
            self.cases[(f[0], int(f[2]))] = f[3:]
            if f[1] == PRIME:
                self.sizes[(f[0], int(f[2]))] = len(f[3])
        self.versions["arq"] = "ArqPlugin through rbhost, " + self.version([arq, "--version"])
        self.available["arq"] = True
        for r, binary, extra in (("mpfr", "mpfr_bench", []), ("mpfr5", "mpfr_bench", ["--plugin-bits"]),
                                 ("arb", "arb_bench", [])):
            path = os.path.join(self.bin, binary)
            self.available[r] = os.path.exists(path)
            if self.available[r]:
                self.versions[r] = self.version([path, "--version"] + extra)
        mm = [sys.executable, os.path.join(self.args.source_dir, "bench", "mpmath_bench.py")]
        v = self.version(mm + ["--version"])
        self.available["mpmath"] = v is not None
        if v:
            self.versions["mpmath"] = v
        self.available["bc"] = shutil.which("bc") is not None
        if self.available["bc"]:
            self.versions["bc"] = self.version(["bc", "--version"]).splitlines()[0]
        for r in RUNNERS:
            if not self.available[r]:
                self.versions[r] = "not available"

    @staticmethod
    def version(cmd):
        try:
            return subprocess.run(cmd, check=True, capture_output=True, text=True).stdout.strip()
        except (OSError, subprocess.CalledProcessError):
            return None

    # ------------------------------------------------------------- planning
    def supports(self, runner, label):
        base = runner.split("/")[0]
        if not self.available[base]:
            return False
        m = self.method[label]
        if base == "bc":
            return m in BC and not any("e" in a for a in self.cases.get((label, self.args.digits[0]), []))
        if base == "arb":
            return m != "ArqisItPrime"  # no such test in Arb
        return True

    def measured(self, runner, label):
        """[(digits, seconds)] measured so far, ascending."""
        return sorted((d, v["seconds"]) for (r, m, d), v in self.results.items()
                      if r == runner and m == label and "seconds" in v)

    def size(self, label, digits):
        """The length of the longest argument text: the digits, except for
        the prime test, whose argument grows in steps of its own."""
        lengths = [len(a) for a in self.cases.get((label, digits), [])]
        return max(lengths) if lengths else digits

    def predict(self, runner, label, digits):
        pts = [p for p in self.measured(runner, label) if p[0] < digits]
        if not pts:
            return 0.0
        d1, t1 = pts[-1]
        s1 = self.size(label, d1)
        k = 2.0
        if len(pts) >= 2:
            d0, t0 = pts[-2]
            s0 = self.size(label, d0)
            if t0 > 0 and t1 > 0 and s1 > s0:
                k = max(k, math.log(t1 / t0) / math.log(s1 / s0))
        return t1 * (self.size(label, digits) / s1) ** k

    def predict_call(self, runner, label, digits):
        """Predicted time of the process's first call and of one more call;
        the first calls come from the fresh-process runs where there are
        such, else from the untimed first call of each measuring process."""
        base = runner.split("/")[0]
        first = self.predict(base + "/first", label, digits)
        if base not in FIRST:
            pts = sorted((d, v["warm-up"]) for (r, m, d), v in self.results.items()
                         if r == base and m == label and v.get("warm-up") and d < digits)
            if pts:
                d1, t1 = pts[-1]
                first = t1 * (self.size(label, digits) / self.size(label, d1)) ** 2
        return max(first, self.predict(base, label, digits))

    def decide(self, runner, label, digits):
        """None to run, else the note shown instead of a time."""
        lower = [d for d in self.args.digits if d < digits]
        if lower:
            prev = self.results.get((runner, label, lower[-1]))
            if prev is not None and "seconds" not in prev:
                return "skipped: not measured at %d digits" % lower[-1]
        base = runner.split("/")[0]
        if base != runner:
            pass
        elif base in FIRST:
            first = self.results.get((base + "/first", label, digits))
            if first is not None and "seconds" not in first:
                return "skipped: first call " + first["note"]
        if base == "arq":
            return None  # the plug-in is measured at every precision
        cap = self.args.bc_budget if base == "bc" else self.args.budget
        predicted = self.predict_call(runner, label, digits)
        if predicted > cap:
            return "skipped: predicted %s > %s budget" % (fmt_time(predicted), fmt_time(cap))
        return None

    def timeout_for(self, labels, digits, runner):
        """Time-out of one measuring process. The plug-in's is fixed
        (--timeout). A peer's follows its budget: a first call that outlasts
        the budget is over it, and a measuring process makes one untimed call
        and then calls for the minimum time."""
        if runner.startswith("arq"):
            return self.args.timeout
        budget = self.args.bc_budget if runner == "bc" else self.args.budget
        if runner.endswith("/first"):
            return budget + 10
        worst = sum(self.predict_call(runner, m, digits) for m in labels)
        return max(2 * budget, 3 * worst) + 20 * self.args.min_time

    # -------------------------------------------------------------- running
    def run_all(self):
        for digits in self.args.digits:
            print("-- %d digits" % digits, file=sys.stderr, flush=True)
            for runner in [r + "/first" for r in FIRST] + RUNNERS:
                if self.args.runners and runner.split("/")[0] not in self.args.runners:
                    continue
                todo = []
                for m in self.labels:
                    if (m, digits) not in self.cases or not self.supports(runner, m):
                        continue
                    note = self.decide(runner, m, digits)
                    if note:
                        self.results[(runner, m, digits)] = {"note": note}
                    else:
                        todo.append(m)
                if not todo:
                    continue
                if runner.endswith("/first"):
                    for m in todo:
                        self.run_first(runner, m, digits)
                    continue
                # Cheap precisions in one process; from 1000 digits on one
                # process per case, so a time-out costs one case only.
                groups = [todo] if digits < 1000 else [[m] for m in todo]
                for group in groups:
                    self.run_runner(runner, group, digits)
                    if len(group) > 1:  # a process that failed: its cases one by one
                        for m in group:
                            if self.results[(runner, m, digits)].get("note", "").startswith("failed"):
                                self.run_runner(runner, [m], digits)
            self.save_partial(digits)
        self.loads.append(os.getloadavg())
        self.meta["end"] = time.strftime("%Y-%m-%d %H:%M")

    def load(self, path):
        """The figures of an earlier run (compare.json, partial.json,
        prime.json or figures.json)."""
        with open(path) as f:
            data = json.load(f)
        for row in data.get("results", []):
            key = (row.pop("runner"), row.pop("case"), row.pop("digits"))
            row.pop("result", None)  # clipped: not for the check of the digits
            self.results[key] = row
        if data.get("results"):
            self.loads = [tuple(l) for l in data.get("loads", [])] or self.loads
            self.meta.update(data.get("meta", {}))
        self.versions.update(data.get("versions", {}))
        if data.get("results"):  # the prime test's numbers of that run
            self.loaded_sizes.update({(s["case"], s["digits"]): s["size"] for s in data.get("sizes", [])})
        if data.get("prime"):
            self.prime = data["prime"]
            m = data.get("meta", {})
            self.meta.update({k: v for k, v in m.items() if k.startswith("prime_")})
            self.meta.setdefault("prime_machine", m.get("machine"))

    def digits_measured(self):
        return sorted({d for (r, m, d) in self.results})

    def save_partial(self, digits, name="partial.json"):
        """Every figure so far, after each precision, so an interrupted run
        keeps what it measured."""
        path = os.path.join(self.args.out, name)
        self.write_json(path)
        print("   (%s; figures so far in %s)" % (time.strftime("%H:%M:%S"), path), file=sys.stderr, flush=True)

    def run_runner(self, runner, labels, digits):
        if runner == "arq":
            extra = ["--host-overhead"] if digits == self.args.digits[0] and "Arqadd" in labels else []
            self.run_gbench("arq", "arq_bench", labels, digits, extra)
        elif runner == "mpfr":
            self.run_gbench("mpfr", "mpfr_bench", labels, digits)
        elif runner == "mpfr5":
            self.run_gbench("mpfr5", "mpfr_bench", labels, digits, ["--plugin-bits"])
        elif runner == "arb":
            self.run_gbench("arb", "arb_bench", labels, digits)
        else:
            getattr(self, "run_" + runner)(labels, digits)

    BINARY = {"arq": ("arq_bench", []), "arb": ("arb_bench", []), "mpfr5": ("mpfr_bench", ["--plugin-bits"])}

    def run_first(self, runner, label, digits):
        """One process: the first call of the case at this precision."""
        base = runner.split("/")[0]
        binary, extra = self.BINARY[base]
        cmd = [os.path.join(self.bin, binary), "--first-call", "--methods=" + label,
               "--digits=%d" % digits] + extra
        timeout = self.timeout_for([label], digits, runner)
        out, timed_out, status = run_limited(cmd, timeout)
        rec = None
        for line in out.splitlines():
            f = line.split("\t")
            if len(f) == 3 and f[0] == label:
                rec = f[2]
        if timed_out:
            self.results[(runner, label, digits)] = {"note": "timed out after %s" % fmt_time(timeout)}
        elif rec is None or status != 0:
            self.results[(runner, label, digits)] = {"note": "failed (exit status %s)" % status}
        elif rec == "error":
            self.results[(runner, label, digits)] = {"note": "answered an error text"}
        else:
            self.results[(runner, label, digits)] = {"seconds": float(rec), "calls": 1}

    def run_gbench(self, runner, binary, labels, digits, extra=()):
        out_json = os.path.join(self.tmp, "%s.json" % runner)
        res = os.path.join(self.tmp, "%s.txt" % runner)
        for f in (out_json, res):
            if os.path.exists(f):
                os.remove(f)
        cmd = [os.path.join(self.bin, binary), "--methods=" + ",".join(labels), "--digits=%d" % digits,
               "--results-out=" + res, "--benchmark_out=" + out_json, "--benchmark_out_format=json",
               "--benchmark_min_time=%g" % self.args.min_time] + list(extra)
        timeout = self.timeout_for(labels, digits, runner)
        _, timed_out, status = run_limited(cmd, timeout)
        texts, warm = {}, {}
        if os.path.exists(res):
            with open(res) as f:
                for line in f:
                    m, d, w, t = line.rstrip("\n").split("\t", 3)
                    texts[m], warm[m] = t, float(w)
        seen = set()
        data = {}
        if os.path.exists(out_json) and status == 0:
            with open(out_json) as f:
                try:
                    data = json.load(f)
                except ValueError:
                    pass
        for b in data.get("benchmarks", []):
            name = b["name"]
            if name == "host_call_overhead":
                self.overhead = b["real_time"] * unit_scale(b["time_unit"])
                continue
            m = name.rsplit("/", 1)[0]
            seen.add(m)
            if b.get("error_occurred"):
                self.results[(runner, m, digits)] = {"note": "error: " + b.get("error_message", "")}
            else:
                self.results[(runner, m, digits)] = {
                    "seconds": b["real_time"] * unit_scale(b["time_unit"]),
                    "calls": b["iterations"], "result": texts.get(m, ""), "warm-up": warm.get(m)}
        for m in labels:
            if m not in seen:
                note = ("timed out after %s" % fmt_time(timeout)) if timed_out else \
                    "failed (exit status %s)" % status if status != 0 else "not registered"
                self.results[(runner, m, digits)] = {"note": note}

    def run_mpmath(self, labels, digits):
        lines = "".join("\t".join([m, self.method[m], str(digits)] + self.cases[(m, digits)]) + "\n"
                        for m in labels)
        cmd = [sys.executable, os.path.join(self.args.source_dir, "bench", "mpmath_bench.py"),
               "--min-time", "%g" % self.args.min_time]
        timeout = self.timeout_for(labels, digits, "mpmath")
        out, timed_out, _ = run_limited(cmd, timeout, stdin_text=lines)
        seen = set()
        for line in out.splitlines():
            try:
                rec = json.loads(line)
            except ValueError:
                continue
            seen.add(rec["label"])
            if "error" in rec:
                self.results[("mpmath", rec["label"], digits)] = {"note": "error: " + rec["error"]}
                continue
            self.results[("mpmath", rec["label"], digits)] = {
                "seconds": rec["seconds"], "calls": rec["calls"], "result": rec["result"]}
        for m in labels:
            if m not in seen:
                note = ("timed out after %s" % fmt_time(timeout)) if timed_out else "failed"
                self.results[("mpmath", m, digits)] = {"note": note}

    def bc_time(self, digits, line, calls, timeout):
        script = "scale=%d\n%s" % (digits, (line + "\n") * calls)
        env = dict(os.environ, BC_LINE_LENGTH="0")
        start = time.perf_counter()
        out, timed_out, _ = run_limited(["bc", "-lq"], timeout, stdin_text=script, env=env)
        elapsed = time.perf_counter() - start
        return elapsed, (out.splitlines()[-1] if out.strip() else ""), timed_out

    def run_bc(self, labels, digits):
        # bc is timed as a process reading a script of n calls, each printing
        # its result; the start-up (a script of no calls) is subtracted. n
        # grows tenfold until the calls take the minimum time, within a
        # script of about 20 MB.
        base = min(self.bc_time(digits, "", 0, 60)[0] for _ in range(5))
        least = max(self.args.min_time, 0.2)
        for m in labels:
            line = BC[self.method[m]].format(*self.cases[(m, digits)])
            timeout = self.timeout_for([m], digits, "bc")
            most = max(1, min(1_000_000, 20_000_000 // (len(line) + 1)))
            calls = 1
            while True:
                elapsed, text, timed_out = self.bc_time(digits, line, calls, timeout + 20 * least)
                if timed_out:
                    self.results[("bc", m, digits)] = {"note": "timed out after %s" % fmt_time(timeout)}
                    break
                work = elapsed - base
                if work >= least or calls >= most:
                    self.results[("bc", m, digits)] = {"seconds": max(work, 0.0) / calls, "calls": calls,
                                                       "result": text}
                    break
                calls = min(most, calls * 10)

    # -------------------------------------------------------------- targets
    def seconds(self, runner, label, digits):
        return self.results.get((runner, label, digits), {}).get("seconds")

    def ratio(self, label, digits, peer, runner="arq"):
        a, p = self.seconds(runner, label, digits), self.seconds(peer, label, digits)
        return a / p if a and p else None

    def growth(self, runner, label):
        lo, hi = self.seconds(runner, label, FIT_LOW), self.seconds(runner, label, FIT_HIGH)
        if lo and hi and lo > 0 and hi > 0:
            return math.log(hi / lo) / math.log(self.real_digits(label, FIT_HIGH) / self.real_digits(label, FIT_LOW))
        return None

    def real_digits(self, label, digits):
        """The digits the case's argument has: the precision's, but for the
        prime test those of its Mersenne prime."""
        return self.sizes.get((label, digits), digits)

    def row_label(self, label, digits):
        if (label, digits) in self.sizes:
            return "%s (%d digits)" % (label, self.sizes[(label, digits)])
        return label

    def best_lib(self, label, digits):
        """(seconds, runner) of the faster library at the plug-in's bits."""
        found = [(self.seconds(r, label, digits), r) for r in LIBS if self.seconds(r, label, digits)]
        return min(found) if found else (None, None)

    def misses(self, label, digits):
        """Targets missed by a case at a precision: [(target, text)]; None
        when the plug-in was not measured."""
        a = self.seconds("arq", label, digits)
        if a is None:
            return None
        out = []
        lib, lib_r = self.best_lib(label, digits)
        if lib and a > 1.25 * lib:
            out.append(("lib", "%.2f× %s" % (a / lib, LABEL[lib_r])))
        mm = self.seconds("mpmath", label, digits)
        if mm and a > mm:
            out.append(("mpmath", "%.2f× mpmath" % (a / mm)))
        mu = self.seconds("mpfr", label, digits)
        if mu:
            if a > 2 * mu:
                out.append(("mpfr", "%.2f× MPFR(d), over 2×" % (a / mu)))
            elif lib and lib <= mu and a > mu:
                out.append(("mpfr", "%.2f× MPFR(d)" % (a / mu)))
        if digits == TOP:
            first = self.seconds("arq/first", label, digits)
            if self.method[label] == "Arqfact":
                if a >= 4:
                    out.append(("time", "%s a call ≥ 4 s" % fmt_time(a)))
                if first is not None and first >= 10:
                    out.append(("time", "first call %s ≥ 10 s" % fmt_time(first)))
            else:
                if a >= 1:
                    out.append(("time", "%s a call ≥ 1 s" % fmt_time(a)))
                if first is not None and first >= 1:
                    out.append(("time", "first call %s ≥ 1 s" % fmt_time(first)))
        if label in TEXT_METHODS:
            bound = 2.0 if digits <= 100 else 1.5
            if mu and a > bound * mu:
                out.append(("text", "%.2f× MPFR(d) > %g×" % (a / mu, bound)))
        return out

    def growth_misses(self, label):
        """[(target, text)] of the growth targets missed; None when not fitted."""
        k = self.growth("arq", label)
        if k is None:
            return None
        out = []
        _, lib_r = self.best_lib(label, FIT_HIGH)
        if lib_r and self.growth(lib_r, label) is not None and k > self.growth(lib_r, label) + 0.2:
            out.append(("growth", "k %.2f > %s's %.2f + 0.2" % (k, LABEL[lib_r], self.growth(lib_r, label))))
        if label in TEXT_METHODS and self.growth("mpfr", label) is not None and \
                k > self.growth("mpfr", label) + 0.1:
            out.append(("text growth", "k %.2f > MPFR(d)'s %.2f + 0.1" % (k, self.growth("mpfr", label))))
        return out

    # ------------------------------------------------------------ reporting
    def cell(self, runner, label, digits):
        if not self.supports(runner, label):
            return "n/a"
        return fmt_time(self.seconds(runner, label, digits))

    def table_text(self):
        out = []
        when = self.meta["start"] + ("-" + self.meta["end"][-5:] if self.meta.get("end") else "")
        out.append("Benchmarks: time per call, text in and text out (%s)" % when)
        out.append("machine: %s" % self.meta["machine"])
        out.append("load average (1, 5, 15 min) at the start %s, at the end %s"
                   % tuple(" ".join("%.1f" % v for v in l) for l in (self.loads[0], self.loads[-1])))
        if getattr(self, "reused", None):
            out.append("measured now: %s; the other figures taken from %s"
                       % (", ".join(LABEL[r] for r in self.args.runners), self.reused))
        for r in RUNNERS:
            out.append("  %-9s %s" % (LABEL[r] + ":", self.versions.get(r)))
        for r, text in LONG_LABEL.items():
            out.append("  %s = %s" % (LABEL[r], text))
        if self.overhead:
            out.append("  stand-in host cost per call (ArqgetPrecision): %s" % fmt_time(self.overhead))
        out.append("  ratio = plug-in time / peer time (above 1: the plug-in is slower); 1st = the plug-in's "
                   "first call at a new precision (fresh process); — = not measured (see notes); "
                   "n/a = peer has no such function")
        out.append("  misses: lib = over 1.25× the faster of MPFR(5d) and Arb(5d); mpmath = slower than mpmath; "
                   "mpfr = slower than MPFR(d) where that library is not, or over 2×; time = over 1 s "
                   "(factorial 4 s, first call 10 s) at %d digits; text = over 1.5× MPFR(d) (2× at 16 and "
                   "100 digits) for the arithmetic, parsing and rounding methods" % TOP)
        for digits in self.args.digits:
            out.append("")
            out.append("== %d digits ==" % digits)
            head = ["case", LABEL["arq"], "1st"]
            for p in PEERS:
                head += [LABEL[p], "ratio"]
            head.append("misses")
            rows = [head]
            for m in self.labels:
                if (m, digits) not in self.cases:
                    continue
                first = self.seconds("arq/first", m, digits)
                row = [self.row_label(m, digits), self.cell("arq", m, digits), fmt_time(first) if first else "—"]
                for p in PEERS:
                    row += [self.cell(p, m, digits), fmt_ratio(self.ratio(m, digits, p))]
                miss = self.misses(m, digits)
                row.append("—" if miss is None else ",".join(sorted({t for t, _ in miss})) or "ok")
                rows.append(row)
            out += align(rows, last_left=True)
        out.append("")
        out.append("== first call at a new precision (fresh process, after one call at 10 digits) ==")
        rows = [["case"] + sum([["%d arq" % d, "%d lib" % d] for d in self.args.digits], [])]
        for m in self.labels:
            row = [m]
            for d in self.args.digits:
                row.append(fmt_time(self.seconds("arq/first", m, d)))
                libs = [self.seconds(r + "/first", m, d) for r in ("arb", "mpfr5")]
                libs = [v for v in libs if v is not None]
                row.append(fmt_time(min(libs)) if libs else "—")
            rows.append(row)
        out.append("  (lib = the faster first call of Arb(5d) and MPFR(5d))")
        if any(m == PRIME for m, _ in self.sizes):
            out.append("  (%s's numbers: %s)" % (PRIME, self.prime_numbers_text()))
        out += align(rows)
        if FIT_LOW in self.args.digits and FIT_HIGH in self.args.digits:
            out.append("")
            out.append("== cost growth: k in time ~ digits^k, fitted between %d and %d digits ==" % (FIT_LOW, FIT_HIGH))
            if (PRIME, FIT_LOW) in self.sizes and (PRIME, FIT_HIGH) in self.sizes:
                out.append("  (%s: between the %d and %d digits of its numbers)"
                           % (PRIME, self.sizes[(PRIME, FIT_LOW)], self.sizes[(PRIME, FIT_HIGH)]))
            rows = [["case"] + ["k " + LABEL[r] for r in RUNNERS] + ["misses"]]
            for m in self.labels:
                gm = self.growth_misses(m)
                rows.append([m] + [("%.2f" % self.growth(r, m)) if self.growth(r, m) is not None else "—"
                                   for r in RUNNERS] +
                            ["—" if gm is None else ",".join(t for t, _ in gm) or "ok"])
            out += align(rows, last_left=True)
        out.append("")
        out += self.summary()
        notes = self.notes()
        if notes:
            out.append("")
            out.append("notes:")
            out += ["  " + n for n in notes]
        return "\n".join(out) + "\n"

    def summary(self):
        """The targets, each with how many cases met it and the misses."""
        out = ["== targets =="]
        groups = [
            ("functions: at most 1.25× the faster library at the plug-in's bits", "lib", None),
            ("functions: never slower than mpmath", "mpmath", None),
            ("functions: not slower than MPFR(d) where the faster library is not, never over 2×", "mpfr", None),
            ("functions: at %d digits under 1 s (factorial: 4 s, first call 10 s)" % TOP, "time", [TOP]),
            ("text path: within 1.5× MPFR(d) at 1000-30000 digits, 2× at 16 and 100", "text", None),
        ]
        for title, target, only in groups:
            evaluated, missed = 0, {}
            for m in self.labels:
                if target == "text" and m not in TEXT_METHODS:
                    continue
                for d in self.args.digits:
                    if only and d not in only:
                        continue
                    miss = self.misses(m, d)
                    if miss is None:
                        note = self.results.get(("arq", m, d), {}).get("note")
                        if note:  # the plug-in ran and gave no figure: a miss
                            missed.setdefault(m, []).append("%d (not measured: %s)" % (d, note))
                        continue
                    evaluated += 1
                    for t, text in miss:
                        if t == target:
                            missed.setdefault(m, []).append("%d: %s" % (d, text))
            n = sum(1 for v in missed.values() for _ in v)
            out.append("%s — met in %d of %d measured cases" % (title, evaluated - sum(
                1 for v in missed.values() for x in v if "not measured" not in x), evaluated))
            for m, items in missed.items():
                out.append("    %s: %s" % (m, "; ".join(items)))
            del n
        if FIT_LOW in self.args.digits and FIT_HIGH in self.args.digits:
            for title, target in (("growth 1000->10000 within 0.2 of the faster library's", "growth"),
                                  ("text path growth within 0.1 of MPFR(d)'s", "text growth")):
                evaluated, missed = 0, []
                for m in self.labels:
                    if target == "text growth" and m not in TEXT_METHODS:
                        continue
                    gm = self.growth_misses(m)
                    if gm is None:
                        missed.append("%s (not fitted)" % m)
                        continue
                    evaluated += 1
                    missed += ["%s: %s" % (m, text) for t, text in gm if t == target]
                met = evaluated - len([x for x in missed if "not fitted" not in x])
                out.append("%s — met in %d of %d" % (title, met, evaluated))
                out += ["    " + x for x in missed]
        return out

    def notes(self):
        notes = []
        for (r, m, d), v in sorted(self.results.items(), key=lambda kv: (kv[0][2], kv[0][1], kv[0][0])):
            if "note" in v and not v["note"].startswith(("skipped: not measured", "skipped: first call")):
                notes.append("%s %s at %d digits: %s" % (label_of(r), m, d, v["note"]))
        getcontext().prec = max(self.args.digits) + 50
        # The plug-in and Arb read their arguments at the plug-in's bits, so
        # they are held against MPFR at those bits (an ill-conditioned case
        # such as sin 1e10 magnifies the rounding of the input); the other
        # peers against MPFR at the user's digits.
        for (r, m, d), v in sorted(self.results.items(), key=lambda kv: (kv[0][2], kv[0][1], kv[0][0])):
            if r in ("mpfr", "mpfr5") or "result" not in v:
                continue
            ref_r = "mpfr5" if r in ("arq", "arb") else "mpfr"
            ref = self.results.get((ref_r, m, d), {}).get("result")
            if not ref:
                continue
            agree = agreement(v["result"], ref, d)
            slack = 1 if r == "arq" else 3  # bc truncates to `scale` decimals
            if agree is None or agree < d - slack:
                notes.append("check: %s %s at %d digits agrees with %s to %s digits (%s vs %s)"
                             % (LABEL[r], m, d, LABEL[ref_r], agree, clip(v["result"]), clip(ref)))
        return notes

    def write_csv(self, path):
        head = ["case"]
        for d in self.args.digits:
            head += ["arq_s@%d" % d, "arq_first_s@%d" % d]
            for p in PEERS:
                head += ["%s_s@%d" % (p, d), "arq/%s@%d" % (p, d)]
            head += ["arb_first_s@%d" % d, "mpfr5_first_s@%d" % d, "misses@%d" % d]
        head += ["k_%s" % r for r in RUNNERS] + ["growth_misses"]
        with open(path, "w", newline="") as f:
            w = csv.writer(f)
            w.writerow(head)
            for m in self.labels:
                row = [m]
                for d in self.args.digits:
                    row += [num(self.seconds("arq", m, d)), num(self.seconds("arq/first", m, d))]
                    for p in PEERS:
                        row += [num(self.seconds(p, m, d)), num(self.ratio(m, d, p))]
                    miss = self.misses(m, d)
                    row += [num(self.seconds("arb/first", m, d)), num(self.seconds("mpfr5/first", m, d)),
                            "" if miss is None else "; ".join(text for _, text in miss) or "ok"]
                gm = self.growth_misses(m)
                row += [num(self.growth(r, m)) for r in RUNNERS]
                row.append("" if gm is None else "; ".join(text for _, text in gm) or "ok")
                w.writerow(row)

    def write_json(self, path, compact=False):
        """Every figure. compact: without the result texts, a row a line (the
        figures the pictures are drawn from, kept beside them)."""
        rows = [dict(runner=r, case=m, digits=d, **{k: v for k, v in val.items() if k != "result"},
                     **({} if compact else {"result": clip(val.get("result", ""), 60)}))
                for (r, m, d), val in sorted(self.results.items())]
        sizes = [{"case": m, "digits": d, "size": n} for (m, d), n in sorted(self.sizes.items()) if self.results]
        head = {"meta": self.meta, "versions": self.versions, "loads": self.loads, "sizes": sizes,
                "prime": self.prime}
        with open(path, "w") as f:
            if not compact:
                json.dump(dict(head, results=rows), f, indent=1)
                return
            f.write("{\n")
            for k, v in head.items():
                f.write("%s: %s,\n" % (json.dumps(k), json.dumps(v, sort_keys=True)))
            f.write('"results": [\n%s\n]}\n' % ",\n".join(json.dumps(r, sort_keys=True) for r in rows))

    # ------------------------------------------------------ the prime test
    def prime_numbers_text(self):
        """"2^31-1 (10 digits) at 16, ..." for the prime test's cases."""
        parts = []
        for (m, d), n in sorted(self.sizes.items()):
            if m == PRIME and d in self.args.digits:
                parts.append("%s digits at %d" % (n, d))
        return ", ".join(parts)

    def prime_plan(self):
        """[(formula, kind)]: the Mersenne primes of at most --prime-digits
        digits (the largest each), then the composites."""
        arq = os.path.join(self.bin, "arq_bench")
        out = subprocess.run([arq, "--list-cases", "--methods=" + PRIME,
                              "--digits=" + ",".join(map(str, self.args.prime_digits))],
                             check=True, capture_output=True, text=True).stdout
        plan = []
        for line in out.splitlines():
            text = line.split("\t")[3]
            formula = "2^%d-1" % int(text).bit_length()  # 2^p - 1 has p bits
            if (formula, "prime") not in plan:
                plan.append((formula, "prime"))
        return plan + [(c, "composite") for c in self.args.prime_composites]

    def run_prime(self):
        """The prime test's wall time on 1, 2, 4 and all cores, in modular
        powers at the number's size. The cores are limited with taskset: the
        plug-in counts the CPUs its process may run on."""
        a = self.args
        self.meta["prime_start"] = time.strftime("%Y-%m-%d %H:%M")
        self.meta["prime_machine"] = self.meta["machine"]
        allowed = len(os.sched_getaffinity(0))
        least = 1.0 if not a.quick else 0.2
        for formula, kind in self.prime_plan():
            print("-- prime test: %s (%s)" % (formula, kind), file=sys.stderr, flush=True)
            row = {"number": formula, "kind": kind, "trials": a.prime_trials, "cores": {}}
            self.prime = [r for r in self.prime if r["number"] != formula] + [row]
            cmd = [os.path.join(self.bin, "mpfr_bench"), "--powm", "--number=" + formula, "--min-time=%g" % least]
            out, timed_out, status = run_limited(cmd, a.prime_timeout)
            f = out.split()
            if timed_out or status != 0 or len(f) != 2:
                row["note"] = "modular power: " + ("timed out" if timed_out else "failed (exit status %s)" % status)
                continue
            row["powm"], row["powm_calls"] = float(f[0]), int(f[1])
            for c in a.prime_cores:
                cpus = allowed if c == "all" else c
                if cpus > allowed:
                    row["cores"][str(c)] = {"note": "only %d CPUs" % allowed}
                    continue
                trials = a.prime_trials
                estimate = (cpus == 1 and trials > 1 and a.prime_estimate_from is not None
                            and self.prime_digits_of(row) >= a.prime_estimate_from)
                if estimate:
                    trials = 1
                cmd = ([] if c == "all" else ["taskset", "-c", "0" if cpus == 1 else "0-%d" % (cpus - 1)]) + [
                    os.path.join(self.bin, "arq_bench"), "--prime-call", "--number=" + formula,
                    "--trials=%d" % trials, "--min-time=%g" % least, "--most=25"]
                out, timed_out, status = run_limited(cmd, a.prime_timeout)
                calls, info = [], {}
                for line in out.splitlines():
                    f = line.split("\t")
                    if f[0] in ("cpus", "digits"):
                        info[f[0]] = int(f[1])
                    elif len(f) == 2:
                        calls.append((float(f[0]), f[1]))
                if "digits" in info:
                    row["digits"] = info["digits"]
                if not calls:
                    row["cores"][str(c)] = {"note": "timed out after %s" % fmt_time(a.prime_timeout) if timed_out
                                            else "failed (exit status %s)" % status}
                    continue
                times = sorted(t for t, _ in calls)
                cell = {"seconds": times[len(times) // 2], "calls": len(times), "cpus": info.get("cpus", cpus),
                        "answers": sorted({ans for _, ans in calls})}
                if estimate:
                    # One core runs the rounds one after the other: base 2,
                    # then the random rounds, each a modular power.
                    cell["from_trials"] = trials
                    cell["seconds"] *= (1 + a.prime_trials) / (1 + trials)
                row["cores"][str(c)] = cell
                print("   %s: %s (%.2f modular powers)" % ("1 core" if c == 1 else "%s cores" % c,
                                                            fmt_time(cell["seconds"]), cell["seconds"] / row["powm"]),
                      file=sys.stderr, flush=True)
            self.save_partial(None, "prime-partial.json")
        self.meta["prime_end"] = time.strftime("%Y-%m-%d %H:%M")
        self.meta["prime_load"] = [round(v, 2) for v in os.getloadavg()]

    @staticmethod
    def prime_digits_of(row):
        if "digits" in row:
            return row["digits"]
        m = MERSENNE_FORMULA.match(row["number"])
        return math.floor(int(m.group(1)) * math.log10(2)) + 1 if m else 0

    def prime_cores(self):
        """The core columns of the rows, in order: "1", "2", "4", "all"."""
        cols = []
        for r in self.prime:
            for c in r["cores"]:
                if c not in cols:
                    cols.append(c)
        return sorted(cols, key=lambda c: (c == "all", int(c) if c != "all" else 0))

    def prime_text(self):
        if not self.prime:
            return ""
        cols = self.prime_cores()
        trials = sorted({r["trials"] for r in self.prime})
        allcpus = sorted({r["cores"]["all"]["cpus"] for r in self.prime if "cpus" in r["cores"].get("all", {})})
        out = ["", "== the prime test: one ArqisItPrime call, numTrials %s, on 1, 2, 4 and all cores =="
               % "/".join(map(str, trials))]
        m = self.meta
        out.append("  measured %s-%s on %s; load average (1, 5, 15 min) at the end %s"
                   % (m.get("prime_start", "?"), m.get("prime_end", "?")[-5:], m.get("prime_machine", "?"),
                      " ".join("%.1f" % v for v in m.get("prime_load", []))))
        limits = ", ".join("0" if c == "1" else "0-%d" % (int(c) - 1) for c in cols if c != "all")
        out.append("  wall time of one call in modular powers (one = GMP's mpz_powm of a random base to n - 1 "
                   "modulo n, timed in the same run), the time in brackets; cores limited with taskset -c %s; "
                   "all = every CPU the process may use%s"
                   % (limits, " (%s)" % ", ".join(map(str, allcpus)) if allcpus else ""))
        head = ["number", "digits", "answer", "modular power"] + [
            ("1 core" if c == "1" else "%s cores" % c) if c != "all" else
            "all (%s)" % ",".join(map(str, allcpus)) for c in cols]
        rows = [head]
        estimated = False
        for r in self.prime:
            answers = sorted({a for cell in r["cores"].values() for a in cell.get("answers", [])})
            line = [r["number"] + (" (composite)" if r["kind"] == "composite" else ""),
                    str(self.prime_digits_of(r)), "/".join(answers) or "—",
                    fmt_time(r.get("powm")) if r.get("powm") else "— " + r.get("note", "")]
            for c in cols:
                cell = r["cores"].get(c, {})
                if "seconds" in cell and r.get("powm"):
                    mark = "≈" if cell.get("from_trials") else ""
                    estimated = estimated or bool(mark)
                    line.append("%s%.2f (%s)" % (mark, cell["seconds"] / r["powm"], fmt_time(cell["seconds"])))
                else:
                    line.append("— " + cell.get("note", ""))
            rows.append(line)
        out += align(rows)
        if estimated:
            out.append("  ≈ computed from a call with numTrials %s on one core, which makes its rounds one after "
                       "the other: the time × (1 + numTrials) / (1 + %s)"
                       % tuple([sorted({c.get("from_trials") for r in self.prime for c in r["cores"].values()
                                        if c.get("from_trials")})[0]] * 2))
        for r in self.prime:
            cell, one = r["cores"].get("all", {}), r["cores"].get("1", {})
            if "seconds" not in cell or not r.get("powm"):
                continue
            if r["kind"] == "prime":
                if cell["cpus"] < r["trials"]:
                    verdict = "not judged: %d CPUs < numTrials %d" % (cell["cpus"], r["trials"])
                else:
                    x = cell["seconds"] / r["powm"]
                    verdict = "%.2f modular powers: %s" % (x, "met" if x <= 2.5 else "missed")
                out.append("  target, at most 2.5 modular powers on at least numTrials cores: %s %s"
                           % (r["number"], verdict))
            elif "seconds" in one:
                x = cell["seconds"] / one["seconds"]
                out.append("  target, a composite no slower on all cores than on one: %s %.2f× the 1-core time: %s"
                           % (r["number"], x, "met" if x <= 1.1 else "missed"))
        return "\n".join(out) + "\n"

    # ----------------------------------------------------------- pictures
    def figures(self, folder):
        """Draws time.svg, ratio.svg and (with the prime test's figures)
        prime.svg in folder, and writes figures.json beside them, the
        figures they are drawn from. The same figures give the same bytes:
        fixed hash salt, no date, text as text. Returns the messages."""
        try:
            import matplotlib
            matplotlib.use("Agg")
            import matplotlib.pyplot as plt
        except ImportError:
            return ["matplotlib not available (Debian: python3-matplotlib): no pictures"]
        matplotlib.rcParams.update({"svg.hashsalt": "arq-bench", "svg.fonttype": "none",
                                    "font.family": "DejaVu Sans", "font.size": 9})
        os.makedirs(folder, exist_ok=True)
        done = []
        for name, draw in (("time.svg", self.draw_time), ("ratio.svg", self.draw_ratio),
                           ("prime.svg", self.draw_prime)):
            fig = draw(plt)
            if fig is None:
                continue
            path = os.path.join(folder, name)
            fig.savefig(path, format="svg", metadata={"Date": None})
            plt.close(fig)
            done.append(path)
        if not done:
            return ["nothing to draw"]
        self.write_json(os.path.join(folder, "figures.json"), compact=True)
        return ["pictures: " + ", ".join(done) + " (figures in %s)" % os.path.join(folder, "figures.json")]

    def subtitle(self):
        when = self.meta.get("start", "")
        return "%s, %s" % (self.meta.get("machine", "").split(",")[0], when) if when else ""

    def draw_time(self, plt):
        import matplotlib.ticker
        methods = [m for m in PLOTTED if self.measured("arq", m)]
        if not methods:
            return None
        digits = self.digits_measured()
        cols = 3
        rows = (len(methods) + cols - 1) // cols
        fig, axes = plt.subplots(rows, cols, figsize=(3.3 * cols, 2.7 * rows + 0.6), squeeze=False)
        styles = {"arq": ("o-", "#1f4e9c", 2.2), "arb": ("D-", "#9a4fb8", 1.2), "mpfr5": ("s-", "#b5651d", 1.2),
                  "mpfr": ("s--", "#e39a3b", 1.0), "mpmath": ("^:", "#3a923a", 1.0)}
        for ax, m in zip(axes.flat, methods):
            for r in reversed(PLOTTED_RUNNERS):  # the plug-in drawn last, on top
                pts = self.measured(r, m)
                if pts:
                    style, colour, width = styles[r]
                    ax.plot([p[0] for p in pts], [p[1] for p in pts], style, color=colour, lw=width,
                            ms=3.5 if r != "arq" else 4.5, label=LABEL[r], zorder=3 if r == "arq" else 2)
            ax.set_xscale("log")
            ax.set_yscale("log")
            ax.set_xticks(digits)
            ax.set_xticklabels(["%dk" % (d // 1000) if d >= 1000 and d % 1000 == 0 else str(d) for d in digits])
            ax.xaxis.set_minor_locator(matplotlib.ticker.NullLocator())
            ax.yaxis.set_major_locator(matplotlib.ticker.LogLocator(base=10, numticks=12))
            ax.yaxis.set_major_formatter(matplotlib.ticker.FuncFormatter(lambda v, _: fmt_time(v).replace(" ", "")))
            ax.yaxis.set_minor_formatter(matplotlib.ticker.NullFormatter())
            ax.set_title(m, fontsize=10)
            ax.grid(True, which="major", alpha=0.3)
        for ax in axes[-1]:
            ax.set_xlabel("digits")
        for ax in axes[:, 0]:
            ax.set_ylabel("time per call")
        for ax in list(axes.flat)[len(methods):]:
            ax.axis("off")
        handles = {}
        for r in PLOTTED_RUNNERS:
            for ax in axes.flat:
                for h, l in zip(*ax.get_legend_handles_labels()):
                    if l == LABEL[r]:
                        handles.setdefault(l, h)
        labels = {LABEL["arq"]: "plug-in", LABEL["arb"]: "Arb at the plug-in's bits",
                  LABEL["mpfr5"]: "MPFR at the plug-in's bits", LABEL["mpfr"]: "MPFR at the user's digits",
                  LABEL["mpmath"]: "mpmath"}
        fig.legend(list(handles.values()), [labels[l] for l in handles], loc="lower center", ncol=len(handles),
                   frameon=False)
        fig.suptitle("Time per call against digits (log-log), text in and text out"
                     + (" — " + self.subtitle() if self.subtitle() else ""), fontsize=11)
        fig.tight_layout(rect=(0, 0.05, 1, 1))
        return fig

    def draw_ratio(self, plt):
        import matplotlib.colors
        import numpy as np
        digits = self.digits_measured()
        labels = [m for m in self.labels if any(self.seconds("arq", m, d) for d in digits)]
        if not labels or not digits:
            return None
        lo, hi = 0.5, 2.0
        values = np.full((len(labels), len(digits)), np.nan)
        for i, m in enumerate(labels):
            for j, d in enumerate(digits):
                lib, _ = self.best_lib(m, d)
                a = self.seconds("arq", m, d)
                if a and lib:
                    values[i, j] = a / lib
        fig, ax = plt.subplots(figsize=(2.6 + 0.95 * len(digits), 0.8 + 0.205 * len(labels)))
        norm = matplotlib.colors.LogNorm(vmin=lo, vmax=hi)
        cmap = matplotlib.colormaps["RdBu_r"].copy()
        cmap.set_bad("#e6e6e6")
        # Cells as vector patches (no embedded raster), white lines between.
        image = ax.pcolormesh(np.arange(len(digits) + 1) - 0.5, np.arange(len(labels) + 1) - 0.5,
                              np.ma.masked_invalid(np.clip(values, lo, hi)), cmap=cmap, norm=norm,
                              edgecolors="white", linewidth=0.6)
        ax.set_ylim(len(labels) - 0.5, -0.5)
        ax.set_facecolor("#e6e6e6")
        for i in range(len(labels)):
            for j in range(len(digits)):
                v = values[i, j]
                if np.isnan(v):
                    text, colour = "—", "#777777"
                else:
                    text = "%.2f" % v if v < 9.995 else "%.0f" % v
                    colour = "white" if abs(math.log2(v)) > 0.6 else "black"
                ax.text(j, i, text, ha="center", va="center", fontsize=7.5, color=colour)
        ax.set_xticks(range(len(digits)))
        ax.set_xticklabels([str(d) for d in digits])
        ax.xaxis.set_ticks_position("top")
        ax.xaxis.set_label_position("top")
        ax.set_xlabel("digits")
        ax.set_yticks(range(len(labels)))
        ax.set_yticklabels([m + (" *" if m == PRIME else "") for m in labels], fontsize=8)
        ax.tick_params(length=0)
        bar = fig.colorbar(image, ax=ax, fraction=0.05, pad=0.03, shrink=min(1.0, 12.0 / max(len(labels), 1)) ** 0.5,
                           extend="both")
        ticks = [0.5, 0.8, 1.0, 1.25, 2.0]
        bar.set_ticks(ticks)
        bar.set_ticklabels(["%g" % t for t in ticks])
        bar.ax.minorticks_off()
        bar.set_label("plug-in time / faster of Arb and MPFR at the plug-in's bits")
        notes = "below 1 (blue): the plug-in is faster; above 1 (red): slower; — not measured"
        if any(m == PRIME for m, _ in self.sizes):
            notes += "\n* the prime test, against GMP's mpz_probab_prime_p; its numbers have " + ", ".join(
                str(self.sizes[(PRIME, d)]) for d in digits if (PRIME, d) in self.sizes) + " digits"
        ax.set_title("The plug-in's time over the faster library's, every case at every precision"
                     + ("\n" + self.subtitle() if self.subtitle() else ""), fontsize=10, pad=28)
        fig.text(0.01, 0.005, notes, fontsize=7.5, va="bottom")
        fig.tight_layout(rect=(0, 0.035, 1, 1))
        return fig

    def draw_prime(self, plt):
        rows = [r for r in self.prime if r.get("powm") and any("seconds" in c for c in r["cores"].values())]
        if not rows:
            return None
        fig, ax = plt.subplots(figsize=(6.4, 4.6))
        colours = ["#1f4e9c", "#9a4fb8", "#b5651d", "#3a923a", "#c0392b", "#555555"]
        most = 1
        for k, r in enumerate(rows):
            pts = sorted((c["cpus"], c["seconds"] / r["powm"], bool(c.get("from_trials")))
                         for c in r["cores"].values() if "seconds" in c)
            most = max([most] + [p[0] for p in pts])
            label = "%s, %d digits%s" % (r["number"], self.prime_digits_of(r),
                                         " (composite)" if r["kind"] == "composite" else "")
            ax.plot([p[0] for p in pts], [p[1] for p in pts], "o-" if r["kind"] == "prime" else "s--",
                    color=colours[k % len(colours)], label=label, ms=4)
            for x, y, est in pts:
                if est:
                    ax.plot([x], [y], "o", mfc="white", color=colours[k % len(colours)], ms=6)
        trials = rows[0]["trials"]
        ax.axhline(2.5, color="#c0392b", lw=0.8, ls=":")
        ax.text(1, 2.5, " target with at least numTrials cores: 2.5", color="#c0392b", fontsize=7.5, va="bottom")
        ax.axhline(1 + trials, color="#777777", lw=0.8, ls=":")
        ax.text(most, 1 + trials, "1 + numTrials rounds, one after the other ", color="#555555", fontsize=7.5,
                va="bottom", ha="right")
        ax.set_xscale("log", base=2)
        ticks = sorted({c["cpus"] for r in rows for c in r["cores"].values() if "cpus" in c})
        ax.set_xticks(ticks)
        ax.set_xticklabels([str(t) for t in ticks])
        ax.minorticks_off()
        ax.set_ylim(0, max(1 + trials, max(c["seconds"] / r["powm"] for r in rows for c in r["cores"].values()
                                           if "seconds" in c)) * 1.12)
        ax.set_xlabel("cores the process may run on")
        ax.set_ylabel("wall time in modular powers")
        ax.grid(True, alpha=0.3)
        ax.legend(fontsize=7.5, loc="upper center", bbox_to_anchor=(0.5, -0.16), ncol=2, frameon=False)
        when = "%s, %s" % ((self.meta.get("prime_machine") or "").split(",")[0], self.meta.get("prime_start", ""))
        ax.set_title("ArqisItPrime, numTrials %d: one call in modular powers of its number\n%s"
                     % (trials, when), fontsize=10)
        foot = []
        if self.meta.get("prime_load"):
            foot.append("load average at the end %s" % " ".join("%.1f" % v for v in self.meta["prime_load"]))
        if any(c.get("from_trials") for r in rows for c in r["cores"].values()):
            foot.append("open circle: computed from a 1-core call with fewer rounds")
        fig.text(0.01, 0.005, "; ".join(foot), fontsize=7)
        fig.tight_layout(rect=(0, 0.03, 1, 1))
        return fig


def label_of(runner):
    base, _, first = runner.partition("/")
    return LABEL[base] + (" first call" if first else "")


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


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--quick", action="store_true", help="16 and 100 digits, short runs")
    ap.add_argument("--build-dir", required=True)
    ap.add_argument("--source-dir", required=True)
    ap.add_argument("--out", help="directory for compare.txt/.csv/.json (default BUILD/bench-results)")
    ap.add_argument("--figures", metavar="DIR",
                    help="directory for the pictures time.svg, ratio.svg, prime.svg and the figures.json they "
                         "are drawn from (default: --out)")
    ap.add_argument("--digits", help="precisions, e.g. 16,100,1000")
    ap.add_argument("--methods", help="methods, e.g. Arqsin,Arqexp")
    ap.add_argument("--min-time", type=float, help="seconds of calls per measurement")
    ap.add_argument("--budget", type=float, help="largest predicted call time for MPFR, Arb and mpmath (s)")
    ap.add_argument("--bc-budget", type=float, help="largest predicted call time for bc (s)")
    ap.add_argument("--timeout", type=float, help="time-out of one plug-in process (s)")
    ap.add_argument("--runners", help="measure only these (arq,mpfr,mpfr5,arb,mpmath,bc); with --reuse")
    ap.add_argument("--reuse", metavar="JSON",
                    help="take the figures of the runners not measured from an earlier run's compare.json")
    ap.add_argument("--report", metavar="JSON", nargs="+",
                    help="print the tables of earlier runs' compare.json, partial.json or prime.json and draw "
                         "the pictures, measuring nothing")
    ap.add_argument("--prime", action="store_true",
                    help="only the prime test on 1, 2, 4 and all cores (the full run makes it after the table)")
    ap.add_argument("--no-prime", action="store_true", help="the full run without the prime test's measurement")
    ap.add_argument("--prime-digits", default="969,13395,25962",
                    help="the primes: the largest Mersenne prime of at most each many digits")
    ap.add_argument("--prime-composites", default=",".join(PRIME_COMPOSITES),
                    help="composites measured too, as 2^P-C or products of such terms with '*'; 'none' for none")
    ap.add_argument("--prime-cores", default="1,2,4,all", help="core counts (taskset -c 0-(n-1)); all = no limit")
    ap.add_argument("--prime-trials", type=int, default=10, help="numTrials of the prime test")
    ap.add_argument("--prime-estimate-from", type=int, metavar="DIGITS",
                    help="from this size on, the 1-core time is computed from a 1-core call with numTrials 1, "
                         "which makes its rounds one after the other (default: measured at every size)")
    ap.add_argument("--prime-timeout", type=float, default=3600.0, help="time-out of one prime test process (s)")
    args = ap.parse_args()
    q = args.quick
    digits_given = bool(args.digits)
    full = not (q or args.digits or args.methods or args.report)
    args.digits = [int(d) for d in args.digits.split(",")] if args.digits else ([16, 100] if q else [16, 100, 1000, 10000, 30000])
    args.digits.sort()
    args.methods = args.methods.split(",") if args.methods else None
    args.runners = args.runners.split(",") if args.runners else None
    args.min_time = args.min_time if args.min_time is not None else (0.01 if q else 0.2)
    args.budget = args.budget if args.budget is not None else (2.0 if q else 60.0)
    args.bc_budget = args.bc_budget if args.bc_budget is not None else (1.0 if q else 10.0)
    args.timeout = args.timeout if args.timeout is not None else (120.0 if q else 600.0)
    args.prime_digits = [int(d) for d in args.prime_digits.split(",") if d]
    args.prime_composites = [] if args.prime_composites in ("", "none") else args.prime_composites.split(",")
    args.prime_cores = [c if c == "all" else int(c) for c in args.prime_cores.split(",") if c]
    args.out = args.out or os.path.join(args.build_dir, "bench-results")
    args.figures = args.figures or args.out
    os.makedirs(args.out, exist_ok=True)

    load = os.getloadavg()[0]
    if load > 1.5 and not args.report:
        print("note: load average %.1f — other work running distorts the figures" % load, file=sys.stderr)
    b = Bench(args)
    try:
        if args.report:
            for path in args.report:
                b.load(path)
            if not digits_given and b.results:
                args.digits = b.digits_measured()
            b.setup()
            b.sizes.update(b.loaded_sizes)
            if b.results:
                sys.stdout.write(b.table_text())
            sys.stdout.write(b.prime_text())
            print("\n" + "\n".join(b.figures(args.figures)))
            return
        b.setup()
        if args.prime:
            b.run_prime()
            text = b.prime_text()
            sys.stdout.write(text)
            with open(os.path.join(args.out, "prime.txt"), "w") as f:
                f.write(text)
            b.write_json(os.path.join(args.out, "prime.json"))
            # The pictures of the table stay: the folder's earlier figures
            # are kept beside the new prime figures.
            existing = os.path.join(args.figures, "figures.json")
            if os.path.exists(existing):
                prime, meta = b.prime, dict(b.meta)
                b.load(existing)
                b.sizes.update(b.loaded_sizes)
                b.prime = prime
                b.meta.update({k: v for k, v in meta.items() if k.startswith("prime_")})
            print("\n" + "\n".join(b.figures(args.figures)))
            print("table: %s (prime.json beside it)" % os.path.join(args.out, "prime.txt"))
            return
        if args.reuse:
            meta = dict(b.meta)  # this run's, not the earlier one's
            b.load(args.reuse)
            b.meta = meta
            # what is measured now replaces the earlier figures of its runners
            b.results = {k: v for k, v in b.results.items() if k[0].split("/")[0] not in (args.runners or RUNNERS)}
            b.reused = args.reuse
            b.loads = [os.getloadavg()]
            b.prime = []
        b.run_all()
        if full and not args.no_prime:
            b.run_prime()
        text = b.table_text() + b.prime_text()
        sys.stdout.write(text)
        with open(os.path.join(args.out, "compare.txt"), "w") as f:
            f.write(text)
        b.write_csv(os.path.join(args.out, "compare.csv"))
        b.write_json(os.path.join(args.out, "compare.json"))
        print("\n" + "\n".join(b.figures(args.figures)))
        print("table: %s (.csv, .json beside it)" % os.path.join(args.out, "compare.txt"))
    finally:
        shutil.rmtree(b.tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
