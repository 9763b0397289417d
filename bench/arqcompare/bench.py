# SPDX-License-Identifier: LGPL-3.0-or-later
"""One run of the comparison: its figures and the cases, the programs found
and their versions."""
import os
import platform
import shutil
import subprocess
import sys
import tempfile
import time

from .allocs import Allocs
from .instructions import Instructions
from .arqcli import ArqCli
from .common import PROGRAMS, RUNNERS, PRIME, cpu_model
from .pictures import Pictures
from .plan import Plan
from .prime import Prime
from .report import Report
from .runners import Runners
from .store import Store
from .targets import Targets



def ntl_version():
    """NTL's version from its header (the timer links no NTL of its own)."""
    try:
        with open("/usr/include/NTL/version.h") as f:
            for line in f:
                if line.startswith("#define NTL_VERSION "):
                    return line.split('"')[1]
    except OSError:
        pass
    return "?"


class Bench(Plan, Runners, Store, Targets, Report, Allocs, ArqCli, Prime, Pictures, Instructions):
    """Every figure of a run, with what measures, judges, prints and draws them."""

    def __init__(self, args):
        self.args = args
        self.bin = os.path.join(args.build_dir, "bench")
        self.tmp = tempfile.mkdtemp(prefix="arq-bench-")
        # (runner, label, digits) -> {"seconds", "calls", "result", "first"} or {"note"};
        # first calls under the runner "<runner>/first".
        self.results = {}
        self.available = {}
        self.cases = {}     # (label, digits) -> [arg texts]
        self.method = {}    # label -> method
        self.labels = []
        self.versions = {}
        self.overhead = None
        self.loads = [os.getloadavg()]
        self.prime = []     # the prime test's measurement, a row a number
        self.instructions = []  # instructions a warm call, a row a target
        self.sizes = {}     # (label, digits) -> digits of the prime test's number
        self.loaded_sizes = {}
        self.meta = {"machine": "%s, %d cores, %s" % (cpu_model(), os.cpu_count(), platform.platform()),
                     "start": time.strftime("%Y-%m-%d %H:%M")}


    def setup(self):
        arq = os.path.join(self.bin, "arq_timer")
        sel = ["--digits=" + ",".join(map(str, self.args.digits))]
        if self.args.methods:
            sel.append("--methods=" + ",".join(self.args.methods))
        out = subprocess.run([arq, "--list-cases"] + sel, check=True, capture_output=True, text=True).stdout
        for line in out.splitlines():
            f = line.split("\t")
            if f[0] not in self.labels:
                self.labels.append(f[0])
            self.method[f[0]] = f[1]
            self.cases[(f[0], int(f[2]))] = f[3:]
            if f[1] == PRIME:
                self.sizes[(f[0], int(f[2]))] = len(f[3])
        self.versions["arq"] = "ArqPlugin through rbhost, NTL %s, %s" % (ntl_version(), self.version([arq, "--version"]))
        self.available["arq"] = True
        for r, (binary, extra) in PROGRAMS.items():
            if r == "arq":
                continue
            path = os.path.join(self.bin, binary)
            self.available[r] = os.path.exists(path)
            if self.available[r]:
                self.versions[r] = self.version([path, "--version"] + extra)
        mm = [sys.executable, os.path.join(self.args.source_dir, "bench", "mpmath_bench.py")]
        v = self.version(mm + ["--version"])
        self.available["mpmath"] = v is not None
        if v:
            self.versions["mpmath"] = v
        self.available["bc"] = shutil.which("bc") is not None
        if self.available["bc"]:
            self.versions["bc"] = self.version(["bc", "--version"]).splitlines()[0]
        for r in RUNNERS:
            if not self.available[r]:
                self.versions[r] = "not available"

    @staticmethod
    def version(cmd):
        try:
            return subprocess.run(cmd, check=True, capture_output=True, text=True).stdout.strip()
        except (OSError, subprocess.CalledProcessError):
            return None
