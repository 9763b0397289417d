# SPDX-License-Identifier: LGPL-3.0-or-later
"""The arq front end at the plug-in's pace: an Arqadd of two literals as a
statement of a script that arq reads, against the same call through the
stand-in host alone (arq_timer), at each precision of the run. arq is timed
as a process running a script of n such statements, less the same script
without them (start-up, the precision, one warm call), n chosen from the
host's time so that the statements take at least 0.3 s; its answers go to
a file (and, for comparison, through a pipe to this process). The runs of
arq and of the timer take turns, and the median round counts."""
import math
import os
import subprocess
import sys
import time

from .common import TARGETS, align, fmt_time, run_limited

CLI_CASE = "Arqadd"
CLI, BEFORE_CLI = "arq/cli", "before/cli"
CLI_TARGET_DIGITS, CLI_TARGET = TARGETS["cli"]["digits"], TARGETS["cli"]["most"]
CLI_ROUNDS = 5
CLI_SCRIPT_BYTES = 40_000_000  # the largest script written
# The least time of the statements of a script: the start-up subtracted
# varies by milliseconds from process to process.
CLI_MIN_TIME = 0.3


def median(values):
    v = sorted(values)
    return (v[(len(v) - 1) // 2] + v[len(v) // 2]) / 2


def cli_ratio(v):
    """A front-end row's ratio: the median of its rounds' (older figures: of
    the two medians)."""
    return v.get("ratio") or v["seconds"] / v["host_seconds"]


class ArqCli:
    """The front end's row: measured, and its table with the target."""

    def cli_script(self, digits, calls):
        x, y = self.cases[(CLI_CASE, digits)]
        statement = 'Arqadd("%s", "%s")\n' % (x, y)
        path = os.path.join(self.tmp, "cli-%d-%d.arq" % (digits, calls))
        with open(path, "w") as f:
            f.write("ArqsetPrecision(%d)\n" % digits + statement * (calls + 1))
        return path

    def cli_run(self, arq, plugin, script, pipe=False):
        """Seconds of one arq process on the script, its answers written to a
        file (or with pipe, read through a pipe by this process)."""
        cmd = [arq, "--plugin", plugin, script]
        start = time.perf_counter()
        if pipe:
            _, timed_out, status = run_limited(cmd, self.args.timeout)
        else:
            with open(os.path.join(self.tmp, "cli-out.txt"), "w") as out:
                try:
                    status = subprocess.run(cmd, stdout=out, stderr=subprocess.DEVNULL,
                                            timeout=self.args.timeout).returncode
                    timed_out = False
                except subprocess.TimeoutExpired:
                    timed_out = True
        elapsed = time.perf_counter() - start
        return None if timed_out or status != 0 else elapsed

    def host_time(self, plugin, digits):
        timer = os.path.join(self.bin, "arq_timer")
        out, timed_out, status = run_limited([timer, "--plugin=" + plugin, "--cases=" + CLI_CASE,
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
                calls = max(10, min(math.ceil(max(self.args.min_time, CLI_MIN_TIME) / host), CLI_SCRIPT_BYTES // size))
                empty, full = self.cli_script(digits, 0), self.cli_script(digits, calls)
                # Each round times the host, then arq on both scripts and
                # through the pipe; the ratio of a round is its arq over its
                # host, so that the machine's speed drifting between rounds
                # moves both; the median round counts.
                rounds, empties, failed = [], [], False
                for _ in range(CLI_ROUNDS):
                    h = self.host_time(plugin, digits)
                    e = self.cli_run(arq, plugin, empty)
                    f = self.cli_run(arq, plugin, full)
                    p = self.cli_run(arq, plugin, full, pipe=True)
                    if None in (h, e, f, p):
                        failed = True
                        break
                    empties.append(e)
                    rounds.append((h, f, p))
                if failed:
                    self.results[(runner, CLI_CASE, digits)] = {"note": "arq failed on the script"}
                    continue
                start = min(empties)
                per = [((f - start) / calls, (p - start) / calls, h) for h, f, p in rounds]
                self.results[(runner, CLI_CASE, digits)] = {
                    "seconds": median([a for a, _, _ in per]), "calls": calls,
                    "host_seconds": median([h for _, _, h in per]),
                    "pipe_seconds": median([p for _, p, _ in per]),
                    "ratio": median([a / h for a, _, h in per])}

    def cli_text(self):
        digits = sorted({d for (r, m, d) in self.results if r == CLI})
        if not digits:
            return []
        before = any(r == BEFORE_CLI for (r, m, d) in self.results)
        out = ["", "== the arq front end: %s of two literals, a statement through arq against the call through "
                   "the host alone (arq_timer) ==" % CLI_CASE]
        out.append("  arq: a script of n statements less the same script without them, its answers written to a "
                   "file; pipe: the same read through a pipe (the reader's wake-ups on top); host: arq_timer; "
                   "%d rounds, each timing the host and then arq, the median of each figure and of the rounds' "
                   "ratios; target: within %.1f× at %d digits" % (CLI_ROUNDS, CLI_TARGET, CLI_TARGET_DIGITS))
        head = ["digits", "host", "arq", "arq/host", "pipe"] + (
            ["before: host", "arq", "arq/host", "pipe"] if before else [])
        rows = [head]
        for d in digits:
            row = [str(d)]
            for runner in [CLI] + ([BEFORE_CLI] if before else []):
                v = self.results.get((runner, CLI_CASE, d), {})
                if "seconds" in v:
                    row += [fmt_time(v["host_seconds"]), fmt_time(v["seconds"]), "%.2f" % cli_ratio(v),
                            fmt_time(v.get("pipe_seconds"))]
                else:
                    row += ["—", "— " + v.get("note", ""), "", ""]
            rows.append(row)
        out += align(rows)
        v = self.results.get((CLI, CLI_CASE, CLI_TARGET_DIGITS), {})
        if "seconds" in v:
            r = cli_ratio(v)
            out.append("  target, a statement through arq within %.1f× the call through the host at %d digits: "
                       "%.2f× — %s" % (CLI_TARGET, CLI_TARGET_DIGITS, r, "met" if r <= CLI_TARGET else "missed"))
        return out
