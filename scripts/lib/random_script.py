#!/usr/bin/env python3
# SPDX-License-Identifier: LGPL-3.0-or-later
"""Writes a long random arq script, the same one for the same seed.

    random_script.py [--seed N] [--statements K] [--out FILE]
    random_script.py [--seed N] [--statements K] --stats
    random_script.py --methods

One statement a line, meant to be run through two builds and their outputs
compared byte for byte (scripts/compare-builds). It calls every method of
methods/methods.def; precisions run from 1 to 30000 digits, mostly 16 to 100
(the wide ones are few and short, they are slow); both angle modes; "last"
often; nested calls and joined texts; literals of every shape the argument
reader knows, good and bad, with exponents up to the reader's bound; the
random stream from fixed seeds; the prime test on small and large integers.

The method set is methods/methods.def's, and so is each method's role (what
it answers and takes decides how it is called; OWN_ROLE names the few with
statements of their own); this file keeps the argument tables below. A
method whose row fits no role, or data here for a method not listed, stops
the script with an error naming it. --methods prints the methods this file has data for, one
a line. --stats prints what the script of that seed and length holds (calls
of each method, precision blocks, "last", nesting, prime tests) instead of
the script.

Nothing in the script depends on the clock: Arqreseed(0), which seeds from
the time, is always followed by another reseed before any Arqrnd.
"""

import argparse
import os
import random
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import method_list  # noqa: E402  the one reader of methods/methods.def

DEFAULT_SEED = 20261225
DEFAULT_STATEMENTS = 30000

# What the script does with each method: its role, from its row in
# methods/methods.def (what it answers and what it takes), or a role of its
# own (OWN_ROLE).
#   unary       one text argument, a text answer: a statement or an argument
#   binary      two text arguments, a text answer
#   comparison  two text arguments, a Boolean answer: a statement only
#   constant    no argument, a text answer
#   test        one text argument, a Boolean answer: a statement only
#   mode        a setting without arguments
#   query       a setting read without arguments
#   precision, reseed, random, prime: statements of their own
# The generator draws from the roles in ROLE_ORDER and from each role's
# methods in the list's order, so that a new method (a row at the end of the
# list) goes at the end of its role's group and a seed keeps its script.
OWN_ROLE = {"ArqsetPrecision": "precision", "Arqreseed": "reseed", "ArqisItPrime": "prime"}
ROLE_ORDER = ("unary", "binary", "comparison", "constant", "test", "mode", "precision", "query",
              "reseed", "random", "prime")


def role_of(m):
    """The role a method's row gives it (a method_list.Method), or None."""
    if m.name in OWN_ROLE:
        return OWN_ROLE[m.name]
    texts = all(t == "HostString" for t in m.types)
    if m.answer in ("Decimal", "IntegerText", "Shown") and texts:
        return {0: "constant", 1: "unary", 2: "binary"}.get(m.parameters)
    if m.answer == "Boolean" and texts:
        return {1: "test", 2: "comparison"}.get(m.parameters)
    if m.answer == "Setting" and not m.types:
        return "mode" if m.result == "void" else "query"
    if m.answer == "Random" and not m.types:
        return "random"
    return None


LISTED = method_list.read()
ROLE = {m.name: role_of(m) for role in ROLE_ORDER for m in LISTED if role_of(m) == role}
# The parameter count each role calls with, checked against the method list.
ARITY = {"unary": 1, "binary": 2, "comparison": 2, "constant": 0, "test": 1, "mode": 0,
         "query": 0, "precision": 1, "reseed": 1, "random": 0, "prime": 2}

# Texts the reader refuses (or reads in a way worth pinning down).
BAD = ["", " ", "-", ".", "-.", "e", "E", "1e", "1e+", "1e-", "+1", "- 5", "--5", "Last",
       "LAST", " last", "last ", "lastx", "\r5", "\f5", "\v5", "abc", ".e5", "-e", "e+",
       "1e67108864", "1e-67108864", "5e99999999", "1e2147483648", "1e18446744073709551617",
       "\x80" "1", "1\"5", "\t", "\n", "+.5", "- .5", "0x", "x1"]
# Texts with characters after the number, which are ignored.
TRAILING = ["12abc", "1.5.3", "3e5x", "0x1A", "1,000", "5 7", "1e5.5", "2e3e4", "7-3",
            "1.2.3e4", "9..1", "4e+-2", "6e", "6e+", "-3.25 ", "1" "\r", "8\x00" "9"]
# Shapes of valid texts.
SHAPES = ["5.", ".5", "-.5", "00012", "-0", "e5", "-e3", "E-7", "1E5", "1e+5", "1e-5",
          "0.000", "000.000100", "1.50000", "-0.0", "0e0", "-0e-99", "0000", "1e0000007",
          "007.700e-0002", ".0", "0.", "-00.00e+00", "123456789012345678901234567890",
          "0.1", "-0.1", "0.5", "2.5", "-2.5", "1", "-1", "2", "10", "3", "7",
          "9.9999999999999999999999", "0.99999999999999995", "-999999999999999999.5",
          "0.000099999999999999999999", "1.00000000000000005", "9.5", "99.95", "1e-1000000",
          "-9.999999999999999999e-67108863"]
PI_TEXT = "3.14159265358979323846264338327950288419716939937510582097494459230781640628620899"
ANGLES_DEG = ["0", "15", "30", "45", "60", "90", "120", "135", "150", "180", "225", "270",
              "315", "360", "-90", "-180", "-270", "540", "720", "-720", "1e20", "-1e20",
              "123456789.5", "1e-30", "89.999999999", "90.000000001", "179.9999", "1e30000",
              "6.5e7", "1e400000"]
ANGLES_RAD = ["0", PI_TEXT, PI_TEXT[:18], "1.5707963267948966", "-1.5707963267948966",
              "0.7853981633974483", "1e-30", "-1e-30", "1e30", "-1e30", "1e-67108863",
              "1e5", "1e300", "6.283185307179586", "1e30000", "-3.5", "710", "1e-5000"]
DOMAIN = {
    "Arqsqrt": ["-1", "0", "-0", "2", "1e-67108863", "1e67108863", "0.25", "-1e-30", "4"],
    "Arqsqr": ["1e40000000", "-1e40000000", "1e-40403563", "1e-40000000", "-3", "9.99e33554431",
               "1e33554431", "1e-33554432"],
    "Arqrec": ["0", "-0", "3", "-7", "1e-67108863", "1e67108863", "7e-1", "0e5"],
    "Arqexp": ["0", "1", "-1", "700", "-700", "1e5", "-1e5", "1e8", "-1e8", "184000000",
               "-184000000", "184376000", "-184376000", "1e-20", "1e-67108863", "1e9", "0.5",
               "80000000"],
    "Arqexp10": ["0", "1", "-1", "2.5", "80000000", "-80000000", "80070000", "-80070000",
                 "1e-20", "0.30102999566398", "300", "-300", "1e8", "66.6", "1e-67108863"],
    "Arqlog": ["0", "-1", "1", "2", "10", "1e-300", "1e67108863", "1e-67108863", "0.5",
               "2.718281828459045", "1.0000000000000001", "0.9999999999999999"],
    "Arqlog10": ["0", "-1", "1", "10", "100", "1000", "1e-300", "1e67108863", "1e-67108863",
                 "0.001", "31622.776601683795", "1e30000"],
    "Arqasin": ["-1", "1", "0.5", "-0.5", "0.7071067811865476", "1.0000001", "-1.5", "0",
                "0.99999999999", "1e-40", "-1e-67108863", "1.0", "-1.00000000000000000001"],
    "Arqacos": ["-1", "1", "0.5", "-0.5", "0", "1.0000001", "-1.5", "0.8660254037844386",
                "1e-40", "0.99999999999999999999", "-0.99999999999"],
    "Arqatan": ["0", "1", "-1", "1e30", "-1e30", "1e67108863", "1e-67108863", "0.5",
                "1.7320508075688772", "1e20", "-1e-30"],
    "Arqsinh": ["0", "1", "-1", "1e5", "184000000", "-184000000", "1e9", "1e-30", "710"],
    "Arqcosh": ["0", "1", "-1", "1e5", "184000000", "-184000000", "1e9", "1e-30", "-710"],
    "Arqtanh": ["0", "0.5", "-0.5", "20", "-20", "1e5", "1e-30", "1e67108863", "-1e-67108863"],
    "Arqasinh": ["0", "1", "-1", "1e30", "-1e30", "1e30001", "1e67108863", "1e-30", "-0.5"],
    "Arqacosh": ["1", "0.5", "0", "-1", "1e30001", "1e30", "2", "1.0000000001", "1e67108863"],
    "Arqatanh": ["0", "0.5", "-0.5", "1", "-1", "0.99999999", "-1.5", "1e-30", "0.999"],
    "Arqfact": ["0", "1", "5", "20", "25", "170", "171", "1000", "3000", "-1", "-2", "-0.5",
                "0.5", "1.5", "171.5", "-77.5", "1e5", "123456.7", "-1e-30", "1e-30", "1e7",
                "-1e7", "2.5e7", "1e9", "-3.000001", "100.25"],
    "Arqerf": ["0", "1", "-1", "0.5", "5", "27", "-27", "1500", "1e5", "1e-30", "-1e-30",
               "1e-67108863", "1e67108863"],
    "Arqerfc": ["0", "1", "-1", "0.5", "5", "27", "-27", "1500", "-1500", "1e5", "1e-30",
                "6.5e3", "30000", "1e67108863"],
    "Arqfloor": ["2.5", "-2.5", "3.5", "0.5", "-0.5", "1e25", "-1e25", "1.999999", "1e400",
                 "-1e400", "123456789012345678901234567890.5", "-0.0000001", "1e30000",
                 "1e31998", "-1e31998", "9.99999e31998", "1e36123", "-1.5e36000", "1e36124"],
    "Arqceil": ["2.5", "-2.5", "3.5", "0.5", "-0.5", "1e25", "-1e25", "1.000001", "1e400",
                "-1e400", "-123456789012345678901234567890.5", "0.0000001", "-9.99999e31998",
                "1e31999", "-1e36123"],
    "Arqround": ["2.5", "-2.5", "3.5", "-3.5", "0.5", "-0.5", "1.5", "0.49999999999999999",
                 "1e25", "-1e25", "1e400", "-1e400", "12345678901234567.5", "1e31998",
                 "-1e31998", "9.99999e36122"],
    "Arqabs": ["-0", "-1e67108863", "-1e-67108863", "-7.5", "7.5"],
    "Arqparse": SHAPES + TRAILING + ["0.1", "1e67108863", "1e-67108863", "-9.999999e67108862"],
    "Arqnz": ["0", "-0", "0e5", "1e-67108863", "0.0000", "1e-30", "-1"],
}
PAIRS = {
    "Arqdiv": [("1", "0"), ("0", "0"), ("-1", "-0"), ("1e60000000", "1e-60000000"),
               ("1e-60000000", "1e60000000"), ("1", "3"), ("2", "-7"), ("1e67108863", "0.1")],
    "Arqmul": [("1e40000000", "1e40000000"), ("1e-40000000", "1e-40000000"),
               ("1e67108863", "10"), ("-1e40403562", "1e40403562"), ("0", "1e67108863")],
    "Arqadd": [("1e67108863", "1e67108863"), ("1", "-1"), ("1e30", "1"), ("0.1", "0.2"),
               ("-1e-67108863", "1e-67108863")],
    "Arqsub": [("1", "1"), ("1e30", "1"), ("-1e67108863", "1e67108863"), ("0.3", "0.1")],
    "Arqpow": [("2", "10"), ("-2", "3"), ("-2", "0.5"), ("0", "0"), ("0", "-1"), ("1e100", "1e6"),
               ("10", "-3"), ("0.5", "1e9"), ("-8", "1e-1"), ("-8", "3"), ("2", "0.5"),
               ("10", "80000000"), ("10", "-80000000"), ("-1", "1e30"), ("1", "1e67108863"),
               ("2", "-1074"), ("3", "2147483647"), ("3", "2147483648"), ("0", "0.5"),
               ("-0", "-2"), ("1e-67108863", "2"), ("7", "1e-67108863"), ("-3", "-3")],
    "Arqatan2": [("0", "0"), ("1", "0"), ("-1", "0"), ("0", "-1"), ("0", "1"), ("1", "-1"),
                 ("-1", "-1"), ("1e67108863", "1e-67108863"), ("1e-67108863", "-1e67108863"),
                 ("1", "1"), ("-0", "-5"), ("3", "4")],
    "Arqmod": [("-7", "3"), ("7", "-3"), ("7", "0"), ("7.5", "2"), ("1e30", "7"), ("-1e-5", "3"),
               ("5", "0.3"), ("1e400", "3"), ("0", "5"), ("-7", "-3"), ("123456789.5", "1e-3"),
               ("1e31998", "7"), ("-1e36000", "1e-5"), ("3", "1e31998")],
    "Arqmax": [("1", "1.0"), ("-0", "0"), ("1e67108863", "-1e67108863"), ("2", "3")],
    "Arqmin": [("1", "1.0"), ("-0", "0"), ("1e-67108863", "-1e-67108863"), ("2", "3")],
    "Arqeq": [("1", "1.0"), ("0.1", "0.10000000000000000000001"), ("-0", "0"), ("1e5", "100000")],
    "Arqgt": [("2", "1"), ("1", "2"), ("1", "1"), ("-1e67108863", "1e-67108863")],
    "Arqlt": [("2", "1"), ("1", "2"), ("1", "1"), ("0", "-0")],
    "ArqgtEq": [("2", "1"), ("1", "2"), ("1", "1.000"), ("1e-67108863", "0")],
    "ArqltEq": [("2", "1"), ("1", "2"), ("1", "1.000"), ("-1e-67108863", "0")],
}
# Statements arq cannot run: reported on standard error, the others still run.
UNRUNNABLE = ["Arqpie()", "Arq_add(\"1\", \"2\")", "Arqadd(\"1\")", "Arqsqrt(\"1\", \"2\")",
              "ArqsetPrecision(2147483648)", "Arqparse(Chr(256))", "Arqparse(\"1)",
              "ArqsetPrecision(+5)", "ArqsetPrecision 20", "Arqsqrt(5)", "ArqsetPrecision(\"5\")",
              "Arqabs(" * 201 + "\"1\"" + ")" * 201, "Arqadd(\"1\",, \"2\")", "Arqpi(",
              "Arqpi())", "Arqnope(\"1\")", "Arqsqrt(\"1\" \"2\")", "Arqsqrt(\"1\" +)",
              "Arqrnd(1)", "ArqisItPrime(\"7\")", "ArqisItPrime(\"7\", 1.5)"]
# Methods slow on most arguments at wide precisions: above the precision
# given they take only these arguments (the factorial of a non-integer takes
# seconds there; integers stay quick).
NARROW = {"Arqfact": (12000, ["0", "5", "170", "1000", "3000", "-4"])}
# Cheap methods for long chains of nested calls.
CHAIN = ["Arqabs", "Arqparse", "Arqsqrt", "Arqround", "Arqfloor", "Arqsqr", "Arqrec",
         "Arqatan", "Arqtanh", "Arqmax"]

MERSENNE_EXP = [61, 89, 107, 127, 521, 607, 1279, 2203, 2281, 3217]
SMALL_PRIMES = [2, 3, 5, 7, 11, 13, 97, 101, 7919, 65537, 2147483647, 4294967291,
                18446744073709551557, 170141183460469231731687303715884105727]
# Composites: Carmichael numbers, squares, products, powers. None passes the
# base-2 round: past it, the rounds' bases come from NTL's random stream, which
# NTL seeds differently in every process, so a composite with many liars (a
# strong pseudoprime to base 2, such as 3215031751) may answer 1 in one run
# and 0 in the next. settled() keeps those out of the script.
COMPOSITES = [0, 1, 4, 9, 561, 1105, 41041, 2**64 + 1, 2**61 + 1, (2**61 - 1) * (2**89 - 1),
              (2**127 - 1) ** 2, 2**1279, 10**100 + 1, 65537 * 2147483647, 2**32 + 1,
              (2**31 - 1) * (2**61 - 1), 3**200, 999999999999999999999]


class NoData(Exception):
    """A method of the list without data here, or data for a method not listed."""


def read_method_list():
    """The methods of methods/methods.def, in its order: (name, parameter count)."""
    return [(m.name, m.parameters) for m in LISTED]


def data_names():
    """Every method this file holds data for: ROLE's, then any other table's."""
    names = list(ROLE)
    for table in (OWN_ROLE, DOMAIN, PAIRS, NARROW, CHAIN):
        names += [m for m in table if m not in names]
    return names


def groups(listed):
    """The methods of each role, in ROLE's order, once every listed method
    (name, parameter count) has its data here and nothing here is stale;
    NoData otherwise, naming each method at fault."""
    counts = dict(listed)
    faults = ["%s: listed in methods/methods.def, but its row fits no role: give it one in OWN_ROLE" % m
              for m, _ in listed if m not in ROLE]
    for m in data_names():
        if m not in counts:
            faults.append("%s: has data here, but methods/methods.def does not list it" % m)
        elif m not in ROLE:
            faults.append("%s: has arguments here, but no ROLE" % m)
        elif ARITY[ROLE[m]] != counts[m]:
            faults.append("%s: its role %s takes %d arguments, methods/methods.def declares %d"
                          % (m, ROLE[m], ARITY[ROLE[m]], counts[m]))
        elif m in PAIRS and ROLE[m] not in ("binary", "comparison"):
            faults.append("%s: argument pairs for a method of one argument" % m)
        elif m in CHAIN and ROLE[m] not in ("unary", "binary"):
            faults.append("%s: in CHAIN, but not a text method" % m)
    if faults:
        raise NoData("random_script.py: " + "; ".join(faults))
    return {role: [m for m in ROLE if ROLE[m] == role] for role in ARITY}


def strong_probable_prime_base2(n):
    if n < 3 or n % 2 == 0:
        return n == 2
    d, s = n - 1, 0
    while d % 2 == 0:
        d, s = d // 2, s + 1
    x = pow(2, d, n)
    if x in (1, n - 1):
        return True
    for _ in range(s - 1):
        x = x * x % n
        if x == n - 1:
            return True
    return False


def settled(n):
    """True unless n is known composite yet passes the base-2 round (then the
    answer depends on the random bases). A large n that passes the round is
    taken for a prime."""
    n = abs(n)
    if not strong_probable_prime_base2(n):
        return True
    if n in COMPOSITES:
        return False
    if n < 10**8:
        return all(n % q for q in range(3, int(n**0.5) + 1, 2))
    return True


class Gen:
    def __init__(self, seed, methods):
        self.unary, self.binary = methods["unary"], methods["binary"]
        self.compare = methods["comparison"]
        self.text_methods = self.unary + self.binary + methods["constant"]
        self.statement_methods = self.text_methods + self.compare + methods["test"]
        self.modes, self.queries = methods["mode"], methods["query"]
        self.all = [m for role in methods.values() for m in role]
        self.all.sort(key=list(ROLE).index)
        self.r = random.Random(seed)
        self.prec = 16
        self.depth_budget = 3
        self.lines = []
        self.used = set()
        self.last_next = False

    # --- helpers ---------------------------------------------------------
    def chance(self, p):
        return self.r.random() < p

    def pick(self, seq):
        return seq[self.r.randrange(len(seq))]

    def digits(self, n, lead_nonzero=False):
        if n <= 0:
            return ""
        s = "".join(str(self.r.randrange(10)) for _ in range(n))
        if lead_nonzero and s[0] == "0":
            s = str(self.r.randrange(1, 10)) + s[1:]
        return s

    @staticmethod
    def quote(text):
        """The script expression for a text: a string literal, with Chr(n) joined in
        for the control bytes a literal cannot hold on one line."""
        parts = []
        lit = ""
        for ch in text:
            code = ord(ch)
            if 32 <= code < 127:
                lit += '""' if ch == '"' else ch
                continue
            if lit:
                parts.append('"' + lit + '"')
                lit = ""
            parts.append("Chr(%d)" % code)
        if lit or not parts:
            parts.append('"' + lit + '"')
        return " + ".join(parts)

    # --- numbers ---------------------------------------------------------
    def exponent(self):
        x = self.r.random()
        if x < 0.55:
            e = self.r.randrange(0, 40)
        elif x < 0.75:
            e = self.pick([100, 300, 308, 309, 1000, 4931, 4932, 30000, 30001, 100000])
        elif x < 0.9:
            e = self.r.randrange(1, 67108864)
        else:
            e = self.pick([67108863, 67108862, 67108860, 40403562, 40403563, 40000000,
                           80000000, 33554431, 33554432, 66000000, 67108000])
        sign = self.pick(["", "", "-", "+"])
        lead = "0" * self.pick([0, 0, 0, 0, 1, 3])
        return self.pick(["e", "e", "E"]) + sign + lead + str(e)

    def plain(self):
        s = "-" if self.chance(0.35) else ""
        ip = self.digits(self.pick([0, 1, 1, 1, 2, 3, 5, 8]), lead_nonzero=True)
        if self.chance(0.1):
            ip = "0" * self.r.randrange(1, 4) + ip
        if self.chance(0.6):
            fp = self.digits(self.pick([0, 1, 2, 3, 6, 10, 17, 25]))
            if self.chance(0.15):
                fp += "0" * self.r.randrange(1, 5)
            if not ip and not fp:
                fp = "5"
            s += ip + "." + fp
        else:
            s += ip or "0"
        return s

    def wide(self):
        """A mantissa of about the working precision's width, or wider."""
        n = max(1, min(31000, int(self.prec * self.pick([0.5, 0.9, 1, 1.1, 2, 3])) + self.r.randrange(0, 8)))
        body = self.digits(n, lead_nonzero=True)
        cut = self.r.randrange(0, n + 1)
        s = ("-" if self.chance(0.4) else "") + body[:cut] + "." + body[cut:]
        if s.endswith(".") and s[:-1] in ("", "-"):
            s += "1"
        if self.chance(0.3):
            s += self.exponent()
        return s

    def literal(self, method=None):
        """The text of one argument: mostly numbers, sometimes odd shapes and bad texts."""
        x = self.r.random()
        if method in DOMAIN and x < 0.35:
            return self.pick(DOMAIN[method])
        x = self.r.random()
        if x < 0.36:
            return self.plain()
        if x < 0.50:
            return self.plain() + self.exponent()
        if x < 0.60:
            return self.pick(SHAPES)
        if x < 0.6695:
            return self.wide()
        if x < 0.67:
            # Texts at the argument buffer's bound (31999 characters fit, 32000 do not).
            n = self.pick([31998, 31999, 31999, 32000, 32001])
            head = self.pick(["-", "", "0.", "-."])
            return head + self.digits(n - len(head), lead_nonzero=not head.endswith("."))
        if x < 0.72:
            return self.pick(["", "-"]) + self.pick(["1", "9.99", "5", "1.000001", ""]) + \
                self.pick(["e", "e-", "E+"]) + str(self.pick([67108863, 67108862, 40403563,
                                                             80000000 // 3, 67000000]))
        if x < 0.77:
            return self.pick(TRAILING)
        if x < 0.83:
            return self.pick(BAD)
        if x < 0.87:
            return self.pick([" ", "\t", "\n", "  \t\n ", "\n\n"]) + self.plain()
        if x < 0.93:
            return self.pick(ANGLES_DEG if self.chance(0.5) else ANGLES_RAD)
        if x < 0.97:
            return ("-" if self.chance(0.3) else "") + PI_TEXT[:self.pick([4, 10, 18, 40, 82])]
        return self.pick(["0", "1", "-1", "0.5", "2", "10"])

    def joined(self, method):
        """A literal split into pieces joined with +, some of them Chr(n)."""
        text = self.literal(method)
        if len(text) < 2:
            return self.quote(text)
        cut = self.r.randrange(1, len(text))
        a, b = text[:cut], text[cut:]
        plus = self.pick([" + ", " + ", "+", " +", "+ ", " \t+ "])
        if self.chance(0.4) and b[0].isdigit():
            return self.quote(a) + plus + "Chr(%d)" % ord(b[0]) + plus + (self.quote(b[1:]) if b[1:] else '""')
        return self.quote(a) + plus + self.quote(b)

    def operand(self, method, depth):
        x = self.r.random()
        if self.last_next:  # a value of the old precision, with all its bits, into the new one
            self.last_next = False
            return '"last"'
        if x < 0.28:
            return '"last"'
        if x < 0.36 and depth < self.depth_budget:
            return self.value_call(depth + 1)
        if x < 0.40:
            return self.joined(method)
        return self.quote(self.literal(method))

    def pair_operands(self, method, depth):
        if method in PAIRS and self.chance(0.3):
            a, b = self.pick(PAIRS[method])
            if self.chance(0.25):
                a = "last"
            return self.quote(a), self.quote(b)
        return self.operand(method, depth), self.operand(method, depth)

    # --- calls -----------------------------------------------------------
    def value_call(self, depth=0):
        m = self.pick(self.statement_methods if depth == 0 else self.text_methods)
        return self.call(m, depth)

    def space(self):
        x = self.r.random()
        return "" if x < 0.93 else " " if x < 0.985 else self.pick(["  ", "\t", " \t "])

    def form(self, m, args):
        """A call as a statement reader sees it, now and then with blanks around its tokens."""
        if not args and self.chance(0.15):
            return m  # a method without arguments may go without parentheses
        if self.chance(0.9):
            return "%s(%s)" % (m, ", ".join(args))
        comma = self.space() + "," + self.pick([" ", "", "  ", "\t"])
        return "%s%s(%s%s%s)" % (m, self.space(), self.space(), comma.join(args), self.space())

    def call(self, m, depth=0):
        self.used.add(m)
        if ROLE[m] == "constant":
            return self.form(m, [])
        if m in NARROW and self.prec > NARROW[m][0]:
            return self.form(m, ['"%s"' % self.pick(NARROW[m][1])])
        if ROLE[m] in ("binary", "comparison"):
            return self.form(m, list(self.pair_operands(m, depth)))
        return self.form(m, [self.operand(m, depth)])

    def chain(self):
        n = self.pick([10, 30, 60, 120, 199, 200])
        inner = self.quote(self.literal())
        for _ in range(n - 1):
            m = self.pick(CHAIN)
            self.used.add(m)
            inner = ("%s(%s, %s)" % (m, inner, '"last"')) if ROLE[m] == "binary" else "%s(%s)" % (m, inner)
        return "Arqparse(%s)" % inner

    def prime_call(self):
        self.used.add("ArqisItPrime")
        x = self.r.random()
        trials = self.pick([1, 1, 2, 3, 5, 10, 10, 20, 25, 40])
        if x < 0.25:
            n = str(self.r.randrange(0, 10000) * self.pick([1, 1, -1]))
        elif x < 0.40:
            n = str(self.pick(SMALL_PRIMES) * self.pick([1, 1, 1, -1]))
        elif x < 0.52:
            p = self.pick(MERSENNE_EXP[:6] if self.prec > 3000 else MERSENNE_EXP)
            n = str(2**p - 1 + self.pick([0, 0, 0, 2, -2]))
        elif x < 0.64:
            n = str(self.pick(COMPOSITES))
        elif x < 0.76:
            n = str(self.r.getrandbits(self.pick([40, 64, 65, 100, 200, 512, 1024, 2048])) | 1)
        elif x < 0.84:
            n = self.pick(["last", "7.9", "1e3", " 13", "\t13", "13abc", "-7", "0013", "-0"])
        elif x < 0.92:
            n = self.pick(["abc", "", "+7", "-", ".5", "Last", "- 7", "\r7"])
        else:
            n = self.pick(["1000000", "10" + "0" * 300, "2" * 1000, "-4"])
            trials = self.pick([trials, 2147483647])
        if n.lstrip("-").isdigit() and not settled(int(n)):
            n = str(int(n) + 1)  # even: trial division answers it
        assert not n.lstrip("-").isdigit() or settled(int(n))
        if self.chance(0.06):
            trials = self.pick([0, -3, -2147483648])
        return "ArqisItPrime(%s, %d)" % (self.quote(n), trials)

    def random_calls(self):
        out = []
        if self.chance(0.3):
            seed = self.pick([286464305, 1, -1, 2147483647, -2147483648, 12345,
                              self.r.randrange(-2**31, 2**31)])
            if seed == 0 or self.chance(0.1):
                out.append("Arqreseed(0)")  # from the clock: never drawn from
                seed = seed or 7
            out.append("Arqreseed(%d)" % seed)
            self.used.add("Arqreseed")
        for _ in range(self.r.randrange(1, 4)):
            out.append(self.form("Arqrnd", []))
            self.used.add("Arqrnd")
        return out

    def statement(self):
        x = self.r.random()
        if x < 0.03:
            m = self.pick(self.modes)
            self.used.add(m)
            return [m + self.pick(["", "", "", "()"])]
        if x < 0.045:
            m = self.pick(self.queries)
            self.used.add(m)
            return [self.form(m, [])]
        if x < 0.047:
            return [self.pick(UNRUNNABLE)]
        if x < 0.08:
            return self.random_calls()
        if x < 0.12:
            return [self.prime_call()]
        if x < 0.123 and self.prec <= 1000:
            return [self.chain()]
        if x < 0.16:
            return [self.call("Arqpi")]
        if x < 0.19:
            # One method again and again, as in a program's loop: what a call
            # keeps for the next one meets arguments wide and narrow.
            m = self.pick(self.text_methods + self.compare)
            return [self.call(m) for _ in range(self.r.randrange(3, 11))]
        out = [self.value_call(0)]
        if self.chance(0.08) and 2 * self.prec + 8 <= 30000:
            # Every bit of "last": at twice the digits its text tells any two
            # values of the working precision apart, where a text at the
            # working precision hides the last bits.
            out += ["ArqsetPrecision(%d)" % (2 * self.prec + 8), 'Arqparse("last")',
                    "ArqsetPrecision(%d)" % self.prec]
        return out

    # --- precision blocks ------------------------------------------------
    def precision(self):
        x = self.r.random()
        if x < 0.66:
            n = self.r.randrange(16, 101)
        elif x < 0.78:
            n = self.r.randrange(1, 16)
        elif x < 0.89:
            n = self.r.randrange(101, 1001)
        elif x < 0.95:
            n = self.r.randrange(1001, 5001)
        else:
            n = self.pick([self.r.randrange(5001, 30001), 30000, 26574, 26575])
        return n

    def set_precision(self):
        n = self.precision()
        written = n
        if self.chance(0.08):
            written = -n
        if n == 16 and self.chance(0.5):
            written = 0
        if n == 30000 and self.chance(0.5):
            written = self.pick([30001, 2147483647, -2147483648])
        self.prec = n
        self.used.add("ArqsetPrecision")
        return "ArqsetPrecision(%d)" % written

    def generate(self, count):
        self.blocks = []  # (line, digits) of each precision block's first line
        while len(self.lines) < count:
            self.blocks.append((len(self.lines), None))
            self.lines.append(self.set_precision())
            self.blocks[-1] = (self.blocks[-1][0], self.prec)
            self.last_next = self.chance(0.4)
            if self.prec <= 100:
                length, self.depth_budget = self.r.randrange(8, 50), 3
            elif self.prec <= 1000:
                length, self.depth_budget = self.r.randrange(4, 20), 2
            elif self.prec <= 5000:
                length, self.depth_budget = self.r.randrange(3, 10), 1
            else:
                length, self.depth_budget = self.r.randrange(2, 7), 1
            for _ in range(length):
                self.lines.extend(self.statement())
        del self.lines[count:]
        if self.lines[-1] == "Arqreseed(0)":  # cut off from the reseed that followed it
            self.lines[-1] = "Arqreseed(7)"
        self.prec = 16
        self.lines.append("ArqsetPrecision(16)")
        for m in self.all:  # every method at least once, whatever the count
            if m not in self.used:
                self.lines.append(self.plain_call(m))
        return self.lines

    def plain_call(self, m):
        role = ROLE[m]
        if role == "mode":
            return m
        if role in ("query", "random", "constant"):
            return m + "()"
        if role == "precision":
            return m + "(16)"
        if role == "reseed":
            return m + "(286464305)"
        if role == "prime":
            return m + '("97", 10)'
        if role == "test":
            return m + '("last")'
        return self.call(m)


def calls_in(line, methods):
    """The methods a statement calls, each time, and how deep its calls nest."""
    called, stack, deepest = [], [], 0
    text = re.sub(r'"(?:[^"]|"")*"', '""', line)  # names inside texts are not calls
    for m in re.finditer(r"([A-Za-z_]\w*)\s*(\()?|([()])", text):
        name, opening, paren = m.groups()
        if name:
            if name in methods:
                called.append(name)
            if opening:
                stack.append(name in methods)
                deepest = max(deepest, sum(stack))
        elif paren == "(":
            stack.append(False)
        elif stack:
            stack.pop()
    return called, deepest


def stats(gen, lines):
    """What the script holds, as lines of text."""
    methods = set(gen.all)
    count = {m: 0 for m in gen.all}
    nested = chains = longest_chain = deepest = too_deep = lasts = 0
    for line in lines:
        called, depth = calls_in(line, methods)
        for m in called:
            count[m] += 1
        lasts += line.count('"last"')
        if depth > 200:
            too_deep += 1  # past arq's limit of 200: a statement it cannot run
        elif depth >= 10:
            chains += 1
            longest_chain = max(longest_chain, depth)
        elif depth > 1:
            nested += 1
            deepest = max(deepest, depth)
    blocks = [(i, d) for i, d in gen.blocks if i < len(lines)]
    ranges = [(16, 100), (1, 15), (101, 1000), (1001, 5000), (5001, 30000)]
    by_range = [sum(1 for _, d in blocks if lo <= d <= hi) for lo, hi in ranges]
    odd = sum(1 for i, d in blocks if lines[i] != "ArqsetPrecision(%d)" % d)
    rarest = min(gen.all, key=lambda m: (count[m], gen.all.index(m)))
    out = [
        "statements: %d" % len(lines),
        "methods called: %d of %d; the rarest %s, %d times" % (
            sum(1 for m in gen.all if count[m]), len(gen.all), rarest, count[rarest]),
        "precision blocks: %d: %s" % (len(blocks), ", ".join(
            "%d at %d to %d digits" % (n, lo, hi) for n, (lo, hi) in zip(by_range, ranges))),
        "precision requests of zero, below zero or above 30000: %d" % odd,
        "angle mode switches: %d" % (count.get("ArqsetRadianMode", 0) + count.get("ArqsetDegreeMode", 0)),
        '"last" as an argument: %d' % lasts,
        "statements with calls inside calls: %d, up to %d calls deep; chains of 10 or more: %d, up to %d deep; "
        "past the limit of 200: %d" % (nested, deepest, chains, longest_chain, too_deep),
        "Arqreseed calls: %d; Arqrnd calls: %d" % (count.get("Arqreseed", 0), count.get("Arqrnd", 0)),
        "prime tests: %d" % count.get("ArqisItPrime", 0),
    ]
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--seed", type=int, default=DEFAULT_SEED)
    ap.add_argument("--statements", type=int, default=DEFAULT_STATEMENTS)
    ap.add_argument("--out", help="the script file (default: standard output)")
    ap.add_argument("--stats", action="store_true",
                    help="print what the script holds instead of the script")
    ap.add_argument("--methods", action="store_true",
                    help="print the methods this script has data for, one a line, and stop")
    a = ap.parse_args()
    if a.methods:
        sys.stdout.write("".join(m + "\n" for m in data_names()))
        return
    if a.statements < 1:
        ap.error("--statements must be at least 1")
    gen = Gen(a.seed, groups(read_method_list()))
    lines = gen.generate(a.statements)
    if a.stats:
        print("random script, seed %d, %d statements asked for" % (a.seed, a.statements))
        print("\n".join(stats(gen, lines)))
        return
    text = "' random script, seed %d, %d statements\n" % (a.seed, len(lines))
    r = random.Random(a.seed + 1)  # the layout has its own stream
    for line in lines:
        x = r.random()
        if x < 0.01:
            text += r.choice(["' a comment\n", "// another\n", "\n", "   \n", "\t' indented\n"])
        elif x < 0.02:
            line += r.choice([" ' after the call", "  // after the call"])
        y = r.random()
        text += line + ("\n" if y < 0.9 else "\r\n" if y < 0.97 else "\r")
    if a.out:
        with open(a.out, "w", encoding="latin-1", newline="\n") as f:
            f.write(text)
    else:
        sys.stdout.buffer.write(text.encode("latin-1"))


if __name__ == "__main__":
    main()
