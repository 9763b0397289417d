#!/usr/bin/env python3
# SPDX-License-Identifier: LGPL-3.0-or-later
"""Checks the plug-in's includes against its layers (cmake/layers.txt).

Every file of the plug-in's folders must belong to exactly one layer, every
include of one of the project's headers must name a file of the same layer or
of a layer the row allows, and no two files include each other, directly or
through others (a file here is its header and its source together:
numeric/kept.h and numeric/kept.cpp are numeric/kept). Prints each fault and
exits 1; exits 0 only after checking at least one include.

  check_layers.py [ROOT]
"""
import fnmatch
import os
import re
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
PLUGIN_FOLDERS = ["host", "numeric", "settings", "numtext", "methods"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def read_layers(path):
    layers = []  # (name, allowed set, patterns)
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            words = line.split()
            name, rest = words[0], words[1:]
            known = {n for n, _, _ in layers}
            allowed = set()
            while rest and (rest[0] == "-" or rest[0] in known):
                if rest[0] != "-":
                    allowed.add(rest[0])
                rest = rest[1:]
            if not rest:
                sys.exit(f"cmake/layers.txt: layer {name} names no files")
            layers.append((name, allowed, rest))
    return layers


def layer_of(path, layers):
    folder, base = os.path.split(path)
    hits = [name for name, _, patterns in layers
            if any(os.path.dirname(p) == folder and fnmatch.fnmatchcase(base, os.path.basename(p))
                   for p in patterns)]
    return hits


def unit_of(rel):
    return os.path.splitext(rel)[0]


def include_cycles(edges):
    """The sets of two or more units that reach each other (Tarjan's strongly
    connected components), each sorted, in sorted order."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for v in sorted(edges):
        if v not in index:
            visit(v)
    return sorted(found)


def main():
    layers = read_layers(os.path.join(ROOT, "cmake", "layers.txt"))
    allowed = {name: a for name, a, _ in layers}
    faults = []
    files = []
    for top in PLUGIN_FOLDERS:
        for dirpath, _, names in os.walk(os.path.join(ROOT, top)):
            for n in names:
                rel = os.path.relpath(os.path.join(dirpath, n), ROOT).replace(os.sep, "/")
                files.append(rel)
    layer = {}
    for rel in sorted(files):
        hits = layer_of(rel, layers)
        if len(hits) != 1:
            faults.append(f"{rel}: in {'no layer' if not hits else 'layers ' + ', '.join(hits)}")
            continue
        layer[rel] = hits[0]
    checked = 0
    edges = {}  # unit -> the units it includes
    for rel, own in sorted(layer.items()):
        if not rel.endswith((".h", ".cpp", ".def")):
            continue
        with open(os.path.join(ROOT, rel), encoding="utf-8") as f:
            text = f.read()
        for lineno, line in enumerate(text.splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = m.group(1)
            if not os.path.exists(os.path.join(ROOT, target)):
                continue  # a generated or system header in quotes
            checked += 1
            if unit_of(target) != unit_of(rel):
                edges.setdefault(unit_of(rel), set()).add(unit_of(target))
            theirs = layer.get(target)
            if theirs is None:
                faults.append(f"{rel}:{lineno}: includes {target}, which is not a file of the plug-in's layers")
            elif theirs != own and theirs not in allowed[own]:
                faults.append(f"{rel}:{lineno}: layer {own} includes {target} of layer {theirs}")
    for cycle in include_cycles(edges):
        faults.append("include cycle between " + ", ".join(cycle))
    for f in faults:
        print(f)
    if checked == 0:
        print("no includes checked: wrong root?")
        return 1
    print(f"{len(layer)} files in {len(layers)} layers, {checked} includes checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
