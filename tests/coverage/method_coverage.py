#!/usr/bin/env python3
# SPDX-License-Identifier: LGPL-3.0-or-later
"""Every registered method is in every tool's data, a case table and the
reference pages; no tool has data for a method that is not registered.

    method_coverage.py --arq ARQ --plugin PLUGIN --root SOURCE [--replay ARQ_REPLAY]

The registered methods are what `arq --list` prints: the plug-in's own
registrations. Each tool says which methods it has data for, one name a line:
    random script  python3 scripts/lib/random_script.py --methods
    fuzz harness   arq_replay --methods (the harness and its oracle)
    benchmark      bench/compare --list-methods
A method is in the case tables when a statement of tests/cases/*.cases calls
it, in the fuzz seeds when a statement of a seed block of fuzz/seeds.arq
calls it, and in the reference pages when a page of docs/reference/ holds its
declaration, as registered, in backticks. A method has a kernel when the code
its handler reaches in methods/ (its definition, then every function of
methods/ outside methods/kernels/ that it names, the file's own first) names a
value kernel of methods/kernels/kernels.h (a function whose first parameter is
its result, an `NTL::RR&`); each such kernel must have a row in the kernel
unit tables, tests/unit/test_kernels_*.cpp and, for the degree kernels,
tests/unit/test_degrees.cpp (the name `kernels::K` in them). Every number of methods README.md,
docs/ and the Windows archive's README.txt state must be the registered
count. (The allocation tests check the method list themselves and fail for
a method without a row.)

Exit status 0 when nothing is missing, 1 otherwise, naming every method.
"""

import argparse
import glob
import os
import re
import subprocess
import sys

NAME = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")


def run(command, what, timeout=300):
    """The lines a command prints; a RuntimeError naming `what` when it fails."""
    try:
        p = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
    except (OSError, subprocess.TimeoutExpired) as e:
        raise RuntimeError("%s: cannot run %s: %s" % (what, " ".join(command), e))
    if p.returncode != 0:
        raise RuntimeError("%s: %s exited with status %d: %s" % (
            what, " ".join(command), p.returncode, p.stderr.decode("latin-1").strip()[:400]))
    return p.stdout.decode("latin-1").splitlines()


def tool_names(lines, what):
    names = [line.strip() for line in lines if line.strip()]
    bad = [n for n in names if not NAME.fullmatch(n)]
    if bad:
        raise RuntimeError("%s: prints %r, not one method name a line" % (what, bad[0]))
    if not names:
        raise RuntimeError("%s: prints no method" % what)
    return set(names)


def case_table_names(root, registered):
    """The registered methods that a statement of a case table calls."""
    called = set()
    files = sorted(glob.glob(os.path.join(root, "tests", "cases", "*.cases")))
    if not files:
        raise RuntimeError("the case tables: no tests/cases/*.cases under %s" % root)
    for path in files:
        with open(path, encoding="latin-1") as f:
            for line in f:
                text = line.strip()
                if not text or text[0] in "#=~@":
                    continue
                text = re.sub(r'"(?:[^"]|"")*"', '""', text)  # names inside texts are not calls
                called.update(n for n in NAME.findall(text) if n in registered)
    return called


def reference_names(root, declarations):
    """The registered methods whose declaration a reference page holds."""
    files = sorted(glob.glob(os.path.join(root, "docs", "reference", "*.md")))
    if not files:
        raise RuntimeError("the reference pages: no docs/reference/*.md under %s" % root)
    pages = ""
    for path in files:
        with open(path, encoding="utf-8") as f:
            pages += f.read()
    return {name for name, decl in declarations.items() if "`%s`" % decl in pages}


def statement_names(lines, registered):
    """The registered methods that the statements among `lines` call."""
    called = set()
    for line in lines:
        text = line.strip()
        if not text or text.startswith("'") or text.startswith("//"):
            continue
        text = re.sub(r'"(?:[^"]|"")*"', '""', text)  # names inside texts are not calls
        called.update(n for n in NAME.findall(text) if n in registered)
    return called


def seed_names(root, registered):
    """The registered methods that a statement of fuzz/seeds.arq calls."""
    path = os.path.join(root, "fuzz", "seeds.arq")
    try:
        with open(path, encoding="latin-1") as f:
            lines = f.readlines()
    except OSError as e:
        raise RuntimeError("the fuzz seeds: cannot read %s: %s" % (path, e))
    called = statement_names(lines, registered)
    if not called:
        raise RuntimeError("the fuzz seeds: no statement of %s calls a method" % path)
    return called


def cpp_code(path):
    """The text of a C++ file with comments and the insides of literals blanked."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    return re.sub(r'//[^\n]*|/\*.*?\*/|"(?:[^"\\\n]|\\.)*"|' + r"'(?:[^'\\\n]|\\.)*'",
                  lambda m: " " if m.group(0)[0] == "/" else '""', text, flags=re.S)


FUNCTION_HEAD = re.compile(r"\b([A-Za-z_]\w*)\s*\((?:[^()]|\([^()]*\))*\)\s*(?:const\s*)?(?:noexcept\s*)?$")


def function_bodies(code):
    """[(name, body)] of the functions defined at namespace level in `code`."""
    found = []
    depth = 0        # braces open inside a function or other construct
    start = 0        # where the text before the next brace at namespace level begins
    name = None
    body_start = 0
    for i, c in enumerate(code):
        if c == "{":
            if depth == 0:
                head = code[start:i]
                if re.search(r"\bnamespace\s*\w*\s*$", head) or re.search(r'extern\s*""\s*$', head):
                    start = i + 1
                    continue
                m = FUNCTION_HEAD.search(head)
                name = m.group(1) if m and not re.search(r"=\s*$", head) else None
                body_start = i + 1
            depth += 1
        elif c == "}":
            if depth == 0:
                start = i + 1  # a namespace closes
                continue
            depth -= 1
            if depth == 0:
                if name:
                    found.append((name, code[body_start:i]))
                name = None
                start = i + 1
        elif c == ";" and depth == 0:
            start = i + 1
    return found


KERNEL_TABLES = ("tests/unit/test_kernels_*.cpp", "tests/unit/test_degrees.cpp")


def method_kernels(root, registered):
    """{method: {kernel: file of the handler}} for the methods with a kernel,
    {kernel: True} of the kernels the unit tables name, and the methods whose
    definition was not found."""
    header = os.path.join(root, "methods", "kernels", "kernels.h")
    try:
        declared = cpp_code(header)
    except OSError as e:
        raise RuntimeError("the kernel unit tables: cannot read %s: %s" % (header, e))
    value_kernels = set(re.findall(r"^\s*(?:bool|void)\s+(\w+)\s*\(\s*(?:NTL::)?RR\s*&", declared, re.M))
    if not value_kernels:
        raise RuntimeError("the kernel unit tables: no value kernel declared in %s" % header)
    definitions = {}  # name -> [(file, body)]
    for path in sorted(glob.glob(os.path.join(root, "methods", "**", "*.cpp"), recursive=True)):
        rel = os.path.relpath(path, root)
        if rel.startswith(os.path.join("methods", "kernels") + os.sep):
            continue
        for name, body in function_bodies(cpp_code(path)):
            definitions.setdefault(name, []).append((rel, body))
    tables = sorted(set(f for pattern in KERNEL_TABLES for f in glob.glob(os.path.join(root, pattern))))
    if not tables:
        raise RuntimeError("the kernel unit tables: no %s under %s" % (" or ".join(KERNEL_TABLES), root))
    tabled = set()
    for path in tables:
        tabled.update(re.findall(r"\bkernels::(\w+)", cpp_code(path)))

    reached, undefined = {}, []
    for method in registered:
        if method not in definitions:
            undefined.append(method)
            continue
        kernels = {}
        seen = set()
        todo = [(method, definitions[method][0][0])]
        while todo:
            name, near = todo.pop()
            if name in seen:
                continue
            seen.add(name)
            bodies = definitions[name]
            own = [b for b in bodies if b[0] == near]
            for file, body in own or bodies:
                for k in re.findall(r"\bkernels::(\w+)", body):
                    if k in value_kernels:
                        kernels.setdefault(k, file)
                plain = re.sub(r"\b\w+::\w+", " ", body)
                todo.extend((n, file) for n in set(NAME.findall(plain)) if n in definitions and n not in seen)
        if kernels:
            reached[method] = kernels
    if not reached:
        raise RuntimeError("the kernel unit tables: no method of methods/ reaches a kernel of %s" % header)
    return reached, tabled, undefined


# How the pages state the number of methods.
COUNT = re.compile(r"\bregisters (\d+)\b|\b(\d+) (?:`Arq…` |Arq\.\.\. |global |registered )"
                   r"(?:methods|declarations)\b|\bthe (\d+) rows\b|\bthe (\d+) methods\b|\ball (\d+) methods\b"
                   r"|\bany of the (\d+)\b")


def stated_counts(root):
    """[(page:line, number)] of every place README.md, docs/ and the Windows
    archive's README.txt state the number of methods."""
    pages = [os.path.join(root, "README.md"), os.path.join(root, "scripts", "win32", "README.txt.in")]
    pages += sorted(glob.glob(os.path.join(root, "docs", "*.md")) + glob.glob(os.path.join(root, "docs", "*", "*.md")))
    found = []
    for path in pages:
        if os.path.basename(path).startswith("benchmarks"):
            continue  # a run's figures: the methods it measured, not the list
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                for m in COUNT.finditer(line):
                    found.append(("%s:%d" % (os.path.relpath(path, root), number),
                                  int(next(g for g in m.groups() if g))))
    return found


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--arq", required=True)
    ap.add_argument("--plugin", required=True)
    ap.add_argument("--root", required=True, help="the source tree")
    ap.add_argument("--replay", help="the fuzz harness's arq_replay")
    a = ap.parse_args()
    root = os.path.abspath(a.root)

    listed = run([a.arq, "--plugin", a.plugin, "--list"], "arq --list")
    declarations = {}
    for decl in listed:
        m = NAME.match(decl)
        if not m:
            print("method_coverage: arq --list printed %r, not a declaration" % decl)
            return 1
        declarations[m.group(0)] = decl
    registered = list(declarations)
    if not registered:
        print("method_coverage: arq --list printed no method")
        return 1

    # (what, where to add a method, names or None for a source not checked,
    # whether names it has that are not registered are stale data)
    sources = []
    failed = []

    def tool(what, where, command):
        try:
            sources.append((what, where, tool_names(run(command, what), what), True))
        except RuntimeError as e:
            failed.append(str(e))

    tool("the random script", "OWN_ROLE in scripts/lib/random_script.py, for a row that fits no role",
         [sys.executable, os.path.join(root, "scripts", "lib", "random_script.py"), "--methods"])
    if a.replay:
        tool("the fuzz harness", "fuzz/: the harness and its oracle", [a.replay, "--methods"])
    else:
        failed.append("the fuzz harness: no --replay given")
    tool("the benchmark", "a PEER row of bench/peers.def (the case and group, the peers, the oracle's plain calls)",
         [os.path.join(root, "bench", "compare"), "--list-methods"])
    for what, where, find in (
            ("the case tables", "a statement in tests/cases/*.cases",
             lambda: case_table_names(root, set(registered))),
            ("the fuzz seeds", "a seed block in fuzz/seeds.arq",
             lambda: seed_names(root, set(registered))),
            ("the reference pages", "the declaration in docs/reference/*.md",
             lambda: reference_names(root, declarations))):
        try:
            sources.append((what, where, find(), False))
        except RuntimeError as e:
            failed.append(str(e))

    problems = []
    for name in registered:
        missing = [(what, where) for what, where, names, _ in sources if names is not None and name not in names]
        if missing:
            problems.append("%s is missing from %s" % (name, "; ".join("%s (%s)" % m for m in missing)))
    for what, _, names, strict in sources:
        if strict and names is not None:
            for name in sorted(names - set(registered)):
                problems.append("%s: %s has data for it, but the plug-in does not register it" % (name, what))
    with_kernel = 0
    try:
        reached, tabled, undefined = method_kernels(root, registered)
        with_kernel = len(reached)
        sources.append(("the kernel unit tables", "", None, False))
        for name in undefined:
            problems.append("%s: no definition of it in methods/, so the kernel check cannot tell whether "
                            "it has a kernel" % name)
        for name in registered:
            for kernel, file in sorted(reached.get(name, {}).items()):
                if kernel not in tabled:
                    problems.append("%s is missing from the kernel unit tables: its kernel kernels::%s (reached "
                                    "from %s) has no row in %s" % (name, kernel, file, " or ".join(KERNEL_TABLES)))
    except RuntimeError as e:
        failed.append(str(e))
    stated = stated_counts(root)
    for where, number in stated:
        if number != len(registered):
            problems.append("%s states %d methods; the plug-in registers %d" % (where, number, len(registered)))
    for line in failed + problems:
        print("method_coverage: " + line)
    print("method_coverage: %d registered methods (%d with a kernel); checked %s; %d statements of the count "
          "on the pages" % (len(registered), with_kernel, ", ".join(what for what, _, _, _ in sources) or "nothing",
                            len(stated)))
    return 1 if failed or problems else 0


if __name__ == "__main__":
    sys.exit(main())
