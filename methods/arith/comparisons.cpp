// SPDX-License-Identifier: LGPL-3.0-or-later
// The six Boolean methods: exact comparisons of the stored values, with no
// tolerance. They never write LastValue.
#include "methods/guards.h"
#include "methods/handlers.h"
#include "methods/method_shape.h"

namespace arq {

namespace {

// The sign plays no part: -0.5 answers true just as 0.5 does.
bool NonZero(const RR& x) { return !NTL::IsZero(x); }
// NTL keeps each RR normalized, with an odd mantissa unless zero, so equal numbers have equal
// mantissas and exponents.
bool Equal(const RR& x, const RR& y) { return x == y; }
// Only the sign of Compare's answer counts here and in the three tests below.
bool Greater(const RR& x, const RR& y) { return Compare(x, y) > 0; }
bool Less(const RR& x, const RR& y) { return Compare(x, y) < 0; }
// A tie makes Compare answer 0: 2.5 against 2.5 is true here and in LessOrEqual, false in Greater
// and Less.
bool GreaterOrEqual(const RR& x, const RR& y) { return Compare(x, y) >= 0; }
bool LessOrEqual(const RR& x, const RR& y) { return Compare(x, y) <= 0; }

}  // namespace

bool Arqnz(HostString xRStr) { return DecisionMethod(xRStr, NonZero); }
bool Arqeq(HostString xRStr, HostString yRStr) { return DecisionMethod(xRStr, yRStr, Equal); }
bool Arqgt(HostString xRStr, HostString yRStr) { return DecisionMethod(xRStr, yRStr, Greater); }
bool Arqlt(HostString xRStr, HostString yRStr) { return DecisionMethod(xRStr, yRStr, Less); }
bool ArqgtEq(HostString xRStr, HostString yRStr) { return DecisionMethod(xRStr, yRStr, GreaterOrEqual); }
bool ArqltEq(HostString xRStr, HostString yRStr) { return DecisionMethod(xRStr, yRStr, LessOrEqual); }

}  // namespace arq
