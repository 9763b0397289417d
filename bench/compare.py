#!/usr/bin/python3
# SPDX-License-Identifier: LGPL-3.0-or-later
"""Runs the plug-in, MPFR (at the user's digits and at the plug-in's bits),
Arb (at the plug-in's bits), mpmath and bc on the same cases and prints one
table a case a row: time per call and the ratio plug-in/peer at each
precision, the first call at a new precision, the cost growth k (time ~
digits^k between 1000 and 10000 digits) and the speed targets met or missed;
in the full run (or with --prime alone) then the prime test on 1, 2, 4 and
all cores, in modular powers. Writes the table as CSV, the raw figures as
JSON and, with matplotlib, the pictures as SVG (time.svg, ratio.svg,
prime.svg); --report draws them again from earlier figures.

Called by bench/compare, which builds the programs first; see
docs/benchmarks.md. The parts are in bench/arqcompare/; this file reads the
command line and runs them.
"""
import argparse
import os
import shutil
import sys

from arqcompare.bench import Bench
from arqcompare.common import PRIME_COMPOSITES, RUNNERS

if hasattr(sys, "set_int_max_str_digits"):
    sys.set_int_max_str_digits(0)  # the prime test's numbers as Python integers

def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--quick", action="store_true", help="16 and 100 digits, short runs")
    ap.add_argument("--build-dir", required=True)
    ap.add_argument("--source-dir", required=True)
    ap.add_argument("--out", help="directory for compare.txt/.csv/.json (default BUILD/bench-results)")
    ap.add_argument("--figures", metavar="DIR",
                    help="directory for the pictures time.svg, ratio.svg, prime.svg and the figures.json they "
                         "are drawn from (default: --out)")
    ap.add_argument("--digits", help="precisions, e.g. 16,100,1000")
    ap.add_argument("--methods", help="methods, e.g. Arqsin,Arqexp")
    ap.add_argument("--min-time", type=float, help="seconds of calls per measurement")
    ap.add_argument("--repeats", type=int, help="rounds of every runner at each precision, taking turns; the fastest "
                    "counts (default 3 with --quick, else 1)")
    ap.add_argument("--instructions", action="store_true",
                    help="instructions a warm call under callgrind for bench/targets.json's cases (alone: only "
                         "those, a few minutes; with --quick or a full run: after the table)")
    ap.add_argument("--budget", type=float, help="largest predicted call time for MPFR, Arb and mpmath (s)")
    ap.add_argument("--bc-budget", type=float, help="largest predicted call time for bc (s)")
    ap.add_argument("--timeout", type=float, help="time-out of one plug-in process (s)")
    ap.add_argument("--runners", help="measure only these (of %s); with --reuse" % ",".join(RUNNERS))
    ap.add_argument("--reuse", metavar="JSON",
                    help="take the figures of the runners not measured from an earlier run's compare.json")
    ap.add_argument("--report", metavar="JSON", nargs="+",
                    help="print the tables of earlier runs' compare.json, partial.json or prime.json and draw "
                         "the pictures, measuring nothing")
    ap.add_argument("--prime", action="store_true",
                    help="only the prime test on 1, 2, 4 and all cores (the full run makes it after the table)")
    ap.add_argument("--no-prime", action="store_true", help="the full run without the prime test's measurement")
    ap.add_argument("--before", metavar="DIR",
                    help="an earlier build folder (its ArqPlugin.so and arq): its allocation counts and its arq "
                         "front end beside this build's")
    ap.add_argument("--no-allocs", action="store_true", help="without the allocation counts")
    ap.add_argument("--no-cli", action="store_true", help="without the arq front end's row")
    ap.add_argument("--prime-digits", default="969,13395,25962",
                    help="the primes: the largest Mersenne prime of at most each many digits")
    ap.add_argument("--prime-composites", default=",".join(PRIME_COMPOSITES),
                    help="composites measured too, as 2^P-C or products of such terms with '*'; 'none' for none")
    ap.add_argument("--prime-cores", default="1,2,4,all", help="core counts (taskset -c 0-(n-1)); all = no limit")
    ap.add_argument("--prime-trials", type=int, default=10, help="numTrials of the prime test")
    ap.add_argument("--prime-estimate-from", type=int, metavar="DIGITS",
                    help="from this size on, the 1-core time is computed from a 1-core call with numTrials 1, "
                         "which makes its rounds one after the other (default: measured at every size)")
    ap.add_argument("--prime-timeout", type=float, default=3600.0, help="time-out of one prime test process (s)")
    args = ap.parse_args()
    q = args.quick
    digits_given = bool(args.digits)
    only_instructions = args.instructions and not (q or args.digits or args.methods or args.report or args.prime)
    full = not (q or args.digits or args.methods or args.report or only_instructions)
    args.digits = [int(d) for d in args.digits.split(",")] if args.digits else ([16, 100] if q else [16, 100, 1000, 10000, 30000])
    args.digits.sort()
    args.methods = args.methods.split(",") if args.methods else None
    args.runners = args.runners.split(",") if args.runners else None
    args.min_time = args.min_time if args.min_time is not None else (0.01 if q else 0.2)
    args.repeats = args.repeats if args.repeats is not None else (3 if q else 1)
    args.budget = args.budget if args.budget is not None else (2.0 if q else 60.0)
    args.bc_budget = args.bc_budget if args.bc_budget is not None else (1.0 if q else 10.0)
    args.timeout = args.timeout if args.timeout is not None else (120.0 if q else 600.0)
    args.prime_digits = [int(d) for d in args.prime_digits.split(",") if d]
    args.prime_composites = [] if args.prime_composites in ("", "none") else args.prime_composites.split(",")
    args.prime_cores = [c if c == "all" else int(c) for c in args.prime_cores.split(",") if c]
    args.out = args.out or os.path.join(args.build_dir, "bench-results")
    args.figures = args.figures or args.out
    os.makedirs(args.out, exist_ok=True)

    load = os.getloadavg()[0]
    if load > 1.5 and not args.report:
        print("note: load average %.1f — other work running distorts the figures" % load, file=sys.stderr)
    b = Bench(args)
    try:
        if args.report:
            for path in args.report:
                b.load(path)
            if not digits_given and b.results:
                args.digits = b.digits_measured()
            loaded_versions = dict(b.versions)
            b.setup()
            # The files' runners count, not what this machine has installed
            # now: a runner with figures is shown with its run's version.
            for r in {key[0].split("/")[0] for key in b.results}:
                b.available[r] = True
                if r in loaded_versions:
                    b.versions[r] = loaded_versions[r]
            b.sizes.update(b.loaded_sizes)
            if b.results:
                sys.stdout.write(b.table_text())
            sys.stdout.write(b.prime_text())
            print("\n" + "\n".join(b.figures(args.figures)))
            return
        b.setup()
        if only_instructions:
            b.run_instructions()
            text = "\n".join(b.instruction_text()) + "\n"
            sys.stdout.write(text)
            with open(os.path.join(args.out, "instructions.txt"), "w") as f:
                f.write(text)
            b.write_json(os.path.join(args.out, "instructions.json"))
            # The figures beside the pictures keep their run's times; the
            # counts join them.
            existing = os.path.join(args.figures, "figures.json")
            if args.figures != args.out and os.path.exists(existing):
                counts = b.instructions
                meta = {k: v for k, v in b.meta.items() if k.startswith("instructions_")}
                b.load(existing)
                b.sizes.update(b.loaded_sizes)
                b.instructions = counts
                b.meta.update(meta)
                print("\n" + "\n".join(b.figures(args.figures)))
            print("table: %s (instructions.json beside it)" % os.path.join(args.out, "instructions.txt"))
            return
        if args.prime:
            b.run_prime()
            text = b.prime_text()
            sys.stdout.write(text)
            with open(os.path.join(args.out, "prime.txt"), "w") as f:
                f.write(text)
            b.write_json(os.path.join(args.out, "prime.json"))
            # The pictures of the table stay: the folder's earlier figures
            # are kept beside the new prime figures.
            existing = os.path.join(args.figures, "figures.json")
            if os.path.exists(existing):
                prime, meta = b.prime, dict(b.meta)
                b.load(existing)
                b.sizes.update(b.loaded_sizes)
                b.prime = prime
                b.meta.update({k: v for k, v in meta.items() if k.startswith("prime_")})
            print("\n" + "\n".join(b.figures(args.figures)))
            print("table: %s (prime.json beside it)" % os.path.join(args.out, "prime.txt"))
            return
        if args.reuse:
            meta = dict(b.meta)  # this run's, not the earlier one's
            b.load(args.reuse)
            b.meta = meta
            # what is measured now replaces the earlier figures of its runners
            b.results = {k: v for k, v in b.results.items() if k[0].split("/")[0] not in (args.runners or RUNNERS)}
            b.reused = args.reuse
            b.loads = [os.getloadavg()]
            b.prime = []
        if args.before:
            b.meta["before"] = os.path.abspath(args.before)
        b.run_all()
        if not args.no_allocs and (not args.runners or "arq" in args.runners):
            b.run_allocations()
        if not args.no_cli and (not args.runners or "arq" in args.runners):
            b.run_cli()
        if full and not args.no_prime:
            b.run_prime()
        if args.instructions:
            b.run_instructions()
        text = b.table_text() + b.prime_text()
        sys.stdout.write(text)
        with open(os.path.join(args.out, "compare.txt"), "w") as f:
            f.write(text)
        b.write_csv(os.path.join(args.out, "compare.csv"))
        b.write_json(os.path.join(args.out, "compare.json"))
        print("\n" + "\n".join(b.figures(args.figures)))
        print("table: %s (.csv, .json beside it)" % os.path.join(args.out, "compare.txt"))
    finally:
        shutil.rmtree(b.tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
