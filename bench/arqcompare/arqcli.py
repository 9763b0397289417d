# SPDX-License-Identifier: LGPL-3.0-or-later
"""The arq front end at the plug-in's pace: an Arqadd of two literals as a
statement of a script that arq reads, against the same call through the
stand-in host alone (arq_timer), at each precision of the run. arq is timed
as a process running a script of n such statements, less the same script
without them (start-up, the precision, one warm call), n chosen from the
host's time so that the statements take the minimum time; the runs of arq
and of the timer take turns, and the fastest of each counts."""
import math
import os
import sys
import time

from .common import align, fmt_time, run_limited

CLI_CASE = "Arqadd"
CLI, BEFORE_CLI = "arq/cli", "before/cli"
CLI_TARGET_DIGITS, CLI_TARGET = 1000, 1.2
CLI_ROUNDS = 3
CLI_SCRIPT_BYTES = 40_000_000  # the largest script written


class ArqCli:
    """The front end's row: measured, and its table with the target."""

    def cli_script(self, digits, calls):
        x, y = self.cases[(CLI_CASE, digits)]
        statement = 'Arqadd("%s", "%s")\n' % (x, y)
        path = os.path.join(self.tmp, "cli-%d-%d.arq" % (digits, calls))
        with open(path, "w") as f:
            f.write("ArqsetPrecision(%d)\n" % digits + statement * (calls + 1))
        return path

    def cli_run(self, arq, plugin, script):
        start = time.perf_counter()
        out, timed_out, status = run_limited([arq, "--plugin", plugin, script], self.args.timeout)
        elapsed = time.perf_counter() - start
        return None if timed_out or status != 0 else elapsed

    def host_time(self, plugin, digits):
        timer = os.path.join(self.bin, "arq_timer")
        out, timed_out, status = run_limited([timer, "--plugin=" + plugin, "--methods=" + CLI_CASE,
                                              "--digits=%d" % digits, "--min-time=%g" % self.args.min_time],
                                             self.args.timeout)
        for line in out.splitlines():
            f = line.split("\t")
            if len(f) >= 4 and f[0] == CLI_CASE:
                try:
                    return float(f[2])
                except ValueError:
                    return None
        return None

    def run_cli(self):
        builds = [(CLI, os.path.join(self.args.build_dir, "arq"), os.path.join(self.args.build_dir, "ArqPlugin.so"))]
        if self.args.before and os.path.exists(self.before_file("arq")):
            builds.append((BEFORE_CLI, self.before_file("arq"), self.before_file("ArqPlugin.so")))
        for digits in self.args.digits:
            if (CLI_CASE, digits) not in self.cases:
                continue
            print("-- arq front end: %s at %d digits" % (CLI_CASE, digits), file=sys.stderr, flush=True)
            for runner, arq, plugin in builds:
                if not os.path.exists(arq):
                    self.results[(runner, CLI_CASE, digits)] = {"note": "no arq in the build"}
                    continue
                host = self.host_time(plugin, digits)
                if host is None:
                    self.results[(runner, CLI_CASE, digits)] = {"note": "the host's call failed"}
                    continue
                size = sum(len(a) for a in self.cases[(CLI_CASE, digits)]) + 16
                calls = max(10, min(math.ceil(self.args.min_time / host), CLI_SCRIPT_BYTES // size))
                empty, full = self.cli_script(digits, 0), self.cli_script(digits, calls)
                best_host, best_empty, best_full = host, None, None
                for _ in range(CLI_ROUNDS):
                    e, f = self.cli_run(arq, plugin, empty), self.cli_run(arq, plugin, full)
                    h = self.host_time(plugin, digits)
                    if e is None or f is None:
                        break
                    best_empty = e if best_empty is None else min(best_empty, e)
                    best_full = f if best_full is None else min(best_full, f)
                    if h is not None:
                        best_host = min(best_host, h)
                if best_full is None:
                    self.results[(runner, CLI_CASE, digits)] = {"note": "arq failed on the script"}
                    continue
                self.results[(runner, CLI_CASE, digits)] = {
                    "seconds": max(best_full - best_empty, 0.0) / calls, "calls": calls, "host_seconds": best_host}

    def cli_text(self):
        digits = sorted({d for (r, m, d) in self.results if r == CLI})
        if not digits:
            return []
        before = any(r == BEFORE_CLI for (r, m, d) in self.results)
        out = ["", "== the arq front end: %s of two literals, a statement through arq against the call through "
                   "the host alone (arq_timer) ==" % CLI_CASE]
        out.append("  arq: a script of n statements less the same script without them, fastest of %d runs; host: "
                   "arq_timer, fastest of %d; target: within %.1f× at %d digits"
                   % (CLI_ROUNDS, CLI_ROUNDS + 1, CLI_TARGET, CLI_TARGET_DIGITS))
        head = ["digits", "host", "arq", "arq/host"] + (["before: host", "arq", "arq/host"] if before else [])
        rows = [head]
        for d in digits:
            row = [str(d)]
            for runner in [CLI] + ([BEFORE_CLI] if before else []):
                v = self.results.get((runner, CLI_CASE, d), {})
                if "seconds" in v:
                    row += [fmt_time(v["host_seconds"]), fmt_time(v["seconds"]),
                            "%.2f" % (v["seconds"] / v["host_seconds"])]
                else:
                    row += ["—", "— " + v.get("note", ""), ""]
            rows.append(row)
        out += align(rows)
        v = self.results.get((CLI, CLI_CASE, CLI_TARGET_DIGITS), {})
        if "seconds" in v:
            r = v["seconds"] / v["host_seconds"]
            out.append("  target, a statement through arq within %.1f× the call through the host at %d digits: "
                       "%.2f× — %s" % (CLI_TARGET, CLI_TARGET_DIGITS, r, "met" if r <= CLI_TARGET else "missed"))
        return out
