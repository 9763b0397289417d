# SPDX-License-Identifier: LGPL-3.0-or-later
"""Running the measuring programs: the plug-in, MPFR, Arb and the limit
program (bench/driver.h's timing loop), their first calls in fresh
processes, mpmath and bc. At each precision the runners take turns, round
after round (the first one changes every round), and a case's figure is its
fastest round: load from elsewhere on the machine hits every runner alike
and the least disturbed round counts."""
import json
import os
import sys
import time

from .common import BC, FIRST, GRID_DIGITS, POWM, PRIME, PROGRAMS, RUNNERS, fmt_time, run_limited


class Runners:
    """The measuring programs, run and read."""

    def run_all(self):
        for digits in self.args.digits:
            print("-- %d digits" % digits, file=sys.stderr, flush=True)
            for runner in [r + "/first" for r in FIRST]:
                if self.args.runners and runner.split("/")[0] not in self.args.runners:
                    continue
                for m in self.todo(runner, digits):
                    self.run_first(runner, m, digits)
            runners = [r for r in RUNNERS if not self.args.runners or r in self.args.runners]
            for turn in range(self.args.repeats):
                for runner in runners[turn % len(runners):] + runners[:turn % len(runners)]:
                    todo = self.todo(runner, digits)
                    if not todo:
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
            self.run_powm(digits)
            self.save_partial(digits)
        self.loads.append(os.getloadavg())
        self.meta["end"] = time.strftime("%Y-%m-%d %H:%M")

    def todo(self, runner, digits):
        """The cases a runner measures at a precision now; the skipped ones
        get their note. A case measured in an earlier round is measured
        again (its fastest round counts)."""
        todo = []
        for m in self.labels:
            if (m, digits) not in self.cases or not self.supports(runner, m, digits):
                continue
            v = self.results.get((runner, m, digits))
            if v is not None and "seconds" not in v:
                continue  # failed or skipped in an earlier round
            if v is None:
                note = self.decide(runner, m, digits)
                if note:
                    self.results[(runner, m, digits)] = {"note": note}
                    continue
            todo.append(m)
        return todo

    def keep_fastest(self, key, rec):
        """A round's figure beside the earlier rounds': the fastest stays (a
        round that failed after one that measured leaves the figure)."""
        old = self.results.get(key)
        if old is None:
            self.results[key] = rec
            return
        rounds = old.get("rounds", 1) + 1
        if "seconds" in old and ("seconds" not in rec or rec["seconds"] >= old["seconds"]):
            old["rounds"] = rounds
            return
        rec["rounds"] = rounds
        self.results[key] = rec

    def run_runner(self, runner, labels, digits):
        if runner in PROGRAMS:
            binary, extra = PROGRAMS[runner]
            extra = list(extra)
            if runner == "arq":
                extra.append("--plugin=" + os.path.join(self.args.build_dir, "ArqPlugin.so"))
                if digits == self.args.digits[0] and "Arqadd" in labels:
                    extra.append("--host-overhead")
            self.run_driver(runner, binary, labels, digits, extra)
        else:
            getattr(self, "run_" + runner)(labels, digits)

    def run_powm(self, digits):
        """The prime test's reference in the ratio grid: GMP's mpz_powm of its
        number (timed in a batch, mpfr_bench --powm), times the rounds the
        test makes (the base-2 round and numTrials random ones)."""
        if digits not in GRID_DIGITS or (PRIME, digits) not in self.cases or not self.available["mpfr"]:
            return
        if self.args.runners and "mpfr" not in self.args.runners:
            return
        number, trials = self.cases[(PRIME, digits)]
        rounds = 1 + int(trials)
        formula = "2^%d-1" % int(number).bit_length()  # 2^p - 1 has p bits
        cmd = [os.path.join(self.bin, "mpfr_bench"), "--powm", "--number=" + formula,
               "--min-time=%g" % self.args.min_time]
        out, timed_out, status = run_limited(cmd, self.args.timeout)
        f = out.split()
        if timed_out or status != 0 or len(f) != 2:
            self.results[(POWM, PRIME, digits)] = {"note": "timed out" if timed_out else "failed"}
            return
        self.results[(POWM, PRIME, digits)] = {"seconds": rounds * float(f[0]), "calls": int(f[1]),
                                               "powm": float(f[0]), "rounds": rounds, "number": formula}

    def run_first(self, runner, label, digits):
        """One process: the first call of the case at this precision."""
        base = runner.split("/")[0]
        binary, extra = PROGRAMS[base]
        if base == "arq":
            extra = extra + ["--plugin=" + os.path.join(self.args.build_dir, "ArqPlugin.so")]
        cmd = [os.path.join(self.bin, binary), "--first-call", "--cases=" + label,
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

    def run_driver(self, runner, binary, labels, digits, extra=()):
        """One round of a bench/driver.h program over the cases."""
        res = os.path.join(self.tmp, "%s.txt" % runner)
        if os.path.exists(res):
            os.remove(res)
        cmd = [os.path.join(self.bin, binary), "--cases=" + ",".join(labels), "--digits=%d" % digits,
               "--results-out=" + res, "--min-time=%g" % self.args.min_time] + list(extra)
        timeout = self.timeout_for(labels, digits, runner)
        out, timed_out, status = run_limited(cmd, timeout)
        texts, warm = {}, {}
        if os.path.exists(res):
            with open(res) as f:
                for line in f:
                    m, d, w, t = line.rstrip("\n").split("\t", 3)
                    texts[m], warm[m] = t, float(w)
        seen = set()
        for line in out.splitlines():
            f = line.split("\t")
            if len(f) < 5:
                continue
            if f[0] == "host_call_overhead":
                s = float(f[2])
                self.overhead = s if self.overhead is None else min(self.overhead, s)
                continue
            m = f[0]
            if m not in labels or int(f[1]) != digits:
                continue
            seen.add(m)
            if f[2] in ("error", "missing", "failed", "bad-request"):
                rec = {"note": {"error": "error: answered an error text", "missing": "not registered"}.get(f[2], f[2])}
                if f[2] == "error" and texts.get(m):
                    rec["note"] = "error: " + texts[m]
            else:
                rec = {"seconds": float(f[2]), "calls": int(f[3]), "hash": f[4]}
                if m in texts:
                    rec["result"], rec["warm-up"] = texts[m], warm[m]
            self.keep_fastest((runner, m, digits), rec)
        for m in labels:
            if m not in seen:
                note = ("timed out after %s" % fmt_time(timeout)) if timed_out else \
                    "failed (exit status %s)" % status if status != 0 else "not measured"
                self.keep_fastest((runner, m, digits), {"note": note})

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
                self.keep_fastest(("mpmath", rec["label"], digits), {"note": "error: " + rec["error"]})
                continue
            self.keep_fastest(("mpmath", rec["label"], digits), {
                "seconds": rec["seconds"], "calls": rec["calls"], "result": rec["result"]})
        for m in labels:
            if m not in seen:
                note = ("timed out after %s" % fmt_time(timeout)) if timed_out else "failed"
                self.keep_fastest(("mpmath", m, digits), {"note": note})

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
                    self.keep_fastest(("bc", m, digits), {"note": "timed out after %s" % fmt_time(timeout)})
                    break
                work = elapsed - base
                if work >= least or calls >= most:
                    self.keep_fastest(("bc", m, digits), {"seconds": max(work, 0.0) / calls, "calls": calls,
                                                          "result": text})
                    break
                calls = min(most, calls * 10)
