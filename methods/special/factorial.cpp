// Arqfact: x! = Gamma(x + 1) for every real x that is not a negative integer.
#include <algorithm>

#include "methods/handlers.h"
#include "methods/method_shape.h"
#include "methods/small_integer.h"
#include "methods/special/special.h"
#include "numtext/errors.h"
#include "numtext/magnitude.h"

namespace arq {

namespace {

constexpr double kLog2E = 1.443;             // log2 e, rounded up
constexpr int32_t kProductBound = 1000;      // largest factorial multiplied out
constexpr double kReductionBound = 125.0;    // reduce to w <= 125; default split point
constexpr double kSplitSwitch = 126.0;       // above it the split point follows w
constexpr double kReductionCeiling = 1000.0;  // largest argument that is reduced

// E = m*x - 1.443*|x| with 2^(m-1) <= |x| < 2^m: for x > 0 an estimate of
// log2(x!), never more than a few thousand below it. True when E passes
// MagnitudeLimit.
bool FactorialTooLarge(const RR& x) {
  RR ax, first, second, e;
  NTL::abs(ax, x);
  NTL::mul(first, x, static_cast<double>(BinaryMagnitude(ax)));
  NTL::mul(second, ax, kLog2E);
  NTL::sub(e, first, second);
  return NTL::compare(e, static_cast<double>(MagnitudeLimit)) > 0;
}

// The mantissa is kept odd, so an exponent of 0 or more means an integer.
bool IsNegativeInteger(const RR& x) { return NTL::sign(x) < 0 && x.exponent() >= 0; }

// Above this binary magnitude the continued fraction's A and B are scaled down.
constexpr long kScaleMagnitude = 1L << 16;

// Scales A0, B0, A1, B1 down by one power of two once the largest passes
// kScaleMagnitude. Binary rounding does not depend on the exponent, so every
// convergent stays bit for bit what it was unscaled; only the exponents stay
// in range: unscaled, B grows about like n! over n passes, past 2^1000000 at
// 4000 digits and towards 2^100000000 at 30000.
void KeepInRange(RR& a0, RR& b0, RR& a1, RR& b1) {
  const long m = std::max(std::max(BinaryMagnitude(a0), BinaryMagnitude(b0)),
                          std::max(BinaryMagnitude(a1), BinaryMagnitude(b1)));
  if (m <= kScaleMagnitude) return;
  RR scale;
  NTL::power2(scale, -m);
  NTL::mul(a0, a0, scale);
  NTL::mul(b0, b0, scale);
  NTL::mul(a1, a1, scale);
  NTL::mul(b1, b1, scale);
}

// x^s e^(-x), the factor both incomplete gammas share.
void PowerTimesExp(RR& r, const RR& s, const RR& x) {
  RR t;
  NTL::log(t, x);
  NTL::mul(t, s, t);
  NTL::sub(t, t, x);
  NTL::exp(r, t);
}

ErrorOrNull Factorial(RR& r, const RR& x) {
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
  // The recurrence multiplies ceil(-x) factors into p, and |p| < Gamma(|x|),
  // so the estimate of |x|! bounds every partial product, and Gamma(y)/p with
  // Gamma(y) in (0.88, 1] stays in range as well.
  if (NTL::sign(x) < 0 && FactorialTooLarge(-x)) return ErrOverflow;
  RR p, y = x, one;
  NTL::conv(one, 1.0);
  p = one;
  while (NTL::sign(y) < 0) {
    NTL::add(y, y, one);
    NTL::mul(p, p, y);
  }
  NTL::add(y, y, one);
  ComputeGamma(r, y);
  NTL::div(r, r, p);
  return nullptr;
}

}  // namespace

void FactorialProduct(RR& r, int32_t n) {
  NTL::conv(r, 1.0);
  for (int32_t i = 2; i <= n; ++i) NTL::mul(r, r, static_cast<double>(i));
}

void ComputeGamma(RR& r, const RR& z) {
  if (z == 1.0) {
    NTL::conv(r, 1.0);
    return;
  }
  RR f, w = z;
  NTL::conv(f, 1.0);
  if (NTL::compare(z, kReductionBound) > 0 && NTL::compare(z, kReductionCeiling) <= 0) {
    while (NTL::compare(w, kReductionBound) > 0) {
      NTL::sub(w, w, 1.0);
      NTL::mul(f, f, w);
    }
  }
  RR a;
  NTL::abs(a, w);
  if (NTL::compare(a, kSplitSwitch) > 0) {
    NTL::sub(a, a, 1.0);
  } else {
    NTL::conv(a, kReductionBound);
  }
  RR lower, upper;
  LowerIncompleteGamma(lower, w, a);
  UpperIncompleteGamma(upper, w, a);
  NTL::add(r, lower, upper);
  NTL::mul(r, f, r);
}

void LowerIncompleteGamma(RR& r, const RR& s, const RR& x) {
  RR sum, term, c = s, t;
  NTL::div(term, 1.0, s);
  for (;;) {
    NTL::add(t, sum, term);
    if (t == sum) break;
    sum = t;
    NTL::mul(term, term, x);
    NTL::add(c, c, 1.0);
    NTL::div(term, term, c);
  }
  PowerTimesExp(t, s, x);
  NTL::mul(r, sum, t);
}

void UpperIncompleteGamma(RR& r, const RR& s, const RR& x) {
  RR a0, b0, a1, b1 = x, f, g, k, t;
  NTL::conv(b0, 1.0);
  NTL::conv(a1, 1.0);
  NTL::div(f, a1, b1);
  // With x >= s - 1, as at both split points, every pass keeps B0 >= 0 and
  // makes B1 at least n times its last value, so B1 is never zero.
  for (int32_t n = 1;; ++n) {
    const double dn = static_cast<double>(n);
    NTL::sub(k, dn, s);
    NTL::mul(t, k, a0);
    NTL::add(a0, a1, t);
    NTL::mul(t, k, b0);
    NTL::add(b0, b1, t);
    NTL::mul(t, a1, dn);
    NTL::mul(a1, x, a0);
    NTL::add(a1, a1, t);
    NTL::mul(t, b1, dn);
    NTL::mul(b1, x, b0);
    NTL::add(b1, b1, t);
    NTL::div(g, a1, b1);
    if (g == f) break;
    f = g;
    KeepInRange(a0, b0, a1, b1);
  }
  PowerTimesExp(t, s, x);
  NTL::mul(r, f, t);
}

HostString Arqfact(HostString xRStr) { return ValueMethod(xRStr, Factorial); }

}  // namespace arq
