# SPDX-License-Identifier: LGPL-3.0-or-later
"""The speed targets (bench/targets.json): ratios, the faster library,
growth exponents, the misses of each case and the summary of every target."""
import math

from .common import (FIT_HIGH, FIT_LOW, GRID_DIGITS, LABEL, LIBS, POWM, POWM_ROUNDS, PRIME, TARGETS, TEXT_METHODS,
                     TOP, fmt_time, most_at)
from .peers import GROUP

T = TARGETS["table"]
LEAN = TARGETS["lean"]
GRID_MOST = TARGETS["grid"]["most"]


class Targets:
    """The targets and the misses of each case."""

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

    def grid_ref(self, label, digits):
        """(seconds, runner) the ratio grid holds a case against: the faster
        library, but for the prime test as many GMP modular powers of its
        number as the test makes rounds, where those were measured."""
        if label == PRIME and self.seconds(POWM, label, digits):
            return self.seconds(POWM, label, digits), POWM
        return self.best_lib(label, digits)

    def grid_ratio(self, label, digits):
        ref, _ = self.grid_ref(label, digits)
        a = self.seconds("arq", label, digits)
        return a / ref if a and ref else None

    def misses(self, label, digits):
        """Targets missed by a case at a precision: [(target, text)]; None
        when the plug-in was not measured."""
        a = self.seconds("arq", label, digits)
        if a is None:
            return None
        out = []
        lib, lib_r = self.best_lib(label, digits)
        if lib and a > T["lib_most"] * lib:
            out.append(("lib", "%.2f× %s" % (a / lib, LABEL[lib_r])))
        mm = self.seconds("mpmath", label, digits)
        if mm and a > T["mpmath_most"] * mm:
            out.append(("mpmath", "%.2f× mpmath" % (a / mm)))
        mu = self.seconds("mpfr", label, digits)
        if mu:
            if a > T["mpfr_most"] * mu:
                out.append(("mpfr", "%.2f× MPFR(d), over %g×" % (a / mu, T["mpfr_most"])))
            elif lib and lib <= mu and a > mu:
                out.append(("mpfr", "%.2f× MPFR(d)" % (a / mu)))
        if digits == TOP:
            first = self.seconds("arq/first", label, digits)
            fact = self.method[label] == "Arqfact"
            most, first_most = (T["fact_time_most_s"], T["fact_first_most_s"]) if fact else \
                (T["time_most_s"], T["first_most_s"])
            if a >= most:
                out.append(("time", "%s a call ≥ %g s" % (fmt_time(a), most)))
            if first is not None and first >= first_most:
                out.append(("time", "first call %s ≥ %g s" % (fmt_time(first), first_most)))
        if label in TEXT_METHODS:
            bound = most_at(T["text_most"], digits)
            if mu and a > bound * mu:
                out.append(("text", "%.2f× MPFR(d) > %g×" % (a / mu, bound)))
        lean = self.seconds("lean", label, digits)
        bound = most_at(LEAN["most"], digits)
        if lean and bound and GROUP[self.method[label]] in LEAN["groups"] and a > bound * lean:
            out.append(("lean", "%.2f× MPFR lean > %g×" % (a / lean, bound)))
        return out

    def growth_misses(self, label):
        """[(target, text)] of the growth targets missed; None when not fitted."""
        k = self.growth("arq", label)
        if k is None:
            return None
        out = []
        _, lib_r = self.best_lib(label, FIT_HIGH)
        slack, text_slack = T["growth_lib_slack"], T["growth_text_slack"]
        if lib_r and self.growth(lib_r, label) is not None and k > self.growth(lib_r, label) + slack:
            out.append(("growth", "k %.2f > %s's %.2f + %g" % (k, LABEL[lib_r], self.growth(lib_r, label), slack)))
        if label in TEXT_METHODS and self.growth("mpfr", label) is not None and \
                k > self.growth("mpfr", label) + text_slack:
            out.append(("text growth", "k %.2f > MPFR(d)'s %.2f + %g" % (k, self.growth("mpfr", label), text_slack)))
        return out


    def summary(self):
        """The targets, each with how many cases met it and the misses."""
        out = ["== targets =="]
        lean_digits = [int(d) for d in LEAN["most"]]
        groups = [
            ("functions: at most %g× the faster library at the plug-in's bits" % T["lib_most"], "lib", None),
            ("functions: never slower than %g× mpmath" % T["mpmath_most"], "mpmath", None),
            ("functions: not slower than MPFR(d) where the faster library is not, never over %g×" % T["mpfr_most"],
             "mpfr", None),
            ("functions: at %d digits under %g s (factorial: %g s, first call %g s)"
             % (TOP, T["time_most_s"], T["fact_time_most_s"], T["fact_first_most_s"]), "time", [TOP]),
            ("text path: within %s× MPFR(d)" % ", ".join("%g (%s digits)" % (v, d) for d, v in T["text_most"].items()),
             "text", None),
            ("value methods against MPFR's lean pipeline: at most %s" % ", ".join(
                "%g× at %s digits" % (v, d) for d, v in LEAN["most"].items()), "lean", lean_digits),
        ]
        for title, target, only in groups:
            evaluated, missed = 0, {}
            for m in self.labels:
                if target == "text" and m not in TEXT_METHODS:
                    continue
                if target == "lean" and GROUP[self.method[m]] not in LEAN["groups"]:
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
            for title, target in (("growth 1000->10000 within %g of the faster library's" % T["growth_lib_slack"],
                                   "growth"),
                                  ("text path growth within %g of MPFR(d)'s" % T["growth_text_slack"], "text growth")):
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
        grid = [(m, d, self.grid_ratio(m, d)) for d in self.args.digits if d in GRID_DIGITS for m in self.labels
                if (m, d) in self.cases]
        if grid:
            over = [(m, d, r) for m, d, r in grid if r is not None and r > GRID_MOST]
            out.append("ratio grid at %s digits: every cell at most %g (%s against %d GMP modular powers) — met in "
                       "%d of %d cells" % (" and ".join(str(d) for d in GRID_DIGITS if d in self.args.digits),
                                           GRID_MOST, PRIME, POWM_ROUNDS,
                                           sum(1 for _, _, r in grid if r is not None and r <= GRID_MOST),
                                           sum(1 for _, _, r in grid if r is not None)))
            out += ["    %s at %d: %.3f" % x for x in over]
        return out
