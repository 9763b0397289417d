# SPDX-License-Identifier: LGPL-3.0-or-later
"""Times the plug-in's benchmark cases in three builds side by side: the
64-bit Linux build, the i386 Linux build and ArqPlugin.dll under Wine, each
beside MPFR's lean pipeline built for the same platform, and beside each
build, when given, an earlier build's plug-in as "before" (or a second DLL
built on an older dependency cache). Every plug-in is measured by the same
program, this tree's bench/arq_timer of its platform, which loads the
plug-in through the stand-in host as arq does. GMP's own multiplication at
the plug-in's bits (arq_timer --gmp-mul) is timed in each build too: the
32-bit builds' ratio to the 64-bit one is the limit their GMP sets, shown
beside the plug-in's. Every plug-in is called through the minimal host
(arq_timer --minimal-host, bench/minimal_host.h: the handler by its
pointer, the arguments made once, the answers in one reused buffer), so
that a figure is the plug-in's own work in that build and not the stand-in
host's (whose strings and checks cost the DLL, under Wine's heap, up to
half of a 16-digit call); the minimal host's own cost a call is measured
apart in each build and shown with the table, as the instruction counts
show the host apart. --stand-in-host times through rbhost::Host instead.

  bench/compare-win32 [--methods=Arqexp,...] [--digits=16,100,10000]
                      [--min-time=0.1] [--repeats=3] [--no-dll] [--before-cache=DIR]
                      [--before=ROOT | --before-64bit=PATH --before-i386=PATH
                       --before-dll=PATH] [--out=PREFIX] [--no-build]

--before=ROOT takes the earlier plug-ins from ROOT/build, ROOT/build-i386 and
ROOT/build-win32; each --before-* names one plug-in (its file or its build
folder). The table then has an after/before column a platform. --no-dll
leaves the DLL out (Wine and the mingw-w64 build are slow to set up).

Builds what it needs first (at most ARQ_JOBS jobs, default 2):
  build-bench          64-bit, CMake with -DARQ_BUILD_BENCH=ON (bench/compare's
                       folder, ARQ_BENCH_BUILD_DIR)
  build-i386-bench     scripts/build-i386 with the platform programs alone
  build-win32-fast     the DLL on the dependency cache ARQ_WIN32_CACHE
                       (default ~/.cache/arq-win32; built by
                       scripts/win32/build-deps.sh when missing or stale)
  build-win32-before   with --before-cache=DIR: the DLL on the libraries in
                       DIR/i686, which are used as they are, never rebuilt
(ARQ_WIN32_BUILD names the first DLL's build folder instead.)

One timer process per build (and one MPFR process per platform) serves the
whole run. Case by case and precision by precision the programs take turns
(the first one changes every round), each round timing calls for
--min-time seconds, --repeats rounds; a program's figure is its fastest
round, so that load from elsewhere on the machine hits every build alike and
the least disturbed round counts. Each build's answers are compared by hash;
a difference is reported and makes the exit status 1.

The targets are bench/targets.json's: "platforms" (the DLL against the i386
build) and "lean" (every value method against MPFR's lean pipeline of its
platform).

Writes PREFIX.md (a markdown table) and PREFIX.json (default
build-bench/compare-win32) and prints the table. The prime test is left
out unless named in --methods: it is measured by bench/compare.
"""
import argparse
import json
import math
import os
import subprocess
import sys
import time

from .common import TARGETS, TRANSCENDENTAL, most_at
from .long_calls import measure as measure_long_calls
from .methods import SOURCE as ROOT
from .peers import GROUP

WIN = os.path.join(ROOT, "scripts", "win32")
PLATFORMS = ["64-bit", "i386", "DLL"]
# (platform, row key) of the after/before ratios.
PAIRS = [("64-bit", "after_per_before_64bit"), ("i386", "after_per_before_i386"), ("DLL", "after_per_before")]
LEAN = TARGETS["lean"]
DLL_PER_I386 = TARGETS["platforms"]["dll_per_i386_most"]


def run(cmd, log, env=None):
    with open(log, "w") as f:
        r = subprocess.run(cmd, stdout=f, stderr=subprocess.STDOUT, env=env, cwd=ROOT)
    if r.returncode != 0:
        sys.stderr.write(open(log).read()[-3000:])
        sys.exit(f"compare-win32: {' '.join(cmd)} failed (log: {log})")


def jobs():
    return os.environ.get("ARQ_JOBS", "2")


PROGRAM_TARGETS = ["ArqPlugin", "arq", "arq_timer", "mpfr_bench"]


def build_native(build):
    os.makedirs(build, exist_ok=True)
    run(["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DARQ_BUILD_BENCH=ON",
         "-DARQ_BUILD_TESTS=OFF"], os.path.join(build, "compare-cmake.log"))
    run(["cmake", "--build", build, "-j" + jobs(), "--target"] + PROGRAM_TARGETS,
        os.path.join(build, "compare-build.log"))


def build_i386(build):
    env = dict(os.environ, ARQ_I386_BUILD=build, ARQ_JOBS=jobs())
    os.makedirs(build, exist_ok=True)
    run([os.path.join(ROOT, "scripts", "build-i386"), "-DARQ_BUILD_BENCH=ON", "-DARQ_BENCH_TIMER_ONLY=ON",
         "-DARQ_BUILD_TESTS=OFF"], os.path.join(build, "compare-build-i386.log"), env)


def build_win32(build, prefix, cache=None):
    """The steps of scripts/test-win32 up to the binaries' check, plus the
    timer and MPFR's program. With `cache`, build-deps.sh fills it first;
    otherwise `prefix` is used as it is."""
    os.makedirs(build, exist_ok=True)
    log = os.path.join(build, "compare-build.log")
    run([os.path.join(WIN, "install-tools.sh")], log)
    if cache:
        run([os.path.join(WIN, "build-deps.sh"), cache], os.path.join(build, "compare-deps.log"),
            dict(os.environ, ARQ_JOBS=jobs()))
    run(["cmake", "-S", ROOT, "-B", build,
         "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(ROOT, "cmake", "mingw-i686-toolchain.cmake"),
         "-DARQ_WIN32_PREFIX=" + prefix, "-DCMAKE_BUILD_TYPE=Release", "-DARQ_BUILD_TESTS=OFF",
         "-DARQ_BUILD_BENCH=ON"], os.path.join(build, "compare-cmake.log"))
    run(["cmake", "--build", build, "-j" + jobs(), "--target"] + PROGRAM_TARGETS, log)
    run([os.path.join(WIN, "check-binaries.sh"), os.path.join(build, "ArqPlugin.dll"),
         os.path.join(build, "arq.exe")], os.path.join(build, "compare-check.log"))


def wine_env(build):
    env = dict(os.environ, WINEPREFIX=os.path.join(build, "wineprefix"), WINEARCH="win32", WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    return env


class Timer:
    """One --serve process of a bench/driver.h program of `build`: arq_timer
    on its own plug-in or on `plugin` (an earlier build's, timed by the same
    program), or mpfr_bench's lean pipeline (`lean`)."""

    def __init__(self, name, build, wine, plugin=None, lean=False, stand_in=False):
        self.name = name
        self.build = build
        self.wine = wine
        self.lean = lean
        exe = os.path.join(build, "bench", ("mpfr_bench" if lean else "arq_timer") + (".exe" if wine else ""))
        self.exe = exe
        self.plugin = plugin or os.path.join(build, "ArqPlugin.dll" if wine else "ArqPlugin.so")
        self.host_flags = [] if lean or stand_in else ["--minimal-host"]
        flags = ["--plugin-bits", "--text=lean"] if lean else ["--plugin=" + self.plugin] + self.host_flags
        if wine:
            env = wine_env(build)
            # wine-run makes the prefix on first use.
            subprocess.run([os.path.join(WIN, "wine-run"), exe, "--version"], env=env, check=True,
                           stdout=subprocess.PIPE)
            cmd = ["wine", exe]
        else:
            cmd = [exe]
            env = None
        self.env = env
        self.cmd = cmd
        self.version = subprocess.run(cmd + (flags if lean else []) + ["--version"], env=env,
                                      stdout=subprocess.PIPE, text=True).stdout.strip()
        self.proc = subprocess.Popen(cmd + ["--serve"] + flags, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     env=env, text=True, bufsize=1)

    def time(self, label, digits, min_time):
        self.proc.stdin.write(f"{label} {digits} {min_time}\n")
        self.proc.stdin.flush()
        line = self.proc.stdout.readline().replace("\r", "").rstrip("\n")
        if not line:
            sys.exit(f"compare-win32: the {self.name} timer stopped")
        f = line.split("\t")
        try:
            seconds = float(f[2])
        except ValueError:
            seconds = None
        return seconds, f[4] if len(f) > 4 else "-", f[2]

    def host_cost(self, min_time, stand_in=False):
        """Seconds a call of the host's own work (arq_timer --host-overhead:
        ArqgetPrecision, no strings), in a process of its own: the host the
        timer uses, or the stand-in host."""
        flags = [] if stand_in else self.host_flags
        out = subprocess.run(self.cmd + ["--plugin=" + self.plugin, "--host-overhead", "--cases=Arqpi"] + flags + [
                                         "--digits=16", "--min-time=%g" % min_time],
                             env=self.env, stdout=subprocess.PIPE, text=True).stdout
        for line in out.replace("\r", "").splitlines():
            f = line.split("\t")
            if f[0] == "host_call_overhead":
                return float(f[2])
        return None

    def gmp_mul(self, digits, min_time):
        """Seconds of GMP's mpz_mul at the plug-in's bits, by the build's
        timer (a process a call: the serve protocol times cases only)."""
        out = subprocess.run(self.cmd + ["--gmp-mul", "--digits=%d" % digits, "--min-time=%g" % min_time],
                             env=self.env, stdout=subprocess.PIPE, text=True).stdout
        for line in out.replace("\r", "").splitlines():
            f = line.split("\t")
            if len(f) >= 5 and f[0] == "gmp-mul":
                return float(f[2]), int(f[4])
        return None, None

    def close(self):
        """Ends the timer; the Wine prefix's server is ended by close_all,
        after every timer that shares the prefix."""
        self.proc.stdin.write("\n")
        self.proc.stdin.close()
        self.proc.wait()


def close_all(timers):
    for t in timers:
        t.close()
    for build in sorted({t.build for t in timers if t.wine}):
        subprocess.run(["wineserver", "-k"], env=wine_env(build), stderr=subprocess.DEVNULL)


def fmt(seconds):
    if seconds is None:
        return "–"
    if seconds < 1e-3:
        return f"{seconds * 1e6:.3g} µs"
    if seconds < 1:
        return f"{seconds * 1e3:.3g} ms"
    return f"{seconds:.3g} s"


def ratio(a, b):
    return a / b if a is not None and b is not None and b > 0 else None


def fmt_ratio(r):
    return "–" if r is None else f"{r:.2f}"


def plugin_file(path, name):
    """A plug-in given as its file or as the build folder that holds it."""
    path = os.path.abspath(path)
    found = os.path.join(path, name) if os.path.isdir(path) else path
    if not os.path.isfile(found):
        sys.exit(f"compare-win32: no plug-in {found}")
    return found


def geometric_mean(values):
    values = [v for v in values if v]
    return math.exp(sum(map(math.log, values)) / len(values)) if values else None


def target_line(title, rows, value, most_of):
    """"Target, TITLE: met|missed (met in n of m) (over: ...)." over the rows
    a target applies to (most_of(row) not None)."""
    judged = [r for r in rows if most_of(r) is not None]
    if not judged:
        return None
    over = [r for r in judged if value(r) is None or value(r) > most_of(r)]
    return (f"Target, {title}: {'met' if not over else 'missed'} (met in {len(judged) - len(over)} of {len(judged)})"
            + (" (over: " + ", ".join(f"{r['case']}@{r['digits']} {fmt_ratio(value(r))}" for r in over) + ")"
               if over else "") + ".")


def long_calls(a):
    """bench/compare-win32 --long-calls: the builds named, then long_calls.measure."""
    native = os.environ.get("ARQ_BENCH_BUILD_DIR") or os.path.join(ROOT, "build-bench")
    cache = os.environ.get("ARQ_WIN32_CACHE") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "arq-win32")
    dll = os.environ.get("ARQ_WIN32_BUILD") or os.path.join(ROOT, "build-win32-fast")
    i386 = os.path.join(ROOT, "build-i386-bench")
    builds = []
    for name in a.builds.split(","):
        if name == "64-bit":
            if not a.no_build:
                build_native(native)
            builds.append((name, [os.path.join(native, "bench", "arq_timer"),
                                  "--plugin=" + os.path.join(native, "ArqPlugin.so")], None))
        elif name == "i386":
            if not a.no_build:
                build_i386(i386)
            builds.append((name, [os.path.join(i386, "bench", "arq_timer"),
                                  "--plugin=" + os.path.join(i386, "ArqPlugin.so")], None))
        elif name == "DLL":
            if not a.no_build:
                build_win32(dll, os.path.join(cache, "i686"), cache)
            env = wine_env(dll)
            exe = os.path.join(dll, "bench", "arq_timer.exe")
            subprocess.run([os.path.join(WIN, "wine-run"), exe, "--version"], env=env, check=True,
                           stdout=subprocess.PIPE)
            builds.append((name, ["wine", exe, "--plugin=" + os.path.join(dll, "ArqPlugin.dll")], env))
        else:
            sys.exit("compare-win32: --builds names 64-bit, i386 or DLL, not " + name)
    try:
        return measure_long_calls(builds, a.out + "-long-calls.json", a.figures, not a.no_prime)
    finally:
        if any(name == "DLL" for name, _, _ in builds):
            subprocess.run(["wineserver", "-k"], env=wine_env(dll), stderr=subprocess.DEVNULL)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--methods", default="", help="methods or case labels, comma-separated (default: all "
                    "but ArqisItPrime)")
    ap.add_argument("--digits", default="16,100,10000")
    ap.add_argument("--min-time", type=float, default=0.1, help="seconds of calls per round (default 0.1)")
    ap.add_argument("--repeats", type=int, default=3, help="rounds per case and build (default 3)")
    ap.add_argument("--no-dll", action="store_true", help="the Linux builds alone")
    ap.add_argument("--before-cache", default="", help="a dependency cache (DIR/i686) for a second DLL")
    ap.add_argument("--before-64bit", default="", metavar="PATH",
                    help="an earlier 64-bit plug-in (its file or build folder), timed as \"64-bit before\"")
    ap.add_argument("--before-i386", default="", metavar="PATH", help="an earlier i386 plug-in, \"i386 before\"")
    ap.add_argument("--before-dll", default="", metavar="PATH", help="an earlier ArqPlugin.dll, \"DLL before\"")
    ap.add_argument("--before", default="", metavar="ROOT",
                    help="an earlier tree's builds: ROOT/build, ROOT/build-i386 and ROOT/build-win32 for the three "
                         "options above (those given alone win)")
    native = os.environ.get("ARQ_BENCH_BUILD_DIR") or os.path.join(ROOT, "build-bench")
    ap.add_argument("--out", default=os.path.join(native, "compare-win32"))
    ap.add_argument("--no-build", action="store_true", help="use the build folders as they are")
    ap.add_argument("--stand-in-host", action="store_true",
                    help="time the plug-ins through the stand-in host (rbhost::Host) instead of the minimal host")
    ap.add_argument("--long-calls", action="store_true",
                    help="the long calls alone, first call and later one, each build in turn (long_calls.py)")
    ap.add_argument("--no-prime", action="store_true", help="with --long-calls: without the prime test's calls")
    ap.add_argument("--builds", default="DLL,64-bit", help="with --long-calls: the builds (default DLL,64-bit)")
    ap.add_argument("--figures", default="", metavar="DIR",
                    help="with --long-calls: write the rows into DIR/figures.json")
    a = ap.parse_args(argv)
    started = time.time()
    if a.long_calls:
        return long_calls(a)
    if a.before:
        for attr, sub in (("before_64bit", "build"), ("before_i386", "build-i386"), ("before_dll", "build-win32")):
            if not getattr(a, attr) and os.path.isdir(os.path.join(a.before, sub)):
                setattr(a, attr, os.path.join(a.before, sub))
    if a.before_cache and a.before_dll:
        sys.exit("compare-win32: --before-cache and --before-dll both name the DLL before")
    platforms = PLATFORMS[:2] if a.no_dll else PLATFORMS

    i386 = os.path.join(ROOT, "build-i386-bench")
    cache = os.environ.get("ARQ_WIN32_CACHE") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "arq-win32")
    after = os.environ.get("ARQ_WIN32_BUILD") or os.path.join(ROOT, "build-win32-fast")
    before = os.path.join(ROOT, "build-win32-before")
    if not a.no_build:
        print("compare-win32: building (%s)" % ", ".join(platforms), flush=True)
        build_native(native)
        build_i386(i386)
        if "DLL" in platforms:
            build_win32(after, os.path.join(cache, "i686"), cache)
            if a.before_cache:
                build_win32(before, os.path.join(os.path.abspath(a.before_cache), "i686"))

    # The case labels, in table order, from the timer's own table.
    listing = subprocess.run([os.path.join(native, "bench", "arq_timer"), "--list-cases", "--digits=16"]
                             + (["--methods=" + a.methods] if a.methods else []),
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if listing.returncode != 0:
        sys.exit("compare-win32: " + listing.stderr.strip())
    labels = [line.split("\t")[0] for line in listing.stdout.splitlines() if line]
    method = {line.split("\t")[0]: line.split("\t")[1] for line in listing.stdout.splitlines() if line}
    if not a.methods:
        labels = [l for l in labels if method[l] != "ArqisItPrime"]
    digits = [int(d) for d in a.digits.split(",") if d]

    # Each earlier plug-in is timed by this build's timer of its platform, so
    # that before and after differ in the plug-in alone.
    timers = [Timer("64-bit", native, False, stand_in=a.stand_in_host)]
    if a.before_64bit:
        timers.append(Timer("64-bit before", native, False, plugin_file(a.before_64bit, "ArqPlugin.so"),
                            stand_in=a.stand_in_host))
    timers.append(Timer("i386", i386, False, stand_in=a.stand_in_host))
    if a.before_i386:
        timers.append(Timer("i386 before", i386, False, plugin_file(a.before_i386, "ArqPlugin.so"),
                            stand_in=a.stand_in_host))
    if "DLL" in platforms:
        timers.append(Timer("DLL", after, True, stand_in=a.stand_in_host))
        if a.before_cache:
            timers.append(Timer("DLL before", before, True, stand_in=a.stand_in_host))
        elif a.before_dll:
            timers.append(Timer("DLL before", after, True, plugin_file(a.before_dll, "ArqPlugin.dll"),
                                stand_in=a.stand_in_host))
    builds = {"64-bit": native, "i386": i386, "DLL": after}
    leans = [Timer(p + " MPFR lean", builds[p], p == "DLL", lean=True) for p in platforms]
    plugin_names = [t.name for t in timers]
    everyone = timers + leans
    names = [t.name for t in everyone]
    print("compare-win32: " + "; ".join(f"{t.name}: {t.version}" for t in everyone), flush=True)

    # The host's own cost a call in each build (its fastest of the rounds),
    # shown apart.
    host, stand_in = {}, {}
    for k in range(a.repeats):
        for t in timers[k % len(timers):] + timers[:k % len(timers)]:
            for table, flag in ((host, a.stand_in_host), (stand_in, True)):
                s = t.host_cost(a.min_time, flag)
                if s is not None and (t.name not in table or s < table[t.name]):
                    table[t.name] = s

    rows = []
    mismatches = []
    turn = 0
    for label in labels:
        for d in digits:
            best = {n: None for n in names}
            hashes = {}
            notes = {}
            for _ in range(a.repeats):
                order = everyone[turn % len(everyone):] + everyone[:turn % len(everyone)]
                turn += 1
                for t in order:
                    s, h, raw = t.time(label, d, a.min_time)
                    if not t.lean:
                        hashes.setdefault(t.name, h)
                    if s is None:
                        notes[t.name] = raw
                    elif best[t.name] is None or s < best[t.name]:
                        best[t.name] = s
            same = len(set(hashes.values())) == 1
            if not same:
                mismatches.append(f"{label} at {d}: " + ", ".join(f"{n} {h}" for n, h in hashes.items()))
            row = {"case": label, "method": method[label], "digits": d, "seconds": best,
                   "answers_equal": same, "notes": notes}
            row["i386_per_64bit"] = ratio(best["i386"], best["64-bit"])
            if "DLL" in best:
                row["dll_per_64bit"] = ratio(best["DLL"], best["64-bit"])
                row["dll_per_i386"] = ratio(best["DLL"], best["i386"])
            for p in platforms:
                row[f"per_lean_{p}"] = ratio(best[p], best[p + " MPFR lean"])
            if "DLL before" in best:
                row["before_per_64bit"] = ratio(best["DLL before"], best["64-bit"])
                row["before_per_i386"] = ratio(best["DLL before"], best["i386"])
            for platform, key in PAIRS:
                if platform + " before" in best:
                    row[key] = ratio(best[platform], best[platform + " before"])
            rows.append(row)
            print(f"  {label:22} {d:6} " + "  ".join(f"{n} {fmt(best[n])}" for n in names), flush=True)

    # GMP's own multiplication at the plug-in's bits, the builds taking turns.
    gmp = []
    by_name = {t.name: t for t in timers}
    for d in digits:
        best, bits = {p: None for p in platforms}, None
        for k in range(a.repeats):
            order = platforms[k % len(platforms):] + platforms[:k % len(platforms)]
            for p in order:
                s, b = by_name[p].gmp_mul(d, a.min_time)
                bits = b or bits
                if s is not None and (best[p] is None or s < best[p]):
                    best[p] = s
        g = {"digits": d, "bits": bits, "seconds": best, "i386_per_64bit": ratio(best["i386"], best["64-bit"])}
        if "DLL" in best:
            g["dll_per_64bit"] = ratio(best["DLL"], best["64-bit"])
        gmp.append(g)
    close_all(everyone)

    columns = [("i386_per_64bit", "i386/64-bit")]
    if "DLL" in platforms:
        columns += [("dll_per_64bit", "DLL/64-bit"), ("dll_per_i386", "DLL/i386")]
    columns += [(f"per_lean_{p}", f"{p}/MPFR lean") for p in platforms]
    if a.before_cache:
        columns += [("before_per_64bit", "DLL before/64-bit"), ("before_per_i386", "DLL before/i386")]
    columns += [(key, f"{platform} after/before") for platform, key in PAIRS if platform + " before" in names]
    head = ["case", "digits"] + names + [title for _, title in columns]
    md = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for r in rows:
        cells = [r["case"], str(r["digits"])] + [fmt(r["seconds"][n]) for n in names]
        cells += ["–" if r.get(k) is None else f"{r[k]:.2f}" for k, _ in columns]
        if not r["answers_equal"]:
            cells[0] += " (answers differ)"
        md.append("| " + " | ".join(cells) + " |")
    # GMP's own ratios beside the plug-in's geometric means at each precision.
    ratio_keys = [("i386_per_64bit", "i386/64-bit")] + ([("dll_per_64bit", "DLL/64-bit")] if "DLL" in platforms else [])
    head = ["digits", "bits"] + [f"GMP {p}" for p in platforms]
    for _, title in ratio_keys:
        head += [f"GMP {title}", f"plug-in {title} (functions)", f"plug-in {title} (others)"]
    md += ["", "GMP's own multiplication (mpz_mul) at the plug-in's bits, each build's GMP, beside the plug-in:", "",
           "| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for g in gmp:
        cells = [str(g["digits"]), str(g["bits"])] + [fmt(g["seconds"][p]) for p in platforms]
        for key, _ in ratio_keys:
            for group, pick in (("functions", True), ("others", False)):
                g[f"plugin_{key}_{group}"] = geometric_mean([r.get(key) for r in rows if r["digits"] == g["digits"]
                                                             and (r["method"] in TRANSCENDENTAL) == pick])
            cells += [fmt_ratio(g.get(key)), fmt_ratio(g[f"plugin_{key}_functions"]),
                      fmt_ratio(g[f"plugin_{key}_others"])]
        md.append("| " + " | ".join(cells) + " |")
    md.append("")
    md.append("(the plug-in through the %s; the host's own cost a call, measured apart with "
              "arq_timer --host-overhead: " % ("stand-in host" if a.stand_in_host else "minimal host")
              + ", ".join(f"{n} {fmt(host.get(n))}" for n in plugin_names)
              + ("; the stand-in host's, without strings: "
                 + ", ".join(f"{n} {fmt(stand_in.get(n))}" for n in plugin_names) if not a.stand_in_host else "")
              + ")")
    md.append("")
    md.append("(the plug-in's ratios: geometric means over the elementary and special functions, and over the other "
              "cases, at that precision)")
    # Geometric means of the ratios per precision, the transcendental
    # functions and the rest apart.
    means = []
    keys = [(k, t) for k, t in columns if not k.startswith("before_per")]
    for d in digits:
        for group, pick in (("transcendental", True), ("others", False)):
            parts = []
            for key, name in keys:
                v = geometric_mean([r.get(key) for r in rows if r["digits"] == d
                                    and (r["method"] in TRANSCENDENTAL) == pick])
                if v:
                    parts.append(f"{name} {v:.2f}")
            if parts:
                means.append(f"- {d} digits, {group}: " + ", ".join(parts))
    targets = []
    if "DLL" in platforms:
        targets.append(target_line("the DLL no slower than the i386 build", rows, lambda r: r.get("dll_per_i386"),
                                   lambda r: most_at(DLL_PER_I386, r["digits"])))
    for p in platforms:
        targets.append(target_line(
            f"{p}, every value method against MPFR's lean pipeline at most "
            + ", ".join(f"{v}x at {k} digits" for k, v in LEAN["most"].items()), rows,
            lambda r, p=p: r.get(f"per_lean_{p}"),
            lambda r: most_at(LEAN["most"], r["digits"]) if GROUP[r["method"]] in LEAN["groups"] else None))
    targets = [t for t in targets if t]
    load = os.getloadavg()
    summary = [
        "",
        "Geometric means of the ratios:",
        "",
    ] + means + [
        "",
        "Builds: " + "; ".join(f"{t.name}: {t.version}" for t in everyone) + ".",
        f"Fastest of {a.repeats} rounds of {a.min_time} s per case and program, the programs taking turns; "
        f"load average at the end {load[0]:.1f} (1 min), {load[1]:.1f} (5 min) on {os.cpu_count()} CPUs; "
        f"{time.time() - started:.0f} s in all.",
        "Answers: " + ("the same in every build." if not mismatches else "DIFFER: " + "; ".join(mismatches)),
    ] + targets
    text = "\n".join(md + summary) + "\n"
    os.makedirs(os.path.dirname(os.path.abspath(a.out)), exist_ok=True)
    with open(a.out + ".md", "w") as f:
        f.write(text)
    with open(a.out + ".json", "w") as f:
        json.dump({"builds": {t.name: t.version for t in everyone}, "host_cost": host, "stand_in_host_cost": stand_in,
                   "host": "stand-in" if a.stand_in_host else "minimal", "min_time": a.min_time,
                   "repeats": a.repeats, "load_average": load, "rows": rows, "gmp_mul": gmp,
                   "slower_than_i386": [f"{r['case']}@{r['digits']}" for r in rows
                                        if (r.get("dll_per_i386") or 0) > 1.0],
                   "answer_mismatches": mismatches, "targets": targets}, f, indent=1)
    print()
    print(text, end="")
    print(f"compare-win32: wrote {a.out}.md and {a.out}.json")
    return 1 if mismatches else 0
