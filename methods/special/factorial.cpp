// SPDX-License-Identifier: LGPL-3.0-or-later
// Arqfact: x! = Gamma(x + 1) for every real x that is not a negative integer.
#include "methods/guards.h"
#include "methods/handlers.h"
#include "methods/kernels/kernels.h"
#include "methods/method_shape.h"
#include "methods/special/special.h"
#include "numtext/errors.h"
#include "numeric/rr_kept.h"

namespace arq {

namespace {

constexpr int32_t kProductBound = 1000;  // largest factorial multiplied out

// Kept between calls: the terms of the size estimate and the exact product.
RR gAbs, gFirst, gSecond, gEstimate;
ZZ gProduct;
const KeptNumbers kKept{gAbs, gFirst, gSecond, gEstimate, gProduct};

// E = m*x - 1.443*|x| with 2^(m-1) <= |x| < 2^m: for x > 0 an estimate of
// log2(x!), never more than a few thousand below it. True when E passes
// MagnitudeLimit.
bool FactorialTooLarge(const RR& x) {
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
ErrorOrNull FactorialOf(RR& r, const RR& x) {
  if (x == 0.0) {
    NTL::conv(r, 1.0);
    return nullptr;
  }
  if (FactorialTooLarge(x)) return ErrOverflow;
  if (IsNegativeInteger(x)) return ErrNegativeInteger;
  int32_t n = 0;
  if (ToSmallInteger(x, n) && n >= 1 && n <= kProductBound) {
    FactorialProduct(r, n);
    return nullptr;
  }
  // |Gamma(x + 1)| of a negative x is about 1/|x|!: the estimate of |x|!
  // keeps it inside the range.
  if (NTL::sign(x) < 0 && FactorialTooLarge(-x)) return ErrOverflow;
  return Factorial(r, x) ? nullptr : ErrOverflow;
}

}  // namespace

void FactorialProduct(RR& r, int32_t n) {
  // The exact product (at most 8530 bits for 1000!), rounded once.
  NTL::set(gProduct);
  for (int32_t i = 2; i <= n; ++i) NTL::mul(gProduct, gProduct, static_cast<long>(i));
  NTL::conv(r, gProduct);
}

HostString Arqfact(HostString xRStr) { return ValueMethod(xRStr, FactorialOf); }

}  // namespace arq
