# SPDX-License-Identifier: LGPL-3.0-or-later
"""The pictures, drawn with matplotlib as SVG: time per call against digits,
the ratio grid and the prime test. The same figures give the same bytes."""
import math
import os
import textwrap

from .common import LABEL, PLOTTED, PLOTTED_RUNNERS, POWM, POWM_ROUNDS, PRIME, TARGETS, fmt_time


class Pictures:
    """The three pictures."""

    def figures(self, folder):
        """Draws time.svg, ratio.svg and (with the prime test's figures)
        prime.svg in folder, and writes figures.json beside them, the
        figures they are drawn from. The same figures give the same bytes:
        fixed hash salt, no date, text as text. Returns the messages."""
        try:
            import matplotlib
            matplotlib.use("Agg")
            import matplotlib.pyplot as plt
        except ImportError:
            return ["matplotlib not available (Debian: python3-matplotlib): no pictures"]
        self.keep_separate_measurements(os.path.join(folder, "figures.json"))
        matplotlib.rcParams.update({"svg.hashsalt": "arq-bench", "svg.fonttype": "none",
                                    "font.family": "DejaVu Sans", "font.size": 9})
        os.makedirs(folder, exist_ok=True)
        done = []
        for name, draw in (("time.svg", self.draw_time), ("ratio.svg", self.draw_ratio),
                           ("prime.svg", self.draw_prime)):
            fig = draw(plt)
            if fig is None:
                continue
            path = os.path.join(folder, name)
            fig.savefig(path, format="svg", metadata={"Date": None})
            plt.close(fig)
            done.append(path)
        if not done:
            return ["nothing to draw"]
        self.write_json(os.path.join(folder, "figures.json"), compact=True)
        return ["pictures: " + ", ".join(done) + " (figures in %s)" % os.path.join(folder, "figures.json")]

    def keep_separate_measurements(self, path):
        """The prime test's measurement, the instruction counts and the long
        calls through each build (bench/compare-win32 --long-calls) are runs
        of their own (their own dates): a run that did not make one of them
        keeps that of the figures file it replaces."""
        if not os.path.exists(path):
            return
        import json
        with open(path) as f:
            old = json.load(f)
        if not getattr(self, "long_calls", None) and old.get("long_calls"):
            self.long_calls = old["long_calls"]
        if self.prime and self.instructions:
            return
        meta = old.get("meta", {})
        if not self.prime and old.get("prime"):
            self.prime = old["prime"]
            self.meta.update({k: v for k, v in meta.items() if k.startswith("prime_")})
        if not self.instructions and old.get("instructions"):
            self.instructions = old["instructions"]
            self.meta.update({k: v for k, v in meta.items() if k.startswith("instructions_")})

    @staticmethod
    def wrapped(text, width_in, fontsize):
        """text broken into lines that fit width_in inches at fontsize
        points (DejaVu Sans: about 0.58 em a character), each paragraph
        apart; (text, line count)."""
        chars = max(20, int(width_in * 72 / (fontsize * 0.58)))
        lines = [l for para in text.split("\n") for l in (textwrap.wrap(para, chars) or [""])]
        return "\n".join(lines), len(lines)

    def subtitle(self):
        """The machine and date of every run the points come from (with its
        precisions when there are several), and the load average of the
        last."""
        runs = [r for r in self.runs_of_figures() if r.get("start")]
        if not runs:
            return ""
        def digits(r):
            return ", ".join(map(str, r.get("digits") or []))
        if len(runs) == 1:
            text = "%s, %s" % ((runs[0].get("machine") or "").split(",")[0], runs[0]["start"])
        else:
            text = "; ".join("%s digits: %s, %s" % (digits(r), (r.get("machine") or "").split(",")[0], r["start"])
                             for r in runs)
        loads = getattr(self, "loads", None)
        if loads and len(runs) == 1:
            text += ", load average %s to %s" % ("%.1f" % loads[0][0], "%.1f" % loads[-1][0])
        return text

    def draw_time(self, plt):
        import matplotlib.ticker
        methods = [m for m in PLOTTED if self.measured("arq", m)]
        if not methods:
            return None
        digits = self.digits_measured()
        cols = min(3, len(methods))
        rows = (len(methods) + cols - 1) // cols
        fig_width = 3.3 * cols
        title, title_lines = self.wrapped("Time per call against digits (log-log), text in and text out"
                                          + (" — " + self.subtitle() if self.subtitle() else ""), fig_width, 11)
        head = 0.22 * title_lines
        fig, axes = plt.subplots(rows, cols, figsize=(fig_width, 2.7 * rows + 0.6 + head), squeeze=False)
        styles = {"arq": ("o-", "#1f4e9c", 4.0), "arb": ("D-", "#9a4fb8", 1.2), "mpfr5": ("s-", "#b5651d", 1.2),
                  "lean": ("v-.", "#7a3b0d", 1.0), "mpfr": ("s--", "#e39a3b", 1.0), "mpmath": ("^:", "#3a923a", 1.0)}
        for ax, m in zip(axes.flat, methods):
            # The plug-in first, a wide pale band beneath, the libraries on
            # top in thin lines: a library whose figures equal the plug-in's
            # stays in sight along the band.
            for r in PLOTTED_RUNNERS:
                pts = self.measured(r, m)
                if pts:
                    style, colour, width = styles[r]
                    ax.plot([p[0] for p in pts], [p[1] for p in pts], style, color=colour, lw=width,
                            ms=3.5 if r != "arq" else 6, label=LABEL[r], zorder=2 if r == "arq" else 3,
                            alpha=0.45 if r == "arq" else 1.0)
            ax.set_xscale("log")
            ax.set_yscale("log")
            ax.set_xticks(digits)
            ax.set_xticklabels(["%dk" % (d // 1000) if d >= 1000 and d % 1000 == 0 else str(d) for d in digits])
            ax.xaxis.set_minor_locator(matplotlib.ticker.NullLocator())
            ax.yaxis.set_major_locator(matplotlib.ticker.LogLocator(base=10, numticks=12))
            ax.yaxis.set_major_formatter(matplotlib.ticker.FuncFormatter(lambda v, _: fmt_time(v).replace(" ", "")))
            ax.yaxis.set_minor_formatter(matplotlib.ticker.NullFormatter())
            ax.set_title(m, fontsize=10)
            ax.grid(True, which="major", alpha=0.3)
        for ax in axes[-1]:
            ax.set_xlabel("digits")
        for ax in axes[:, 0]:
            ax.set_ylabel("time per call")
        for ax in list(axes.flat)[len(methods):]:
            ax.axis("off")
        handles = {}
        for r in PLOTTED_RUNNERS:
            for ax in axes.flat:
                for h, l in zip(*ax.get_legend_handles_labels()):
                    if l == LABEL[r]:
                        handles.setdefault(l, h)
        labels = {LABEL["arq"]: "plug-in", LABEL["arb"]: "Arb at the plug-in's bits",
                  LABEL["mpfr5"]: "MPFR at the plug-in's bits", LABEL["lean"]: "MPFR lean (mpfr_get_str)",
                  LABEL["mpfr"]: "MPFR at the user's digits", LABEL["mpmath"]: "mpmath"}
        # The legend in as many columns as the width holds (about 2 inches
        # an entry), its rows below the panels.
        ncol = max(1, min(len(handles), int(fig_width / 2.0)))
        legend_rows = (len(handles) + ncol - 1) // ncol
        height = fig.get_figheight()
        fig.set_figheight(height + 0.2 * (legend_rows - 1))
        height = fig.get_figheight()
        fig.legend(list(handles.values()), [labels[l] for l in handles], loc="lower center", ncol=ncol,
                   frameon=False)
        fig.suptitle(title, fontsize=11)
        fig.tight_layout(rect=(0, (0.1 + 0.2 * legend_rows) / height, 1, 1))
        return fig

    def draw_ratio(self, plt):
        import matplotlib.colors
        import numpy as np
        digits = self.digits_measured()
        labels = [m for m in self.labels if any(self.seconds("arq", m, d) for d in digits)]
        if not labels or not digits:
            return None
        lo, hi = 0.5, 2.0
        values = np.full((len(labels), len(digits)), np.nan)
        for i, m in enumerate(labels):
            for j, d in enumerate(digits):
                r = self.grid_ratio(m, d)
                if r:
                    values[i, j] = r
        # The cells set the width, at least enough for the title's lines to
        # be read; the title and the footnote are wrapped to the width.
        width = max(4.6, 2.6 + 0.95 * len(digits))
        notes = "below 1 (blue): the plug-in is faster; above 1 (red): slower; — not measured"
        if any(m == PRIME for m, _ in self.sizes):
            notes += "\n* the prime test, against %s; its numbers have " % self.prime_ref_text() + ", ".join(
                str(self.sizes[(PRIME, d)]) for d in digits if (PRIME, d) in self.sizes) + " digits"
        notes, note_lines = self.wrapped(notes, width - 0.2, 7.5)
        title, title_lines = self.wrapped("The plug-in's time over the faster library's, every case at every "
                                          "precision" + ("\n" + self.subtitle() if self.subtitle() else ""),
                                          width - 0.3, 10)
        foot = 0.13 * note_lines + 0.05
        height = 0.8 + 0.205 * len(labels) + 0.17 * title_lines + foot
        fig, ax = plt.subplots(figsize=(width, height))
        norm = matplotlib.colors.LogNorm(vmin=lo, vmax=hi)
        cmap = matplotlib.colormaps["RdBu_r"].copy()
        cmap.set_bad("#e6e6e6")
        # Cells as vector patches (no embedded raster), white lines between.
        image = ax.pcolormesh(np.arange(len(digits) + 1) - 0.5, np.arange(len(labels) + 1) - 0.5,
                              np.ma.masked_invalid(np.clip(values, lo, hi)), cmap=cmap, norm=norm,
                              edgecolors="white", linewidth=0.6)
        ax.set_ylim(len(labels) - 0.5, -0.5)
        ax.set_facecolor("#e6e6e6")
        for i in range(len(labels)):
            for j in range(len(digits)):
                v = values[i, j]
                if np.isnan(v):
                    text, colour = "—", "#777777"
                else:
                    text = "%.2f" % v if v < 9.995 else "%.0f" % v
                    colour = "white" if abs(math.log2(v)) > 0.6 else "black"
                ax.text(j, i, text, ha="center", va="center", fontsize=7.5, color=colour)
        ax.set_xticks(range(len(digits)))
        ax.set_xticklabels([str(d) for d in digits])
        ax.xaxis.set_ticks_position("top")
        ax.xaxis.set_label_position("top")
        ax.set_xlabel("digits")
        ax.set_yticks(range(len(labels)))
        ax.set_yticklabels([m + (" *" if m == PRIME else "") for m in labels], fontsize=8)
        ax.tick_params(length=0)
        bar = fig.colorbar(image, ax=ax, fraction=0.05, pad=0.03, shrink=min(1.0, 12.0 / max(len(labels), 1)) ** 0.5,
                           extend="both")
        ticks = [0.5, 0.8, 1.0, 1.25, 2.0]
        bar.set_ticks(ticks)
        bar.set_ticklabels(["%g" % t for t in ticks])
        bar.ax.minorticks_off()
        bar.set_label("plug-in time / faster of Arb and MPFR at the plug-in's bits")
        ax.set_title(title, fontsize=10, pad=28)
        fig.text(0.01, 0.005, notes, fontsize=7.5, va="bottom")
        fig.tight_layout(rect=(0, foot / height, 1, 1))
        return fig

    def prime_ref_text(self):
        """What the grid holds the prime test against: at the precisions where
        the modular powers were measured, those; elsewhere GMP's own test."""
        powm = [d for d in self.digits_measured() if self.seconds(POWM, PRIME, d)]
        if not powm:
            return "GMP's mpz_probab_prime_p"
        rest = [d for d in self.digits_measured() if d not in powm and self.seconds("arq", PRIME, d)]
        return "%d GMP modular powers (mpz_powm) of its number at %s digits" % (
            POWM_ROUNDS, ", ".join(map(str, powm))) + (", GMP's mpz_probab_prime_p at %s" % ", ".join(
                map(str, rest)) if rest else "")

    def draw_prime(self, plt):
        import matplotlib.transforms
        rows = [r for r in self.prime if r.get("powm") and any("seconds" in c for c in r["cores"].values())]
        if not rows:
            return None
        foot = []
        if self.meta.get("prime_load"):
            foot.append("load average at the end %s" % " ".join("%.1f" % v for v in self.meta["prime_load"]))
        if any(c.get("from_trials") for r in rows for c in r["cores"].values()):
            foot.append("open circle: computed from a 1-core call with fewer rounds")
        # Heights in inches, bottom up: the footnote, the legend (two entries
        # a row), the panel with its title; nothing left blank between them.
        legend_rows = (len(rows) + 1) // 2
        foot_h = 0.22 if foot else 0.04
        legend_h = 0.2 * legend_rows + 0.1
        height = 3.9 + legend_h + foot_h
        fig, ax = plt.subplots(figsize=(6.4, height))
        # No colour of a series is the target's (black) or the rounds' line (grey).
        colours = ["#1f4e9c", "#9a4fb8", "#b5651d", "#3a923a", "#2a9d9d", "#d4a017"]
        for k, r in enumerate(rows):
            pts = sorted((c["cpus"], c["seconds"] / r["powm"], bool(c.get("from_trials")))
                         for c in r["cores"].values() if "seconds" in c)
            label = "%s, %d digits%s" % (r["number"], self.prime_digits_of(r),
                                         " (composite)" if r["kind"] == "composite" else "")
            ax.plot([p[0] for p in pts], [p[1] for p in pts], "o-" if r["kind"] == "prime" else "s--",
                    color=colours[k % len(colours)], label=label, ms=4)
            for x, y, est in pts:
                if est:
                    ax.plot([x], [y], "o", mfc="white", color=colours[k % len(colours)], ms=6)
        trials = rows[0]["trials"]
        target = TARGETS["prime"]["powm_most"]
        # The lines' labels at the right end, inside the panel (x in the
        # panel's fraction, y in data).
        right = matplotlib.transforms.blended_transform_factory(ax.transAxes, ax.transData)
        ax.axhline(target, color="black", lw=0.9, ls="--")
        ax.text(0.99, target, "target with at least numTrials cores: %g " % target, color="black", fontsize=7.5,
                va="bottom", ha="right", transform=right)
        ax.axhline(1 + trials, color="#777777", lw=0.8, ls=":")
        ax.text(0.99, 1 + trials, "1 + numTrials rounds, one after the other ", color="#555555", fontsize=7.5,
                va="bottom", ha="right", transform=right)
        ax.set_xscale("log", base=2)
        ticks = sorted({c["cpus"] for r in rows for c in r["cores"].values() if "cpus" in c})
        ax.set_xticks(ticks)
        ax.set_xticklabels([str(t) for t in ticks])
        # A margin on both sides, so that the 1-core markers stand off the axis.
        ax.set_xlim(ticks[0] / 1.35, ticks[-1] * 1.35)
        ax.minorticks_off()
        ax.set_ylim(0, max(1 + trials, max(c["seconds"] / r["powm"] for r in rows for c in r["cores"].values()
                                           if "seconds" in c)) * 1.12)
        ax.set_xlabel("cores the process may run on")
        ax.set_ylabel("wall time in modular powers")
        ax.grid(True, alpha=0.3)
        handles, labels = ax.get_legend_handles_labels()
        fig.legend(handles, labels, fontsize=7.5, loc="lower center", bbox_to_anchor=(0.5, foot_h / height), ncol=2,
                   frameon=False)
        when = "%s, %s" % ((self.meta.get("prime_machine") or "").split(",")[0], self.meta.get("prime_start", ""))
        ax.set_title("ArqisItPrime, numTrials %d: one call in modular powers of its number\n%s"
                     % (trials, when), fontsize=10)
        if foot:
            fig.text(0.01, 0.05 / height, "; ".join(foot), fontsize=7, va="bottom")
        fig.tight_layout(rect=(0, (foot_h + legend_h) / height, 1, 1))
        return fig
