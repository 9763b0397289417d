#!/usr/bin/python3
# SPDX-License-Identifier: LGPL-3.0-or-later
"""Prints the reference text of one case-table value with mpmath.

    tests/cases/mpmath_reference.py [--show N] DIGITS EXPRESSION [NAME=TEXT ...]

Each NAME=TEXT argument is read as the plug-in reads it at DIGITS digits
(rounded to 5 * DIGITS bits); EXPRESSION, in mpmath's names (sin, gamma, erfc,
pi, ...), is then evaluated well beyond that and printed with DIGITS
significant digits, or N with --show (the ~N lines of a case table compare
the leading digits of a longer reference). Example, a 100-digit sine in
circular.cases:

    tests/cases/mpmath_reference.py --show 105 100 'sin(x)' x=1.5
"""
import sys

from mpmath import mp, mpf


def main(argv):
    show = None
    if len(argv) > 2 and argv[1] == "--show":
        show = int(argv[2])
        argv = argv[:1] + argv[3:]
    if len(argv) < 3:
        sys.exit(__doc__)
    digits = int(argv[1])
    names = {}
    mp.prec = 5 * digits
    for pair in argv[3:]:
        name, text = pair.split("=", 1)
        names[name] = mpf(text)  # rounded to the working precision
    mp.prec = 5 * max(digits, show or 0) + 64
    scope = {k: getattr(mp, k) for k in dir(mp) if not k.startswith("_")}
    scope.update(names)
    value = eval(argv[2], scope)  # the caller's own expression, run by hand
    shown = show or digits
    print(mp.nstr(value, shown, strip_zeros=True, min_fixed=-4, max_fixed=shown))


if __name__ == "__main__":
    main(sys.argv)
