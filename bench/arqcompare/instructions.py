# SPDX-License-Identifier: LGPL-3.0-or-later
"""Instructions a warm call, counted by callgrind (deterministic, so a loaded
machine gives the same figures): for the cases and precisions of
bench/targets.json's "instructions", the plug-in's handler alone (the
stand-in host's own cost a call shown apart), and beside it the same work
in MPFR (lean pipeline and mpfr_snprintf, at the plug-in's bits), Arb and
the limit program.

Each figure is the difference of two runs of the program's --run mode, N1
and N2 calls of the case: what a run does once (loading, the first call's
cache fills) drops out, and the difference over N2 - N1 is a warm call's
count. The counts are inclusive costs of functions as callgrind_annotate
prints them: the handler (`arq::<method>(`) and rbhost::Host::call( for the
plug-in, `Workspace::Call(` for the other programs."""
import os
import re
import shutil
import subprocess
import sys
import time

from .common import LABEL, PROGRAMS, TARGETS, align

N1, N2 = 20, 120
HOST_CALL = "rbhost::Host::call("
PEER_CALL = "Workspace::Call("
# The other programs counted beside the plug-in.
INSTRUCTION_PEERS = ["lean", "mpfr5", "arb", "limit"]
_LINE = re.compile(r"^\s*([\d,]+)\s+(?:\(\s*[\d.]+%\)\s+)?(.*)$")


class Instructions:
    """The instruction counts and their table."""

    def callgrind(self, cmd, functions):
        """{function pattern: inclusive instructions} of one run under
        callgrind; None when valgrind is missing or the run failed."""
        out = os.path.join(self.tmp, "callgrind.out")
        run = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + cmd,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if run.returncode != 0 or not os.path.exists(out):
            sys.stderr.write(run.stderr[-2000:])
            return None
        text = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", out],
                              capture_output=True, text=True).stdout
        os.remove(out)
        found = {}
        for line in text.splitlines():
            m = _LINE.match(line)
            if not m:
                continue
            count, name = int(m.group(1).replace(",", "")), m.group(2)
            for f in functions:
                if f in name and f not in found:  # the first line is the largest
                    found[f] = count
        return {f: found.get(f, 0) for f in functions}

    def per_call(self, cmd, functions):
        """{function: instructions a warm call} from the runs of N1 and N2 calls."""
        a = self.callgrind(cmd + ["--count=%d" % N1], functions)
        b = self.callgrind(cmd + ["--count=%d" % N2], functions)
        if a is None or b is None:
            return None
        return {f: (b[f] - a[f]) / (N2 - N1) for f in functions}

    def run_instructions(self):
        """Counts every target's case; the rows go to self.instructions."""
        self.instructions = []
        self.meta["instructions_start"] = time.strftime("%Y-%m-%d %H:%M")
        self.meta["instructions_machine"] = self.meta.get("machine")
        if not shutil.which("valgrind") or not shutil.which("callgrind_annotate"):
            print("note: no valgrind (Debian: valgrind): no instruction counts", file=sys.stderr)
            return
        plugin = os.path.join(self.args.build_dir, "ArqPlugin.so")
        for t in TARGETS["instructions"]["targets"]:
            case, digits = t["case"], t["digits"]
            method = case.split("@")[0]
            print("-- instructions: %s at %d digits" % (case, digits), file=sys.stderr, flush=True)
            # The one case of that label (a method name in --methods would take
            # all its cases, and the count would be their sum).
            sel = ["--run", "--cases=" + case, "--digits=%d" % digits]
            handler = "arq::%s(" % method
            measured = t.get("function", handler)
            got = self.per_call([os.path.join(self.bin, "arq_timer"), "--plugin=" + plugin] + sel,
                                sorted({handler, measured, HOST_CALL}))
            row = {"case": case, "digits": digits, "most": t["most"], "what": t.get("what", "the handler")}
            if got is None:
                row["note"] = "callgrind failed"
                self.instructions.append(row)
                continue
            row["arq"] = got[measured] / t.get("per_call", 1)
            if "function" not in t:
                row["host"] = got[HOST_CALL] - got[handler]
            else:
                row["function"] = t["function"]
            if "@" not in case:
                for r in INSTRUCTION_PEERS:
                    if not self.available.get(r) or not self.supports(r, case, digits):
                        continue
                    binary, extra = PROGRAMS[r]
                    peer = self.per_call([os.path.join(self.bin, binary)] + extra + sel, [PEER_CALL])
                    if peer is not None and peer[PEER_CALL] > 0:
                        row[r] = peer[PEER_CALL]
            self.instructions.append(row)
        self.meta["instructions_valgrind"] = subprocess.run(["valgrind", "--version"], capture_output=True,
                                                            text=True).stdout.strip()

    def instruction_text(self):
        rows = getattr(self, "instructions", [])
        if not rows:
            return []
        out = ["", "== instructions a warm call (callgrind; the plug-in's handler alone, the stand-in host's own "
               "cost apart) ==",
               "  measured %s on %s with %s (instruction counts do not depend on the load)" % (
                   self.meta.get("instructions_start", "?"), self.meta.get("instructions_machine") or "?",
                   self.meta.get("instructions_valgrind", "valgrind"))]
        head = ["case", "digits", "plug-in", "target", "met", "host"] + [LABEL[r] for r in INSTRUCTION_PEERS]
        table = [head]
        met = 0
        for r in rows:
            ok = r.get("arq") is not None and r["arq"] <= r["most"]
            met += ok
            table.append([r["case"] + ("" if r["what"] == "the handler" else " (%s)" % r["what"]), str(r["digits"]),
                          "%.0f" % r["arq"] if "arq" in r else r.get("note", "—"), "%d" % r["most"],
                          "yes" if ok else "no", "%.0f" % r["host"] if "host" in r else "—"]
                         + ["%.0f" % r[p] if p in r else "—" for p in INSTRUCTION_PEERS])
        out += align(table)
        out.append("  (%d of %d targets met; counts are the difference of runs of %d and %d calls over %d)"
                   % (met, len(rows), N2, N1, N2 - N1))
        return out
