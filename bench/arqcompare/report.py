# SPDX-License-Identifier: LGPL-3.0-or-later
"""The table as printed: a section a precision, the first calls, the
growth exponents, the targets and the notes."""
from decimal import getcontext

from .common import (FIT_HIGH, FIT_LOW, LABEL, LONG_LABEL, PEERS, PRIME, RUNNERS, TOP, agreement, align, clip,
                    fmt_ratio, fmt_time, label_of)


class Report:
    """The printed table."""

    def cell(self, runner, label, digits):
        if not self.supports(runner, label, digits):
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
        out.append("  misses (targets in bench/targets.json): lib = over the bound over the faster of MPFR(5d) and "
                   "Arb(5d); mpmath = slower than mpmath; mpfr = slower than MPFR(d) where that library is not, or "
                   "over the bound; time = over the time bounds at %d digits; text = over the bound over MPFR(d) for "
                   "the arithmetic, parsing and rounding methods; lean = over the bound over MPFR's lean pipeline"
                   % TOP)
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
        out += self.instruction_text()
        out += self.alloc_text()
        out += self.cli_text()
        out.append("")
        out += self.summary()
        notes = self.notes()
        if notes:
            out.append("")
            out.append("notes:")
            out += ["  " + n for n in notes]
        return "\n".join(out) + "\n"


    def notes(self):
        notes = []
        for (r, m, d), v in sorted(self.results.items(), key=lambda kv: (kv[0][2], kv[0][1], kv[0][0])):
            if "note" in v and not v["note"].startswith(("skipped: not measured", "skipped: first call")):
                notes.append("%s %s at %d digits: %s" % (label_of(r), m, d, v["note"]))
        getcontext().prec = max(self.args.digits) + 50
        # The plug-in, Arb, MPFR lean and the limit program read their
        # arguments at the plug-in's bits (or exactly), so they are held
        # against MPFR at those bits (an ill-conditioned case
        # such as sin 1e10 magnifies the rounding of the input); the other
        # peers against MPFR at the user's digits.
        for (r, m, d), v in sorted(self.results.items(), key=lambda kv: (kv[0][2], kv[0][1], kv[0][0])):
            if r in ("mpfr", "mpfr5") or "result" not in v or r.endswith("/allocs"):
                continue
            ref_r = "mpfr5" if r in ("arq", "arb", "lean", "limit") else "mpfr"
            ref = self.results.get((ref_r, m, d), {}).get("result")
            if not ref:
                continue
            agree = agreement(v["result"], ref, d)
            slack = 1 if r == "arq" else 3  # bc truncates to `scale` decimals
            if agree is None or agree < d - slack:
                notes.append("check: %s %s at %d digits agrees with %s to %s digits (%s vs %s)"
                             % (LABEL[r], m, d, LABEL[ref_r], agree, clip(v["result"]), clip(ref)))
        return notes
