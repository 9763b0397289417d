# SPDX-License-Identifier: LGPL-3.0-or-later
"""The figures on disk: loading earlier runs, the partial file after each
precision, the JSON and CSV of a run."""
import csv
import json
import os
import sys
import time

from .allocs import ALLOCS, BEFORE_ALLOCS
from .common import PEERS, RUNNERS, TARGETS, clip, num


class Store:
    """Loading and writing the figures."""

    def load(self, path):
        """The figures of an earlier run (compare.json, partial.json,
        prime.json or figures.json)."""
        with open(path) as f:
            data = json.load(f)
        for row in data.get("results", []):
            key = (row.pop("runner"), row.pop("case"), row.pop("digits"))
            row.pop("result", None)  # clipped: not for the check of the digits
            self.results[key] = row
        if data.get("results"):
            self.loads = [tuple(l) for l in data.get("loads", [])] or self.loads
            meta = data.get("meta", {})
            # Every run whose figures these are, with the precisions it gave,
            # so that a picture of figures merged from several runs names
            # each run's date.
            runs = meta.get("runs") or [{"start": meta.get("start"), "machine": meta.get("machine"),
                                         "digits": sorted({r["digits"] for r in data["results"]})}]
            self.meta.update(meta)
            self.runs = [r for r in getattr(self, "runs", []) if r not in runs] + runs
        self.versions.update(data.get("versions", {}))
        if data.get("results"):  # the prime test's numbers of that run
            self.loaded_sizes.update({(s["case"], s["digits"]): s["size"] for s in data.get("sizes", [])})
        if data.get("instructions"):
            self.instructions = data["instructions"]
        if data.get("long_calls"):
            self.long_calls = data["long_calls"]
        if data.get("prime"):
            self.prime = data["prime"]
            m = data.get("meta", {})
            self.meta.update({k: v for k, v in m.items() if k.startswith("prime_")})
            self.meta.setdefault("prime_machine", m.get("machine"))

    def runs_of_figures(self):
        """[{start, machine, digits}] of the runs whose figures these are: the
        loaded files' (--report), else this run's."""
        return getattr(self, "runs", None) or [{"start": self.meta.get("start"), "machine": self.meta.get("machine"),
                                                "digits": self.digits_measured()}]

    def digits_measured(self):
        return sorted({d for (r, m, d) in self.results})

    def save_partial(self, digits, name="partial.json"):
        """Every figure so far, after each precision, so an interrupted run
        keeps what it measured."""
        path = os.path.join(self.args.out, name)
        self.write_json(path)
        print("   (%s; figures so far in %s)" % (time.strftime("%H:%M:%S"), path), file=sys.stderr, flush=True)


    def write_csv(self, path):
        head = ["case"]
        for d in self.args.digits:
            head += ["arq_s@%d" % d, "arq_first_s@%d" % d]
            for p in PEERS:
                head += ["%s_s@%d" % (p, d), "arq/%s@%d" % (p, d)]
            head += ["arb_first_s@%d" % d, "mpfr5_first_s@%d" % d, "misses@%d" % d]
        head += ["k_%s" % r for r in RUNNERS] + ["growth_misses"]
        counted = self.alloc_digits()
        head += sum([["allocs_plugin@%d" % d, "allocs_host@%d" % d, "allocs_plugin_before@%d" % d] for d in counted], [])
        with open(path, "w", newline="") as f:
            w = csv.writer(f)
            w.writerow(head)
            for m in self.labels:
                row = [m]
                for d in self.args.digits:
                    row += [num(self.seconds("arq", m, d)), num(self.seconds("arq/first", m, d))]
                    for p in PEERS:
                        row += [num(self.seconds(p, m, d)), num(self.ratio(m, d, p))]
                    miss = self.misses(m, d)
                    row += [num(self.seconds("arb/first", m, d)), num(self.seconds("mpfr5/first", m, d)),
                            "" if miss is None else "; ".join(text for _, text in miss) or "ok"]
                gm = self.growth_misses(m)
                row += [num(self.growth(r, m)) for r in RUNNERS]
                row.append("" if gm is None else "; ".join(text for _, text in gm) or "ok")
                for d in counted:
                    row += [num(self.allocs(ALLOCS, m, d).get("plugin")), num(self.allocs(ALLOCS, m, d).get("host")),
                            num(self.allocs(BEFORE_ALLOCS, m, d).get("plugin"))]
                w.writerow(row)

    def write_json(self, path, compact=False):
        """Every figure. compact: without the result texts, a row a line (the
        figures the pictures are drawn from, kept beside them)."""
        rows = [dict(runner=r, case=m, digits=d, **{k: v for k, v in val.items() if k != "result"},
                     **({} if compact else {"result": clip(val.get("result", ""), 60)}))
                for (r, m, d), val in sorted(self.results.items())]
        sizes = [{"case": m, "digits": d, "size": n} for (m, d), n in sorted(self.sizes.items()) if self.results]
        head = {"meta": dict(self.meta, runs=self.runs_of_figures()), "versions": self.versions, "loads": self.loads, "sizes": sizes,
                "prime": self.prime, "instructions": self.instructions,
                "long_calls": getattr(self, "long_calls", None) or {},
                "targets": {k: v for k, v in TARGETS.items() if k != "about"}}
        with open(path, "w") as f:
            if not compact:
                json.dump(dict(head, results=rows), f, indent=1)
                return
            f.write("{\n")
            for k, v in head.items():
                f.write("%s: %s,\n" % (json.dumps(k), json.dumps(v, sort_keys=True)))
            f.write('"results": [\n%s\n]}\n' % ",\n".join(json.dumps(r, sort_keys=True) for r in rows))
