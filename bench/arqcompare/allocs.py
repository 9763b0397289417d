# SPDX-License-Identifier: LGPL-3.0-or-later
"""Heap allocations per call: every case at the precisions up to 1000 digits,
counted by arq_timer_counting (arq_timer with the allocation counter linked
in) in the steady state, the plug-in's own apart from the host's; with
--before, the same for an earlier build's plug-in beside them."""
import os
import sys

from .common import align, run_limited

ALLOC_DIGITS_MAX = 1000  # counted at the run's precisions up to this one
# Runner names of the counts in the results: this build's and the earlier one's.
ALLOCS, BEFORE_ALLOCS = "arq/allocs", "before/allocs"


class Allocs:
    """Allocation counts of every case, and their table."""

    def alloc_digits(self):
        return [d for d in self.args.digits if d <= ALLOC_DIGITS_MAX]

    def run_allocations(self):
        """One counting process a plug-in, every case at every counted
        precision: an untimed call, one timed call, then the two counting runs."""
        timer = os.path.join(self.bin, "arq_timer_counting")
        digits = self.alloc_digits()
        if not digits:
            return
        plugins = [(ALLOCS, os.path.join(self.args.build_dir, "ArqPlugin.so"))]
        if self.args.before:
            plugins.append((BEFORE_ALLOCS, self.before_file("ArqPlugin.so")))
        for runner, plugin in plugins:
            for label in self.labels:
                for d in digits:
                    if (label, d) in self.cases:
                        self.results[(runner, label, d)] = {"note": "not counted"}
            if not os.path.exists(timer):
                continue
            print("-- allocations per call: %s" % plugin, file=sys.stderr, flush=True)
            cmd = [timer, "--plugin=" + plugin, "--min-time=0", "--cases=" + ",".join(self.labels),
                   "--digits=" + ",".join(map(str, digits))]
            out, timed_out, status = run_limited(cmd, self.args.timeout * len(digits))
            for line in out.splitlines():
                f = line.split("\t")
                if len(f) < 7 or (f[0], int(f[1])) not in self.cases:
                    continue
                key = (runner, f[0], int(f[1]))
                if f[2] in ("error", "missing", "failed"):
                    self.results[key] = {"note": "counting call answered: " + f[2]}
                else:
                    self.results[key] = {"plugin": float(f[5]), "host": float(f[6])}
            if timed_out or status != 0:
                for key, v in self.results.items():
                    if key[0] == runner and v.get("note") == "not counted":
                        v["note"] = "not counted: " + ("timed out" if timed_out else "exit status %s" % status)

    def before_file(self, name):
        """A file of the --before build: the folder's own, or the path given."""
        b = self.args.before
        return os.path.join(b, name) if os.path.isdir(b) else b

    def allocs(self, runner, label, digits):
        return self.results.get((runner, label, digits), {})

    def alloc_text(self):
        digits = sorted({d for (r, m, d) in self.results if r == ALLOCS})
        if not digits:
            return []
        before = any(r == BEFORE_ALLOCS for (r, m, d) in self.results)
        out = ["", "== heap allocations per call, steady state (arq_timer_counting) =="]
        out.append("  plug-in = made while the plug-in's handler runs (its code and the libraries it calls), host = "
                   "in the host's entry points it calls (the answer's string); after one untimed and one timed "
                   "call, the difference of a run of 10 calls and one of 2 over 8 (1 and 3 for calls over 10 ms)"
                   + ("; before = the plug-in of %s" % self.meta.get("before", "the --before build") if before else ""))
        head = ["case"]
        for d in digits:
            head += ["%d plug-in" % d, "host"] + (["before"] if before else [])
        rows = [head]
        fmt = lambda v: "—" if v is None else "%g" % v
        for m in self.labels:
            if not any((ALLOCS, m, d) in self.results for d in digits):
                continue
            row = [m]
            for d in digits:
                a = self.allocs(ALLOCS, m, d)
                row += [fmt(a.get("plugin")), fmt(a.get("host"))]
                if before:
                    row.append(fmt(self.allocs(BEFORE_ALLOCS, m, d).get("plugin")))
            rows.append(row)
        out += align(rows)
        for d in digits:
            counted = [self.allocs(ALLOCS, m, d)["plugin"] for m in self.labels if "plugin" in self.allocs(ALLOCS, m, d)]
            if counted:
                out.append("  %d digits: %d of %d cases make no allocation in the plug-in; at most %g"
                           % (d, sum(1 for c in counted if c == 0), len(counted), max(counted)))
        return out
