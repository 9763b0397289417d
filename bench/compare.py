#!/usr/bin/python3
"""Runs the plug-in, MPFR, mpmath and bc on the same cases and prints one
table a method a row: time per call and the ratio plug-in/peer at each
precision, then the cost growth k (time ~ digits^k between 1000 and 10000
digits). Writes the table as CSV, the raw figures as JSON and, with
matplotlib, a log-log plot of time against digits.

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

RUNNERS = ["arq", "mpfr", "mpmath", "bc"]
PEERS = ["mpfr", "mpmath", "bc"]
LABEL = {"arq": "plug-in", "mpfr": "MPFR", "mpmath": "mpmath", "bc": "bc -l"}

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
        self.results = {}   # (runner, method, digits) -> {"seconds", "result"} or {"note"}
        self.available = {}
        self.cases = {}     # (method, digits) -> [arg texts]
        self.methods = []
        self.versions = {}
        self.overhead = None

    # ---------------------------------------------------------------- setup
    def setup(self):
        arq = os.path.join(self.bin, "arq_bench")
        sel = ["--digits=" + ",".join(map(str, self.args.digits))]
        if self.args.methods:
            sel.append("--methods=" + ",".join(self.args.methods))
        out = subprocess.run([arq, "--list-cases"] + sel, check=True, capture_output=True, text=True).stdout
        for line in out.splitlines():
            f = line.split("\t")
            if f[0] not in self.methods:
                self.methods.append(f[0])
            self.cases[(f[0], int(f[1]))] = f[2:]
        self.versions["arq"] = "ArqPlugin through rbhost, " + self.version([arq, "--version"])
        self.available["arq"] = True
        mpfr = os.path.join(self.bin, "mpfr_bench")
        self.available["mpfr"] = os.path.exists(mpfr)
        if self.available["mpfr"]:
            self.versions["mpfr"] = self.version([mpfr, "--version"])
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
    def supports(self, runner, method):
        if not self.available[runner]:
            return False
        if runner == "bc":
            return method in BC
        return True

    def measured(self, runner, method):
        """[(digits, seconds)] measured so far, ascending."""
        return sorted((d, v["seconds"]) for (r, m, d), v in self.results.items()
                      if r == runner and m == method and "seconds" in v)

    def size(self, method, digits):
        """The length of the longest argument text: the digits, except for
        the prime test, whose argument grows in steps of its own."""
        lengths = [len(a) for a in self.cases.get((method, digits), [])]
        return max(lengths) if lengths else digits

    def predict(self, runner, method, digits):
        pts = [p for p in self.measured(runner, method) if p[0] < digits]
        if not pts:
            return 0.0
        d1, t1 = pts[-1]
        s1 = self.size(method, d1)
        k = 2.0
        if len(pts) >= 2:
            d0, t0 = pts[-2]
            s0 = self.size(method, d0)
            if t0 > 0 and t1 > 0 and s1 > s0:
                k = max(k, math.log(t1 / t0) / math.log(s1 / s0))
        return t1 * (self.size(method, digits) / s1) ** k

    def decide(self, runner, method, digits):
        """None to run, else the note shown instead of a time."""
        lower = [d for d in self.args.digits if d < digits]
        if lower and (runner, method, lower[-1]) in self.results and \
                "seconds" not in self.results[(runner, method, lower[-1])]:
            return "skipped: not measured at %d digits" % lower[-1]
        predicted = self.predict(runner, method, digits)
        if runner == "arq":
            cap = None if digits <= FIT_HIGH else self.args.high_cap
        else:
            if digits > FIT_HIGH and "seconds" not in self.results.get(("arq", method, digits), {}):
                return "skipped: plug-in not run at %d digits" % digits
            cap = self.args.bc_budget if runner == "bc" else self.args.budget
            if digits > FIT_HIGH:
                cap = min(cap, self.args.high_cap)
        if cap is not None and predicted > cap:
            return "skipped: predicted %s > %s budget" % (fmt_time(predicted), fmt_time(cap))
        return None

    # -------------------------------------------------------------- running
    def run_all(self):
        for digits in self.args.digits:
            print("-- %d digits" % digits, file=sys.stderr, flush=True)
            for runner in RUNNERS:
                todo = []
                for m in self.methods:
                    if (m, digits) not in self.cases or not self.supports(runner, m):
                        continue
                    note = self.decide(runner, m, digits)
                    if note:
                        self.results[(runner, m, digits)] = {"note": note}
                    else:
                        todo.append(m)
                if not todo:
                    continue
                # Cheap precisions in one process; from 1000 digits on one
                # process per method, so a time-out costs one case only.
                groups = [todo] if digits < 1000 else [[m] for m in todo]
                for group in groups:
                    getattr(self, "run_" + runner)(group, digits)
                    if len(group) > 1:  # a process that failed: its cases one by one
                        for m in group:
                            if self.results[(runner, m, digits)].get("note", "").startswith("failed"):
                                getattr(self, "run_" + runner)([m], digits)

    def timeout_for(self, methods, digits, runner):
        """Time-out of one measuring process: generous beside the predicted
        time, so it only ends a case far slower than its trend."""
        worst = sum(self.predict(runner, m, digits) for m in methods)
        if runner == "arq":
            return max(self.args.timeout, 20 * worst)
        budget = self.args.bc_budget if runner == "bc" else self.args.budget
        return max(3 * budget, 5 * worst) + 20 * self.args.min_time

    def run_gbench(self, runner, binary, methods, digits, extra=()):
        out_json = os.path.join(self.tmp, "%s.json" % runner)
        res = os.path.join(self.tmp, "%s.txt" % runner)
        for f in (out_json, res):
            if os.path.exists(f):
                os.remove(f)
        cmd = [os.path.join(self.bin, binary), "--methods=" + ",".join(methods), "--digits=%d" % digits,
               "--results-out=" + res, "--benchmark_out=" + out_json, "--benchmark_out_format=json",
               "--benchmark_min_time=%g" % self.args.min_time] + list(extra)
        timeout = self.timeout_for(methods, digits, runner)
        _, timed_out, status = run_limited(cmd, timeout)
        texts = {}
        if os.path.exists(res):
            with open(res) as f:
                for line in f:
                    m, d, t = line.rstrip("\n").split("\t", 2)
                    texts[m] = t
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
            m = name.split("/")[0]
            seen.add(m)
            if b.get("error_occurred"):
                self.results[(runner, m, digits)] = {"note": "error: " + b.get("error_message", "")}
            else:
                self.results[(runner, m, digits)] = {
                    "seconds": b["real_time"] * unit_scale(b["time_unit"]),
                    "calls": b["iterations"], "result": texts.get(m, "")}
        for m in methods:
            if m not in seen:
                note = ("timed out after %s" % fmt_time(timeout)) if timed_out else \
                    "failed (exit status %s)" % status if status != 0 else "not registered"
                self.results[(runner, m, digits)] = {"note": note}

    def run_arq(self, methods, digits):
        extra = ["--host-overhead"] if digits == self.args.digits[0] and "Arqadd" in methods else []
        self.run_gbench("arq", "arq_bench", methods, digits, extra)

    def run_mpfr(self, methods, digits):
        self.run_gbench("mpfr", "mpfr_bench", methods, digits)

    def run_mpmath(self, methods, digits):
        lines = "".join("\t".join([m, str(digits)] + self.cases[(m, digits)]) + "\n" for m in methods)
        cmd = [sys.executable, os.path.join(self.args.source_dir, "bench", "mpmath_bench.py"),
               "--min-time", "%g" % self.args.min_time]
        timeout = self.timeout_for(methods, digits, "mpmath")
        out, timed_out, _ = run_limited(cmd, timeout, stdin_text=lines)
        seen = set()
        for line in out.splitlines():
            try:
                rec = json.loads(line)
            except ValueError:
                continue
            seen.add(rec["method"])
            if "error" in rec:
                self.results[("mpmath", rec["method"], digits)] = {"note": "error: " + rec["error"]}
                continue
            self.results[("mpmath", rec["method"], digits)] = {
                "seconds": rec["seconds"], "calls": rec["calls"], "result": rec["result"]}
        for m in methods:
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

    def run_bc(self, methods, digits):
        # bc is timed as a process reading a script of n calls, each printing
        # its result; the start-up (a script of no calls) is subtracted. n
        # grows tenfold until the calls take the minimum time, within a
        # script of about 20 MB.
        base = min(self.bc_time(digits, "", 0, 60)[0] for _ in range(5))
        least = max(self.args.min_time, 0.2)
        for m in methods:
            line = BC[m].format(*self.cases[(m, digits)])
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

    # ------------------------------------------------------------ reporting
    def seconds(self, runner, method, digits):
        return self.results.get((runner, method, digits), {}).get("seconds")

    def ratio(self, method, digits, peer):
        a, p = self.seconds("arq", method, digits), self.seconds(peer, method, digits)
        return a / p if a and p else None

    def growth(self, runner, method):
        lo, hi = self.seconds(runner, method, FIT_LOW), self.seconds(runner, method, FIT_HIGH)
        if lo and hi and lo > 0 and hi > 0:
            return math.log(hi / lo) / math.log(FIT_HIGH / FIT_LOW)
        return None

    def cell(self, runner, method, digits):
        if not self.supports(runner, method):
            return "n/a"
        return fmt_time(self.seconds(runner, method, digits))

    def table_text(self):
        out = []
        out.append("Benchmarks: time per call, text in and text out (%s)" % time.strftime("%Y-%m-%d %H:%M"))
        out.append("machine: %s, %d cores, %s" % (cpu_model(), os.cpu_count(), platform.platform()))
        for r in RUNNERS:
            out.append("  %-8s %s" % (LABEL[r] + ":", self.versions.get(r)))
        if self.overhead:
            out.append("  stand-in host cost per call (ArqgetPrecision): %s" % fmt_time(self.overhead))
        out.append("  ratio = plug-in time / peer time (above 1: the plug-in is slower); "
                   "— = not measured (over the time budget or skipped, see notes); n/a = peer has no such function")
        for digits in self.args.digits:
            out.append("")
            out.append("== %d digits ==" % digits)
            head = ["method", LABEL["arq"]]
            for p in PEERS:
                head += [LABEL[p], "ratio"]
            rows = [head]
            for m in self.methods:
                row = [m, self.cell("arq", m, digits)]
                for p in PEERS:
                    row += [self.cell(p, m, digits), fmt_ratio(self.ratio(m, digits, p))]
                rows.append(row)
            out += align(rows)
        if FIT_LOW in self.args.digits and FIT_HIGH in self.args.digits:
            out.append("")
            out.append("== cost growth: k in time ~ digits^k, fitted between %d and %d digits ==" % (FIT_LOW, FIT_HIGH))
            rows = [["method"] + ["k " + LABEL[r] for r in RUNNERS]]
            for m in self.methods:
                rows.append([m] + [("%.2f" % self.growth(r, m)) if self.growth(r, m) is not None else "—"
                                   for r in RUNNERS])
            out += align(rows)
        top = max(d for d in self.args.digits if d <= FIT_HIGH)
        worst = []  # (plug-in time / time of the fastest peer, method, that peer)
        for m in self.methods:
            ratios = [(self.ratio(m, top, p), p) for p in PEERS if self.ratio(m, top, p)]
            if ratios:
                worst.append((max(ratios)[0], m, LABEL[max(ratios)[1]]))
        worst.sort(reverse=True)
        out.append("")
        out.append("slowest relative to their best peer at %d digits: " % top +
                   ", ".join("%s (%s × %s)" % (m, fmt_ratio(r), p) for r, m, p in worst[:3]))
        notes = self.notes()
        if notes:
            out.append("")
            out.append("notes:")
            out += ["  " + n for n in notes]
        return "\n".join(out) + "\n"

    def notes(self):
        notes = []
        for (r, m, d), v in sorted(self.results.items(), key=lambda kv: (kv[0][2], kv[0][1], kv[0][0])):
            if "note" in v and not v["note"].startswith(("skipped: not measured", "skipped: plug-in not run")):
                notes.append("%s %s at %d digits: %s" % (LABEL[r], m, d, v["note"]))
        getcontext().prec = max(self.args.digits) + 50
        for (r, m, d), v in sorted(self.results.items(), key=lambda kv: (kv[0][2], kv[0][1], kv[0][0])):
            ref = self.results.get(("mpfr", m, d), {}).get("result")
            if r == "mpfr" or "result" not in v or not ref:
                continue
            agree = agreement(v["result"], ref, d)
            slack = 2 if r == "arq" else 3  # bc truncates to `scale` decimals
            if agree is None or agree < d - slack:
                notes.append("check: %s %s at %d digits agrees with MPFR to %s digits (%s vs %s)"
                             % (LABEL[r], m, d, agree, clip(v["result"]), clip(ref)))
        return notes

    def write_csv(self, path):
        head = ["method"]
        for d in self.args.digits:
            head += ["arq_s@%d" % d]
            for p in PEERS:
                head += ["%s_s@%d" % (p, d), "arq/%s@%d" % (p, d)]
        head += ["k_%s" % r for r in RUNNERS]
        with open(path, "w", newline="") as f:
            w = csv.writer(f)
            w.writerow(head)
            for m in self.methods:
                row = [m]
                for d in self.args.digits:
                    row.append(num(self.seconds("arq", m, d)))
                    for p in PEERS:
                        row += [num(self.seconds(p, m, d)), num(self.ratio(m, d, p))]
                row += [num(self.growth(r, m)) for r in RUNNERS]
                w.writerow(row)

    def write_json(self, path):
        rows = [dict(runner=r, method=m, digits=d, **{k: v for k, v in val.items() if k != "result"},
                     result=clip(val.get("result", ""), 60))
                for (r, m, d), val in sorted(self.results.items())]
        with open(path, "w") as f:
            json.dump({"versions": self.versions, "results": rows}, f, indent=1)

    def plot(self, path):
        try:
            import matplotlib
            matplotlib.use("Agg")
            import matplotlib.pyplot as plt
            import matplotlib.ticker
        except ImportError:
            return "matplotlib not available (Debian: python3-matplotlib): no plot"
        methods = [m for m in PLOTTED if m in self.methods]
        if not methods:
            return "no plotted method measured: no plot"
        cols = 3
        rows = (len(methods) + cols - 1) // cols
        fig, axes = plt.subplots(rows, cols, figsize=(4.2 * cols, 3.4 * rows), squeeze=False)
        styles = {"arq": ("o-", "tab:blue"), "mpfr": ("s--", "tab:orange"),
                  "mpmath": ("^-.", "tab:green"), "bc": ("v:", "tab:red")}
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


def unit_scale(unit):
    return {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[unit]


def num(v):
    return "" if v is None else "%.6g" % v


def clip(text, n=24):
    return text if len(text) <= n else text[:n] + "…(%d chars)" % len(text)


def align(rows):
    widths = [max(len(r[i]) for r in rows) for i in range(len(rows[0]))]
    lines = []
    for r in rows:
        cells = [r[0].ljust(widths[0])] + [c.rjust(w) for c, w in zip(r[1:], widths[1:])]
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
    ap.add_argument("--budget", type=float, help="largest predicted call time for MPFR and mpmath (s)")
    ap.add_argument("--bc-budget", type=float, help="largest predicted call time for bc (s)")
    ap.add_argument("--high-cap", type=float, default=5.0,
                    help="largest predicted call time above 10000 digits (s)")
    ap.add_argument("--timeout", type=float, help="least time-out of one plug-in process (s)")
    args = ap.parse_args()
    q = args.quick
    args.digits = [int(d) for d in args.digits.split(",")] if args.digits else ([16, 100] if q else [16, 100, 1000, 10000, 30000])
    args.digits.sort()
    args.methods = args.methods.split(",") if args.methods else None
    args.min_time = args.min_time if args.min_time is not None else (0.01 if q else 0.5)
    args.budget = args.budget if args.budget is not None else (2.0 if q else 120.0)
    args.bc_budget = args.bc_budget if args.bc_budget is not None else (1.0 if q else 10.0)
    args.timeout = args.timeout if args.timeout is not None else (120.0 if q else 900.0)
    args.out = args.out or os.path.join(args.build_dir, "bench-results")
    os.makedirs(args.out, exist_ok=True)

    load = os.getloadavg()[0]
    if load > 1.5:
        print("note: load average %.1f — other work running distorts the figures" % load, file=sys.stderr)
    b = Bench(args)
    try:
        b.setup()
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
