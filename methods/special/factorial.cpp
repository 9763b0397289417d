// SPDX-License-Identifier: LGPL-3.0-or-later
// Arqfact: x! = Gamma(x + 1) for every real x that is not a negative integer.
#include "methods/guards.h"
#include "methods/handlers.h"
#include "methods/kernels/kernels.h"
#include "methods/method_shape.h"
#include "methods/special/special.h"
#include "numtext/errors.h"

namespace arq {

namespace {

constexpr int32_t kProductBound = 1000;  // largest factorial multiplied out

// E = m*x - 1.443*|x| with 2^(m-1) <= |x| < 2^m: for x > 0 an estimate of
// log2(x!), never more than a few thousand below it. True when E passes
// MagnitudeLimit.
bool FactorialTooLarge(const RR& x) {
  RR ax, first, second, e;
  NTL::abs(ax, x);
  NTL::mul(first, x, static_cast<double>(BinaryMagnitude(ax)));
  NTL::mul(second, ax, Log2OfEUpperEstimate);
  NTL::sub(e, first, second);
  return NTL::compare(e, static_cast<double>(MagnitudeLimit)) > 0;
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
  NTL::ZZ product(1);
  for (int32_t i = 2; i <= n; ++i) NTL::mul(product, product, static_cast<long>(i));
  NTL::conv(r, product);
}

HostString Arqfact(HostString xRStr) { return ValueMethod(xRStr, FactorialOf); }

}  // namespace arq
