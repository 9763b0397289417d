// SPDX-License-Identifier: LGPL-3.0-or-later
// The four operations, square root, square, reciprocal, absolute value,
// maximum and minimum. Every size check runs before the NTL call it guards:
// NTL stops the process when a result's binary exponent leaves its range.
#include <stdlib.h>

#include <algorithm>

#include "methods/guards.h"
#include "methods/handlers.h"
#include "methods/method_shape.h"
#include "numeric/rr_kept.h"
#include "numeric/short_arith.h"
#include "numtext/errors.h"

namespace arq {

namespace {

// An estimated binary magnitude beyond MagnitudeLimit either way is refused.
ErrorOrNull Refuse(long estimate) {
  return labs(estimate) > MagnitudeLimit ? ErrOverflow : nullptr;
}

// A sum grows past its larger operand by at most one binary digit, and only
// when the magnitudes add up (same signs for a sum, opposite signs for a
// difference), so repeated doubling ends in ErrOverflow instead of a fault.
ErrorOrNull SumCheck(const RR& x, const RR& y, int sameSignsGrow) {
  if (NTL::sign(x) * NTL::sign(y) * sameSignsGrow <= 0) return nullptr;
  return Refuse(std::max(BinaryMagnitude(x), BinaryMagnitude(y)) + 1);
}

ErrorOrNull Add(RR& r, const RR& x, const RR& y) {
  if (ErrorOrNull error = SumCheck(x, y, 1)) return error;
  if (!ShortAdd(r, x, y, RR::precision())) NTL::add(r, x, y);
  return nullptr;
}

ErrorOrNull Subtract(RR& r, const RR& x, const RR& y) {
  if (ErrorOrNull error = SumCheck(x, y, -1)) return error;
  if (!ShortSubtract(r, x, y, RR::precision())) NTL::sub(r, x, y);
  return nullptr;
}

ErrorOrNull Multiply(RR& r, const RR& x, const RR& y) {
  if (ErrorOrNull error = Refuse(BinaryMagnitude(x) + BinaryMagnitude(y))) return error;
  if (!ShortMultiply(r, x, y, RR::precision())) NTL::mul(r, x, y);
  return nullptr;
}

ErrorOrNull Divide(RR& r, const RR& x, const RR& y) {
  if (NTL::IsZero(y)) return ErrDivisionByZero;
  if (ErrorOrNull error = Refuse(BinaryMagnitude(x) - BinaryMagnitude(y))) return error;
  if (!ShortDivide(r, x, y, RR::precision())) DivideKept(r, x, y);
  return nullptr;
}

ErrorOrNull SquareRoot(RR& r, const RR& x) {
  if (NTL::sign(x) < 0) return ErrNegativeNumber;
  if (!ShortSquareRoot(r, x, RR::precision())) SquareRootKept(r, x);
  return nullptr;
}

ErrorOrNull Square(RR& r, const RR& x) {
  if (ErrorOrNull error = Refuse(2 * BinaryMagnitude(x))) return error;
  NTL::sqr(r, x);
  return nullptr;
}

ErrorOrNull Reciprocal(RR& r, const RR& x) {
  if (NTL::IsZero(x)) return ErrDivisionByZero;
  static const RR kOne(1.0);  // NTL's div of the double 1.0 by x
  if (!ShortDivide(r, kOne, x, RR::precision())) DivideKept(r, kOne, x);
  return nullptr;
}

ErrorOrNull Absolute(RR& r, const RR& x) {
  NTL::abs(r, x);
  return nullptr;
}

// On a tie both answer x. The comparison takes every bit of both operands;
// the chosen one is rounded to the working precision like every other result
// (a "last" value may carry more bits).
ErrorOrNull Larger(RR& r, const RR& x, const RR& y) {
  NTL::conv(r, Compare(x, y) >= 0 ? x : y);
  return nullptr;
}

ErrorOrNull Smaller(RR& r, const RR& x, const RR& y) {
  NTL::conv(r, Compare(x, y) <= 0 ? x : y);
  return nullptr;
}

}  // namespace

HostString Arqadd(HostString xRStr, HostString yRStr) { return ValueOfTwo(xRStr, yRStr, Add); }
HostString Arqsub(HostString xRStr, HostString yRStr) { return ValueOfTwo(xRStr, yRStr, Subtract); }
HostString Arqmul(HostString xRStr, HostString yRStr) { return ValueOfTwo(xRStr, yRStr, Multiply); }
HostString Arqdiv(HostString xRStr, HostString yRStr) { return ValueOfTwo(xRStr, yRStr, Divide); }
HostString Arqsqrt(HostString xRStr) { return ValueOfOne(xRStr, SquareRoot); }
HostString Arqsqr(HostString xRStr) { return ValueOfOne(xRStr, Square); }
HostString Arqrec(HostString xRStr) { return ValueOfOne(xRStr, Reciprocal); }
HostString Arqabs(HostString xRStr) { return ValueOfOne(xRStr, Absolute); }
HostString Arqmax(HostString xRStr, HostString yRStr) { return ValueOfTwo(xRStr, yRStr, Larger); }
HostString Arqmin(HostString xRStr, HostString yRStr) { return ValueOfTwo(xRStr, yRStr, Smaller); }

}  // namespace arq
