# SPDX-License-Identifier: LGPL-3.0-or-later
"""The prime test's measurement: one ArqisItPrime call on 1, 2, 4 and all
cores, in modular powers of its number, and its table."""
import math
import os
import subprocess
import sys
import time

from .common import MERSENNE_FORMULA, PRIME, TARGETS, align, fmt_time, run_limited

POWM_MOST = TARGETS["prime"]["powm_most"]
COMPOSITE_MOST = TARGETS["prime"]["composite_most"]


class Prime:
    """The prime test on several cores."""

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
        arq = os.path.join(self.bin, "arq_timer")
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
                    os.path.join(self.bin, "arq_timer"), "--prime-call", "--number=" + formula,
                    "--plugin=" + os.path.join(self.args.build_dir, "ArqPlugin.so"),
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
                    verdict = "%.2f modular powers: %s" % (x, "met" if x <= POWM_MOST else "missed")
                out.append("  target, at most %g modular powers on at least numTrials cores: %s %s"
                           % (POWM_MOST, r["number"], verdict))
            elif "seconds" in one:
                x = cell["seconds"] / one["seconds"]
                out.append("  target, a composite on all cores at most %g× its time on one: %s %.2f× the 1-core time: %s"
                           % (COMPOSITE_MOST, r["number"], x, "met" if x <= COMPOSITE_MOST else "missed"))
        return "\n".join(out) + "\n"
