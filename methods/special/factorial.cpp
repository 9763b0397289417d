// SPDX-License-Identifier: LGPL-3.0-or-later
// Arqfact: x! = Gamma(x + 1) for every real x that is not a negative integer.
#include "methods/guards.h"
#include "methods/handlers.h"
#include "methods/kernels/kernels.h"
#include "methods/method_shape.h"
#include "numeric/rr_kept.h"
#include "numtext/errors.h"

namespace arq {

namespace {

// Kept between calls: the terms of the size estimate.
RR gAbs, gFirst, gSecond, gEstimate;
const KeptNumbers kKept{gAbs, gFirst, gSecond, gEstimate};

// Below 2^20 in magnitude E is under 20 * 2^20, far below MagnitudeLimit:
// a short argument skips forming it.
constexpr long kSurelySmall = 20;

// E = m*x - 1.443*|x| with 2^(m-1) <= |x| < 2^m: for x > 0 an estimate of
// log2(x!), never more than a few thousand below it. True when E passes
// MagnitudeLimit.
bool FactorialTooLarge(const RR& x) {
  if (BinaryMagnitude(x) <= kSurelySmall) return false;
  NTL::abs(gAbs, x);
  NTL::mul(gFirst, x, static_cast<double>(BinaryMagnitude(gAbs)));
  NTL::mul(gSecond, gAbs, Log2OfEUpperEstimate);
  NTL::sub(gEstimate, gFirst, gSecond);
  return NTL::compare(gEstimate, static_cast<double>(MagnitudeLimit)) > 0;
}

// The mantissa is kept odd, so an exponent of 0 or more means an integer.
bool IsNegativeInteger(const RR& x) { return NTL::sign(x) < 0 && x.exponent() >= 0; }

// Every check reads x whole: a "last" value may carry more bits than the
// working precision, and the kernel takes Gamma(x + 1) of all of them.
ErrorOrNull Factorial(RR& r, const RR& x) {
  if (FactorialTooLarge(x)) return ErrOverflow;
  if (IsNegativeInteger(x)) return ErrNegativeInteger;
  // |Gamma(x + 1)| of a negative x is about 1/|x|!: the estimate of |x|!
  // keeps it inside the range.
  if (NTL::sign(x) < 0 && BinaryMagnitude(x) > kSurelySmall && FactorialTooLarge(-x)) return ErrOverflow;
  return kernels::Factorial(r, x) ? nullptr : ErrOverflow;
}

}  // namespace

HostString Arqfact(HostString xRStr) { return ValueOfOne(xRStr, Factorial); }

}  // namespace arq
