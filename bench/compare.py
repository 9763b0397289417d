#!/usr/bin/python3
"""Runs the plug-in, MPFR (at the user's digits and at the plug-in's bits),
Arb (at the plug-in's bits), mpmath and bc on the same cases and prints one
table a case a row: time per call and the ratio plug-in/peer at each
precision, the first call at a new precision, the cost growth k (time ~
digits^k between 1000 and 10000 digits) and the speed targets met or missed.
Writes the table as CSV, the raw figures as JSON and, with matplotlib, a
log-log plot of time against digits.

Called by bench/compare, which builds the programs first; see
docs/benchmarks.md.
"""
import argparse
import csv
import json
import math
import os
import platform
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from decimal import Decimal, InvalidOperation, getcontext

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

# Methods drawn in the plot.
PLOTTED = ["Arqadd", "Arqmul", "Arqdiv", "Arqsqrt", "Arqexp", "Arqlog", "Arqsin", "Arqatan", "Arqerf"]

FIT_LOW, FIT_HIGH = 1000, 10000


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

    def load(self, path):
        """The figures of an earlier run (compare.json or partial.json)."""
        with open(path) as f:
            data = json.load(f)
        for row in data["results"]:
            key = (row.pop("runner"), row.pop("case"), row.pop("digits"))
            row.pop("result", None)  # clipped: not for the check of the digits
            self.results[key] = row
        self.loads = [tuple(l) for l in data.get("loads", [])] or self.loads
        self.versions.update(data.get("versions", {}))

    def save_partial(self, digits):
        """Every figure so far, after each precision, so an interrupted run
        keeps what it measured."""
        path = os.path.join(self.args.out, "partial.json")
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
            return math.log(hi / lo) / math.log(FIT_HIGH / FIT_LOW)
        return None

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
        out.append("Benchmarks: time per call, text in and text out (%s)" % time.strftime("%Y-%m-%d %H:%M"))
        out.append("machine: %s, %d cores, %s" % (cpu_model(), os.cpu_count(), platform.platform()))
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
                row = [m, self.cell("arq", m, digits), fmt_time(self.seconds("arq/first", m, digits))
                       if self.seconds("arq/first", m, digits) else "—"]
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
        out += align(rows)
        if FIT_LOW in self.args.digits and FIT_HIGH in self.args.digits:
            out.append("")
            out.append("== cost growth: k in time ~ digits^k, fitted between %d and %d digits ==" % (FIT_LOW, FIT_HIGH))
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

    def write_json(self, path):
        rows = [dict(runner=r, case=m, digits=d, **{k: v for k, v in val.items() if k != "result"},
                     result=clip(val.get("result", ""), 60))
                for (r, m, d), val in sorted(self.results.items())]
        with open(path, "w") as f:
            json.dump({"versions": self.versions, "loads": self.loads, "results": rows}, f, indent=1)

    def plot(self, path):
        try:
            import matplotlib
            matplotlib.use("Agg")
            import matplotlib.pyplot as plt
            import matplotlib.ticker
        except ImportError:
            return "matplotlib not available (Debian: python3-matplotlib): no plot"
        methods = [m for m in PLOTTED if m in self.labels]
        if not methods:
            return "no plotted method measured: no plot"
        cols = 3
        rows = (len(methods) + cols - 1) // cols
        fig, axes = plt.subplots(rows, cols, figsize=(4.2 * cols, 3.4 * rows), squeeze=False)
        styles = {"arq": ("o-", "tab:blue"), "mpfr": ("s--", "tab:orange"), "mpfr5": ("s-", "tab:brown"),
                  "arb": ("D-", "tab:purple"), "mpmath": ("^-.", "tab:green"), "bc": ("v:", "tab:red")}
        for ax, m in zip(axes.flat, methods):
            for r in RUNNERS:
                pts = self.measured(r, m)
                if pts:
                    ax.plot([p[0] for p in pts], [p[1] for p in pts], styles[r][0], color=styles[r][1],
                            label=LABEL[r])
            ax.set_xscale("log")
            ax.set_yscale("log")
            ax.set_xticks(self.args.digits)
            ax.set_xticklabels(["%dk" % (d // 1000) if d >= 1000 and d % 1000 == 0 else str(d)
                                for d in self.args.digits])
            ax.xaxis.set_minor_formatter(matplotlib.ticker.NullFormatter())
            ax.set_title(m)
            ax.set_xlabel("digits")
            ax.set_ylabel("seconds per call")
            ax.grid(True, which="both", alpha=0.3)
        for ax in list(axes.flat)[len(methods):]:
            ax.axis("off")
        handles = {}
        for ax in axes.flat:
            for h, l in zip(*ax.get_legend_handles_labels()):
                handles.setdefault(l, h)
        fig.legend(handles.values(), handles.keys(), loc="lower center", ncol=len(handles), fontsize=9)
        fig.suptitle("Time per call against digits (log-log)")
        fig.tight_layout(rect=(0, 0.04, 1, 1))
        fig.savefig(path, dpi=100)
        return None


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
    ap.add_argument("--out", help="directory for compare.txt/.csv/.json/.png (default BUILD/bench-results)")
    ap.add_argument("--digits", help="precisions, e.g. 16,100,1000")
    ap.add_argument("--methods", help="methods, e.g. Arqsin,Arqexp")
    ap.add_argument("--min-time", type=float, help="seconds of calls per measurement")
    ap.add_argument("--budget", type=float, help="largest predicted call time for MPFR, Arb and mpmath (s)")
    ap.add_argument("--bc-budget", type=float, help="largest predicted call time for bc (s)")
    ap.add_argument("--timeout", type=float, help="time-out of one plug-in process (s)")
    ap.add_argument("--runners", help="measure only these (arq,mpfr,mpfr5,arb,mpmath,bc); with --reuse")
    ap.add_argument("--reuse", metavar="JSON",
                    help="take the figures of the runners not measured from an earlier run's compare.json")
    ap.add_argument("--report", metavar="JSON",
                    help="print the table of an earlier run's compare.json or partial.json, measuring nothing")
    args = ap.parse_args()
    q = args.quick
    args.digits = [int(d) for d in args.digits.split(",")] if args.digits else ([16, 100] if q else [16, 100, 1000, 10000, 30000])
    args.digits.sort()
    args.methods = args.methods.split(",") if args.methods else None
    args.runners = args.runners.split(",") if args.runners else None
    args.min_time = args.min_time if args.min_time is not None else (0.01 if q else 0.2)
    args.budget = args.budget if args.budget is not None else (2.0 if q else 60.0)
    args.bc_budget = args.bc_budget if args.bc_budget is not None else (1.0 if q else 10.0)
    args.timeout = args.timeout if args.timeout is not None else (120.0 if q else 600.0)
    args.out = args.out or os.path.join(args.build_dir, "bench-results")
    os.makedirs(args.out, exist_ok=True)

    load = os.getloadavg()[0]
    if load > 1.5:
        print("note: load average %.1f — other work running distorts the figures" % load, file=sys.stderr)
    b = Bench(args)
    try:
        b.setup()
        if args.report:
            b.load(args.report)
            sys.stdout.write(b.table_text())
            return
        if args.reuse:
            b.load(args.reuse)
            # what is measured now replaces the earlier figures of its runners
            b.results = {k: v for k, v in b.results.items() if k[0].split("/")[0] not in (args.runners or RUNNERS)}
            b.reused = args.reuse
            b.loads = [os.getloadavg()]
        b.run_all()
        text = b.table_text()
        sys.stdout.write(text)
        with open(os.path.join(args.out, "compare.txt"), "w") as f:
            f.write(text)
        b.write_csv(os.path.join(args.out, "compare.csv"))
        b.write_json(os.path.join(args.out, "compare.json"))
        msg = b.plot(os.path.join(args.out, "compare.png"))
        print("\n" + (msg or "plot: " + os.path.join(args.out, "compare.png")))
        print("table: %s (.csv, .json beside it)" % os.path.join(args.out, "compare.txt"))
    finally:
        shutil.rmtree(b.tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
