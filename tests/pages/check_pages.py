#!/usr/bin/python3
# SPDX-License-Identifier: LGPL-3.0-or-later
# The pages a user reads, checked against the programs and the figures:
#
#   check_pages.py answers ROOT ARQ   every stated answer on README.md, docs/*.md,
#                                     docs/reference/*.md and the Windows archive's
#                                     README.txt run through ARQ and compared
#   check_pages.py links ROOT         every link in the Windows archive's pages
#                                     resolves inside the archive
#   check_pages.py figures ROOT       every figure the pages quote is the one in
#                                     docs/benchmarks/figures.json
#
# The shapes of a stated answer:
#   - prose or a table cell: `CALL` followed by "is", "are", "answers", "gives",
#     "=" or "equals" and the answer: `TEXT`, a bare number, True, False, an
#     Err# text, or "computed" (no Err# answer) or "refused" (an Err# answer);
#     several calls joined by ", " and "and" before "are" share the answer.
#     The calls of one sentence run in order on one load, after
#     ArqsetDegreeMode when the sentence says "in degrees" and after
#     ArqsetPrecision(N) when it says "at N digits".
#   - a table whose first two header cells are Call and Answer: the last call
#     of the first cell (earlier ones run first) answers the second cell.
#   - REALbasic code (```realbasic, and README.txt's indented code): statements
#     `[r =] CALL`, `If CALL Then`, `If Left(r, 4) = "Err#" Then`, `MsgBox EXPR`,
#     `End If`, `Dim`, run in order on one load (MsgBox takes text, Str(CALL)
#     and String calls joined by +); a comment `// "TEXT"`,
#     `// TEXT` (a number, True, False) or `// shows "TEXT" in a message box`
#     states the answer or the box.
#   - a command line: `build/arq ... -e STATEMENT ...` with an answer in a `#`
#     comment for the last line of its output, or `arq.exe ...` followed by the
#     lines of its output; arq.exe lines are split into words as the C
#     runtime splits a command line and run (as build/arq) in a folder holding
#     the archive's pages, tour.arq among them. A command must exit with 0.
#   - a case file (`## name`, `= TEXT` lines): every case passes.
#   - a prompt transcript: the banner, `arq> STATEMENT` lines each followed by
#     its output, and `arq> quit`, typed at arq's prompt on a pseudo-terminal
#     and compared line for line.
# A backticked call whose arguments are not all literals (`Arqpow(x, y)`) is a
# mention, not an example; one followed by a stated answer that cannot be read
# fails, as does a code line with an Arq call in no shape above.
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

CALL_START = re.compile(r"\b(?i:arq)[A-Za-z0-9]*\b")
VERBS = r"(?:is|are|answers|gives|=|equals)"


def fail(problems, where, message):
    problems.append("%s: %s" % (where, message))


# --- the pages ----------------------------------------------------------------

def load_package(root):
    sys.path.insert(0, os.path.join(root, "scripts", "win32"))
    import package  # noqa: E402  (the archive's own list of pages)
    return package


def repository_pages(root):
    names = ["README.md"]
    for folder in ("docs", "docs/reference"):
        for n in sorted(os.listdir(os.path.join(root, folder))):
            if n.endswith(".md"):
                names.append(folder + "/" + n)
    return names


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


# --- running statements -------------------------------------------------------

class Session:
    """Statements run in order on one load of the plug-in; each run replays
    the statements before it, so that every answer is read on its own."""

    def __init__(self, arq, cwd=None):
        self.arq, self.cwd, self.done = arq, cwd, []

    def run(self, statement):
        script = "\n".join(self.done + [statement]) + "\n"
        p = subprocess.run([self.arq, "--echo", "-"], input=script.encode(), capture_output=True,
                           cwd=self.cwd, timeout=600)
        if p.returncode not in (0,):
            raise RuntimeError("arq exit status %d on %r: %s" % (p.returncode, statement,
                                                                  p.stderr.decode(errors="replace").strip()))
        out = p.stdout.decode(errors="replace").split("\n")
        # --echo prints "> STATEMENT" before each statement's output.
        marks = [i for i, line in enumerate(out) if line.startswith("> ")]
        last = marks[len(self.done)]
        lines = [l for l in out[last + 1:] if l != ""]
        self.done.append(statement)
        boxes = [l[len("MsgBox: "):] for l in lines if l.startswith("MsgBox: ")]
        values = [l for l in lines if not l.startswith("MsgBox: ")]
        return boxes, (values[-1] if values else None)


def literal_call(text):
    """Whether text is one call whose arguments are literals or calls."""
    tokens = re.findall(r'"(?:[^"]|"")*"|Chr\(\d+\)|[A-Za-z_][A-Za-z0-9_]*|-?\d+|[(),+]|\s+|.', text)
    for t in tokens:
        if t.isspace() or t in "(),+" or t.startswith('"') or t.startswith("Chr(") or re.fullmatch(r"-?\d+", t):
            continue
        if t[:3].lower() == "arq":
            continue
        return False
    return bool(CALL_START.match(text))


def number_token(text):
    m = re.match(r"[-−]?\d[\d.]*(?:e[-+−]?\d+)?", text)
    return m.group(0).replace("−", "-").rstrip(".") if m else None


def read_answer(text):
    """The stated answer at the start of text: ("exact", TEXT), ("error",),
    ("value",) or None."""
    text = text.lstrip()
    m = re.match(r"`([^`]*)`", text)
    if m:
        return ("exact", m.group(1))
    m = re.match(r'"([^"]*)"', text)
    if m:
        return ("exact", m.group(1))
    m = re.match(r"(Err#\d{5} - [A-Za-z ><=]+?)(?=[;,.)]|$| \(|\s*$)", text)
    if m:
        return ("exact", m.group(1).strip())
    for word in ("True", "False"):
        if text.startswith(word):
            return ("exact", word)
    n = number_token(text)
    if n:
        return ("exact", n)
    if re.match(r"(?:computed|accepted)\b", text):
        return ("value",)
    if re.match(r"(?:refused|an error)\b", text):
        return ("error",)
    return None


def check_answer(problems, where, call, want, got):
    if want[0] == "exact":
        if got != want[1]:
            fail(problems, where, "%s answers %r, the page says %r" % (call, got, want[1]))
    elif want[0] == "error":
        if got is None or not got.startswith("Err#"):
            fail(problems, where, "%s answers %r, the page says it is refused" % (call, got))
    elif want[0] == "value":
        if got is None or got.startswith("Err#"):
            fail(problems, where, "%s answers %r, the page says it is computed" % (call, got))


# --- prose and tables ---------------------------------------------------------

def sentences(paragraph):
    return re.split(r"(?<=[.;!?])\s+(?=[A-Z(`])", paragraph)


def context_statements(sentence):
    first = []
    m = re.search(r"\bat (\d+) digits?\b", sentence, re.I)
    if m:
        first.append("ArqsetPrecision(%s)" % m.group(1))
    if re.search(r"\bin degrees\b", sentence, re.I):
        first.append("ArqsetDegreeMode")
    return first


def check_sentence(problems, where, sentence, arq, counts):
    calls = list(re.finditer(r"`([^`]*)`", sentence))
    runnable = [(m, m.group(1)) for m in calls if CALL_START.match(m.group(1)) and "(" in m.group(1)]
    if not runnable:
        return
    session = None
    i = 0
    while i < len(runnable):
        m, call = runnable[i]
        # A list of calls sharing "are ANSWER".
        group = [(m, call)]
        j = i
        while j + 1 < len(runnable):
            between = sentence[runnable[j][0].end():runnable[j + 1][0].start()]
            if re.fullmatch(r",\s*|\s+and\s+|,\s+and\s+", between):
                group.append(runnable[j + 1])
                j += 1
            else:
                break
        rest = sentence[group[-1][0].end():]
        verb = re.match(r"\s*(?:\)\s*)?" + VERBS + r"\s+", rest) if len(group) == 1 else \
            re.match(r"\s*are\s+", rest)
        if len(group) > 1 and not verb:
            group = group[:1]
            j = i
            rest = sentence[m.end():]
            verb = re.match(r"\s*" + VERBS + r"\s+", rest)
        if not verb:
            verb_missing = re.match(r"\s+(?:and\s+)?(refused|computed)\b", rest)
            want = (("error",) if verb_missing.group(1) == "refused" else ("value",)) if verb_missing else None
        else:
            want = read_answer(rest[verb.end():])
            if want is None:
                fail(problems, where, "cannot read the answer stated for %s: %r" % (call, rest[verb.end():][:40]))
        for _, c in group:
            if not literal_call(c):
                if want is not None:
                    fail(problems, where, "cannot run %s, whose answer the page states" % c)
                continue
            if session is None:
                session = Session(arq)
                for s in context_statements(sentence):
                    session.run(s)
            try:
                _, got = session.run(c)
            except RuntimeError as e:
                fail(problems, where, str(e))
                continue
            if want is not None:
                counts[0] += 1
                check_answer(problems, where, c, want, got)
        i = j + 1


def table_rows(lines):
    """Markdown tables: (header cells, [(line number, cells)])."""
    tables, i = [], 0
    while i < len(lines):
        if lines[i].startswith("|") and i + 1 < len(lines) and re.match(r"^\|[-|: ]+\|\s*$", lines[i + 1]):
            header = [c.strip() for c in lines[i].strip().strip("|").split("|")]
            rows, k = [], i + 2
            while k < len(lines) and lines[k].startswith("|"):
                cells = [c.strip() for c in re.split(r"(?<!\\)\|", lines[k].strip()[1:-1])]
                rows.append((k + 1, cells))
                k += 1
            tables.append((header, rows))
            i = k
        else:
            i += 1
    return tables


def check_markdown(problems, name, text, arq, counts):
    lines = text.split("\n")
    prose, block, fence = [], None, None
    paragraphs = []  # (line number, text)
    current, start = [], 0
    for n, line in enumerate(lines, 1):
        if fence is not None:
            if line.startswith("```"):
                check_code(problems, "%s:%d" % (name, fence[0]), fence[1], block, arq, counts, PAGES_DIR)
                fence, block = None, None
            else:
                block.append((n, line))
            continue
        if line.startswith("```"):
            if current:
                paragraphs.append((start, " ".join(current)))
                current = []
            fence, block = (n, line[3:].strip()), []
            continue
        if line.startswith("|"):
            if current:
                paragraphs.append((start, " ".join(current)))
                current = []
            continue
        if not line.strip() or line.startswith("#"):
            if current:
                paragraphs.append((start, " ".join(current)))
                current = []
            continue
        if not current:
            start = n
        current.append(line.strip())
    if current:
        paragraphs.append((start, " ".join(current)))
    for n, p in paragraphs:
        for s in sentences(p):
            check_sentence(problems, "%s:%d" % (name, n), s, arq, counts)
    for header, rows in table_rows(lines):
        call_table = len(header) >= 2 and header[0].startswith("Call") and header[1].startswith("Answer")
        for n, cells in rows:
            where = "%s:%d" % (name, n)
            if call_table:
                calls = re.findall(r"`([^`]*)`", cells[0])
                want = read_answer(cells[1])
                if not calls or want is None or not all(literal_call(c) for c in calls):
                    fail(problems, where, "cannot read the row %r" % " | ".join(cells[:2]))
                    continue
                session = Session(arq)
                try:
                    for c in calls[:-1]:
                        session.run(c)
                    _, got = session.run(calls[-1])
                except RuntimeError as e:
                    fail(problems, where, str(e))
                    continue
                counts[0] += 1
                check_answer(problems, where, calls[-1], want, got)
            else:
                for cell in cells:
                    for s in sentences(cell):
                        check_sentence(problems, where, s, arq, counts)


# --- code -----------------------------------------------------------------------

def split_comment(line, marker):
    """The code and the comment of a line, a marker outside string literals."""
    in_string = False
    for i, ch in enumerate(line):
        if ch == '"':
            in_string = not in_string
        elif not in_string and line.startswith(marker, i):
            return line[:i].rstrip(), line[i + len(marker):].strip()
    return line.rstrip(), None


def evaluate_string(problems, where, expr, variables, session):
    """A REALbasic string expression of literals, variables, Str(CALL), String
    calls and +."""
    parts = [p.strip() for p in re.split(r'\+(?=(?:[^"]*"[^"]*")*[^"]*$)', expr)]
    out = ""
    for p in parts:
        m = re.fullmatch(r"Str\(((?i:arq).*)\)", p)
        if re.fullmatch(r'"(?:[^"]|"")*"', p):
            out += p[1:-1].replace('""', '"')
        elif p in variables:
            out += variables[p]
        elif m and literal_call(m.group(1)):
            out += session.run(m.group(1))[1] or ""
        elif literal_call(p):  # a String method's answer
            out += session.run(p)[1] or ""
        else:
            fail(problems, where, "cannot read the expression %r" % expr)
            return None
    return out


def check_realbasic_line(problems, where, code, comment, session, variables, skipping, counts):
    """One line of REALbasic code; returns the new skipping state (a list)."""
    stripped = code.strip()
    if not stripped or stripped.startswith("'") or stripped.startswith("//"):
        return skipping
    if re.fullmatch(r"End If", stripped):
        return skipping[:-1]
    if re.match(r"Dim \w+ As \w+$", stripped):
        return skipping
    if any(skipping):
        if stripped.startswith("If "):
            return skipping + [True]
        return skipping
    m = re.fullmatch(r'If Left\((\w+), (\d+)\) = "([^"]*)" Then', stripped)
    if m:
        value = variables.get(m.group(1), "")
        return skipping + [value[:int(m.group(2))] != m.group(3)]
    m = re.fullmatch(r"If ((?i:arq).*) Then", stripped)
    call = m.group(1) if m else None
    target = None
    if not call:
        m = re.fullmatch(r"(\w+) = ((?i:arq).*)", stripped)
        if m:
            target, call = m.group(1), m.group(2)
        elif re.fullmatch(r"(?i:arq)\w*(?:\(.*\))?", stripped):
            call = stripped
    if call:
        if not literal_call(call) and not re.fullmatch(r"(?i:arq)\w+", call):
            fail(problems, where, "cannot run %r" % call)
            return skipping
        boxes, got = session.run(call)
        if target:
            variables[target] = got if got is not None else ""
        want_box = None
        rest = comment or ""
        mb = re.match(r'shows "([^"]*)" in a message box[;,]?\s*', rest)
        if mb:
            want_box, rest = mb.group(1), rest[mb.end():]
        if want_box is not None or boxes:
            if boxes != ([want_box] if want_box is not None else []):
                fail(problems, where, "%s shows %r, the page says %r" % (call, boxes, want_box))
        if rest and got is not None:
            want = read_answer(rest)
            if want is None:
                fail(problems, where, "cannot read the answer stated for %s: %r" % (call, rest[:40]))
            else:
                counts[0] += 1
                check_answer(problems, where, call, want, got)
        if m and stripped.startswith("If "):
            return skipping + [got != "True"]
        return skipping
    m = re.fullmatch(r"MsgBox (.*)", stripped)
    if m:
        shown = evaluate_string(problems, where, m.group(1), variables, session)
        mb = re.match(r'shows "([^"]*)"', comment or "")
        if mb:
            counts[0] += 1
            if shown != mb.group(1):
                fail(problems, where, "the MsgBox shows %r, the page says %r" % (shown, mb.group(1)))
        return skipping
    fail(problems, where, "cannot read the REALbasic line %r" % stripped)
    return skipping


def windows_words(line):
    """A command line split as the C runtime splits it for main(): blanks
    outside quotes separate words, a quote not preceded by an odd number of
    backslashes opens or closes a quoted part, \\" is one quote, and ""
    inside a quoted part is one quote (as Wine's msvcrt.dll reads it)."""
    words, word, quoted, started, i = [], "", False, False, 0
    while i < len(line):
        ch = line[i]
        if ch == "\\":
            n = len(line[i:]) - len(line[i:].lstrip("\\"))
            if line[i + n:i + n + 1] == '"':
                word += "\\" * (n // 2)
                if n % 2:
                    word += '"'
                    i += n + 1
                else:
                    i += n
                started = True
                continue
            word += "\\" * n
            i += n
            started = True
            continue
        if ch == '"':
            if quoted and line[i + 1:i + 2] == '"':
                word += '"'
                i += 2
                continue
            quoted = not quoted
            started = True
        elif ch in " \t" and not quoted:
            if started:
                words.append(word)
            word, started = "", False
        else:
            word += ch
            started = True
        i += 1
    if started:
        words.append(word)
    return words


def check_command(problems, where, code, comment, arq, pages_dir, counts, shown=None):
    windows = code.startswith("arq.exe")
    words = windows_words(code) if windows else shlex.split(code)
    if words[0] not in ("build/arq", "arq.exe"):
        return
    args = words[1:]
    if not args or "--cases" in args or "--list" in args or "-" in args:
        return  # the prompt, standard input, case files: not a stated answer
    cwd = pages_dir if windows else None
    if not windows:
        args = [os.path.join(ROOT, a) if a.endswith(".arq") else a for a in args]
        if not all(os.path.exists(a) for a in args if a.endswith(".arq")):
            return  # a file of the reader's own
    p = subprocess.run([arq] + args, capture_output=True, cwd=cwd, timeout=600)
    if p.returncode != 0:
        fail(problems, where, "%s: exit status %d" % (code, p.returncode))
        return
    out = p.stdout.decode(errors="replace").rstrip("\n").split("\n")
    if shown:
        counts[0] += len(shown)
        if out != shown:
            fail(problems, where, "%s prints %r, the page shows %r" % (code, out, shown))
    if comment:
        want = read_answer(comment)
        if want is not None and want[0] == "exact" and (comment[0] in '`"' or number_token(comment)
                                                       or comment.startswith("Err#")):
            counts[0] += 1
            check_answer(problems, where, code, want, out[-1])


def run_prompt(arq, statements):
    """arq at its prompt on a terminal (a pseudo-terminal, TERM=dumb, a fresh
    HOME for the history): the statements typed one a line, answered with
    everything the terminal showed, as lines."""
    import pty
    import select
    import time
    master, slave = pty.openpty()
    with tempfile.TemporaryDirectory() as home:
        p = subprocess.Popen([arq], stdin=slave, stdout=slave, stderr=slave, close_fds=True,
                             env=dict(os.environ, TERM="dumb", HOME=home))
        os.close(slave)
        out = b""

        def read_until_prompt(count):
            nonlocal out
            end = time.time() + 120
            while time.time() < end and not (out.endswith(b"arq> ") and out.count(b"arq> ") >= count):
                ready, _, _ = select.select([master], [], [], 0.1)
                if ready:
                    try:
                        chunk = os.read(master, 4096)
                    except OSError:
                        return
                    if not chunk:
                        return
                    out += chunk
        # The number of read(2) in /proc/PID/syscall: 0 for a 64-bit arq, 3 for
        # a 32-bit one (byte 4 of the ELF header: 1 = 32-bit).
        with open(arq, "rb") as f:
            reading = b"3 0x0 " if f.read(5)[4:5] == b"\x01" else b"0 0x0 "

        def wait_for_key_read():
            # Keys sent before arq sleeps in read() on its terminal may meet
            # the terminal before the line editor has switched off its echo,
            # and show twice: wait until it is reading (as a user would).
            end = time.time() + 120
            while time.time() < end:
                try:
                    with open("/proc/%d/stat" % p.pid, "rb") as f:
                        stat = f.read()
                    with open("/proc/%d/syscall" % p.pid, "rb") as f:
                        call = f.read()
                except OSError:
                    return
                if stat[stat.rfind(b")"):].startswith(b") S ") and call.startswith(reading):
                    return
                time.sleep(0.005)

        for i, statement in enumerate(statements):
            read_until_prompt(i + 1)  # the prompt for this statement
            wait_for_key_read()
            os.write(master, (statement + "\r").encode())
        end = time.time() + 10
        while p.poll() is None and time.time() < end:
            ready, _, _ = select.select([master], [], [], 0.1)
            if ready:
                try:
                    out += os.read(master, 4096)
                except OSError:
                    break
        if p.poll() is None:
            p.kill()
        os.close(master)
    return out.decode(errors="replace").replace("\r\n", "\n").rstrip("\n").split("\n")


def check_transcript(problems, where, lines, arq, counts):
    """A prompt transcript: its banner, arq> lines and the output under
    each, typed at arq's prompt on a terminal."""
    shown = [l.strip() for _, l in lines if l.strip()]
    statements = [l[len("arq> "):] for l in shown if l.startswith("arq> ")]
    if not statements or statements[-1] not in ("quit", "exit"):
        fail(problems, where, "a transcript that does not end with quit")
        return
    got = run_prompt(arq, statements)
    counts[0] += sum(1 for l in shown if not l.startswith("arq> "))
    if got != shown:
        fail(problems, where, "the prompt shows %r, the page %r" % (got, shown))


def check_code(problems, where, language, lines, arq, counts, pages_dir):
    if any(l.strip().startswith("arq> ") for _, l in lines):
        check_transcript(problems, where, lines, arq, counts)
        return
    if language == "realbasic":
        session, variables, skipping = Session(arq), {}, []
        for n, line in lines:
            code, comment = split_comment(line, "//")
            try:
                skipping = check_realbasic_line(problems, "%s (line %d)" % (where, n), code, comment,
                                                session, variables, skipping, counts)
            except RuntimeError as e:
                fail(problems, "%s (line %d)" % (where, n), str(e))
        return
    if any(l.startswith("## ") for _, l in lines) and any(re.match(r"[=~]", l) for _, l in lines):
        check_case_file(problems, where, lines, arq, counts)
        return
    session = None
    for i, (n, line) in enumerate(lines):
        here = "%s (line %d)" % (where, n)
        code, comment = split_comment(line, "#")
        s = code.strip()
        if s.startswith("build/arq") or s.startswith("arq.exe"):
            # An arq.exe line may be followed by its output, up to the next command.
            shown = []
            for _, after in lines[i + 1:]:
                if not s.startswith("arq.exe") or not after.strip() or after.startswith(("arq.exe", "build/arq")):
                    break
                shown.append(after.strip())
            check_command(problems, here, s, comment, arq, pages_dir, counts, shown)
        elif re.match(r"(?i:arq)\w*(?:\(|$)", s):
            # A script: the statements run in order; a comment states nothing.
            session = session or Session(arq)
            try:
                session.run(split_comment(s, "//")[0])
            except RuntimeError as e:
                fail(problems, here, str(e))


def check_case_file(problems, where, lines, arq, counts):
    """A case file shown on a page: every case passes."""
    with tempfile.NamedTemporaryFile("w", suffix=".cases", delete=False) as f:
        f.write("\n".join(l for _, l in lines) + "\n")
        path = f.name
    try:
        p = subprocess.run([arq, "--cases", path], capture_output=True, text=True, timeout=600)
    finally:
        os.unlink(path)
    counts[0] += sum(1 for _, l in lines if re.match(r"[=~]", l))
    if p.returncode != 0:
        fail(problems, where, "the case file fails: " + p.stdout.strip().replace(path, "(page)"))


def check_readme_txt(problems, text, arq, pages_dir, counts):
    """README.txt: its indented blocks are REALbasic code, command lines or a
    transcript."""
    lines = text.split("\n")
    blocks, current = [], []
    for n, line in enumerate(lines, 1):
        if line.startswith("  ") and line.strip():
            current.append((n, line[2:]))
        elif current and not line.strip():
            current.append((n, ""))
        else:
            if current:
                blocks.append(current)
            current = []
    if current:
        blocks.append(current)
    for block in blocks:
        body = [(n, l) for n, l in block if l.strip()]
        if not any(CALL_START.search(l) or l.startswith("arq") for _, l in body):
            continue
        where = "README.txt:%d" % body[0][0]
        if any(l.startswith("arq> ") for _, l in body):
            check_transcript(problems, where, body, arq, counts)
        elif body[0][1].startswith("arq.exe"):
            check_code(problems, where, "", body, arq, counts, pages_dir)
        elif any(re.match(r"(Dim \w+ As |\w+ = (?i:arq)\w*\(|If .* Then$|MsgBox )", l) for _, l in body):
            check_code(problems, where, "realbasic", body, arq, counts, pages_dir)
        else:
            # Lists (the files, the error texts): a line that starts with a
            # call is a statement this test cannot place.
            for n, l in body:
                if re.match(r"(?i:arq)\w*\(", l):
                    fail(problems, "README.txt:%d" % n, "cannot read %r" % l.strip())


def answers(root, arq):
    global ROOT, PAGES_DIR
    ROOT = root
    problems, counts = [], [0]
    package = load_package(root)
    with open(os.path.join(root, "CMakeLists.txt")) as f:
        version = re.search(r"project\(\w+\s+VERSION\s+([0-9.]+)", f.read()).group(1)
    shipped = package.pages(root, dict(package.PLACEHOLDER_FILLS, VERSION=version))
    with tempfile.TemporaryDirectory() as pages_dir:
        PAGES_DIR = pages_dir
        for name, data in shipped.items():
            path = os.path.join(pages_dir, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
        for name in repository_pages(root):
            check_markdown(problems, name, read(os.path.join(root, name)), arq, counts)
        readme = shipped["README.txt"].decode("utf-8").replace("\r\n", "\n")
        check_readme_txt(problems, readme, arq, pages_dir, counts)
        # The archive's doc/ pages are the repository's, with CR LF line ends.
        for name, data in shipped.items():
            if name.startswith("doc/"):
                source = read(os.path.join(root, "docs", name[len("doc/"):]))
                if data.decode("utf-8").replace("\r\n", "\n") != source:
                    fail(problems, name, "differs from docs/%s" % name[len("doc/"):])
    for p in problems:
        print("FAIL " + p)
    print("%d stated answers checked, %d problems" % (counts[0], len(problems)))
    if counts[0] == 0:
        print("FAIL no stated answer found")
        return 1
    return 1 if problems else 0


# --- links ----------------------------------------------------------------------

def anchors(markdown):
    out = set()
    for line in markdown.split("\n"):
        m = re.match(r"#+\s+(.*)", line)
        if m:
            a = re.sub(r"[^\w\- ]", "", m.group(1).strip().lower()).replace(" ", "-")
            out.add(a)
    return out


def check_links(pages, names):
    """pages: archive name -> bytes of each page; names: every entry of the
    archive. Answers (problems, links and file names checked)."""
    problems, count = [], 0
    for name, data in sorted(pages.items()):
        text = data.decode("utf-8").replace("\r\n", "\n")
        if name.endswith(".md"):
            for m in re.finditer(r"\]\(([^)\s]+)\)", text):
                count += 1
                target = m.group(1)
                if re.match(r"[a-z]+:", target):
                    problems.append("%s: %s leaves the archive" % (name, target))
                    continue
                path, _, anchor = target.partition("#")
                resolved = os.path.normpath(os.path.join(os.path.dirname(name), path)) if path else name
                if resolved not in names:
                    problems.append("%s: %s is not in the archive" % (name, target))
                elif anchor and resolved.endswith(".md") and anchor not in anchors(
                        pages[resolved].decode("utf-8").replace("\r\n", "\n")):
                    problems.append("%s: %s names no heading of %s" % (name, target, resolved))
        # Files named in the text as archive paths (doc\realbasic.md, LICENSES\README.txt).
        for m in re.finditer(r"(?<![\w/\\.])((?:doc|LICENSES)[\\/][\w\\/.*-]+\.(?:md|txt))", text):
            count += 1
            p = m.group(1).replace("\\", "/")
            if "*" in p:
                if not any(re.fullmatch(p.replace(".", r"\.").replace("*", r"[^/]+"), n) for n in names):
                    problems.append("%s: %s matches nothing in the archive" % (name, m.group(1)))
            elif p not in names:
                problems.append("%s: %s is not in the archive" % (name, m.group(1)))
    return problems, count


def links(root):
    """The page set package.py ships, without a build: the programs and the
    licence files are taken as package.py names them."""
    package = load_package(root)
    shipped = package.pages(root, package.PLACEHOLDER_FILLS)
    problems, count = check_links(shipped, set(shipped) | set(package.OTHER_ENTRIES))
    for p in problems:
        print("FAIL " + p)
    print("%d links and file names checked in %d pages, %d problems" % (count, len(shipped), len(problems)))
    return 1 if problems or count == 0 else 0


# --- figures --------------------------------------------------------------------

def figures(root):
    sys.path.insert(0, HERE)
    import quoted_figures  # noqa: E402
    with open(os.path.join(root, "docs/benchmarks/figures.json")) as f:
        data = json.load(f)
    problems, count = [], 0
    texts = {}
    package = load_package(root)
    shipped = package.pages(root, package.PLACEHOLDER_FILLS)
    for name in repository_pages(root):
        texts[name] = read(os.path.join(root, name))
    texts["README.txt"] = shipped["README.txt"].decode("utf-8").replace("\r\n", "\n")
    for page, text in sorted(texts.items()):
        for quote in quoted_figures.QUOTES.get(page, []):
            count += 1
            try:
                want = quote.text(data)
            except (KeyError, IndexError, StopIteration) as e:
                problems.append("%s: %s: no such figure (%s)" % (page, quote.key, e))
                continue
            if want not in text:
                problems.append("%s: should quote %r (%s)" % (page, want, quote.key))
        # Every time the user's pages state must be one of the quotes.
        if page in quoted_figures.CHECKED_PAGES:
            stated = set(re.findall(quoted_figures.TIME_PATTERN, text))
            quoted = set()
            for quote in quoted_figures.QUOTES.get(page, []):
                try:
                    quoted |= set(re.findall(quoted_figures.TIME_PATTERN, quote.text(data)))
                except (KeyError, IndexError, StopIteration):
                    pass
            for s in sorted(stated - quoted - quoted_figures.NOT_MEASURED.get(page, set())):
                problems.append("%s: the time %r is not taken from figures.json" % (page, s))
    for p in problems:
        print("FAIL " + p)
    print("%d quoted figures checked, %d problems" % (count, len(problems)))
    return 1 if problems or count == 0 else 0


def main():
    if len(sys.argv) < 3:
        print(__doc__ or "usage: check_pages.py answers|links|figures ROOT [ARQ]")
        return 2
    root = os.path.abspath(sys.argv[2])
    if sys.argv[1] == "answers":
        return answers(root, os.path.abspath(sys.argv[3]))
    if sys.argv[1] == "links":
        return links(root)
    if sys.argv[1] == "figures":
        return figures(root)
    return 2


ROOT = None
PAGES_DIR = None  # the archive's pages, written out for arq.exe lines

if __name__ == "__main__":
    sys.exit(main())
