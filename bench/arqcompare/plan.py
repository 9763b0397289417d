# SPDX-License-Identifier: LGPL-3.0-or-later
"""What each runner measures at each precision: the cases it has, the
times predicted from the precisions below, the budget and the time-outs."""
import math

from .common import BC, FIRST, fmt_time


class Plan:
    """Planning: what runs, what is skipped, and the time-outs."""

    def supports(self, runner, label, digits=None):
        base = runner.split("/")[0]
        if not self.available.get(base):
            return False
        m = self.method[label]
        if base == "bc":
            return BC[m] is not None and not any("e" in a for a in self.cases.get((label, self.args.digits[0]), []))
        if base == "arb":
            return m != "ArqisItPrime"  # no such test in Arb
        if base == "limit":  # the minimal program of a 16-digit sum or difference
            return label in ("Arqadd", "Arqsub") and digits in (None, 16)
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
