// Arqerf and Arqerfc: the error function and its complement, by the Maclaurin
// series below 1, Laplace's continued fraction up to 1000 and the asymptotic
// series above; beyond the saturation bound the limit values.
#include <math.h>

#include "methods/handlers.h"
#include "methods/method_shape.h"
#include "methods/special/special.h"
#include "numtext/errors.h"
#include "numtext/magnitude.h"
#include "settings/state.h"

namespace arq {

namespace {

constexpr double kSchemeSwitch = 1.0;        // series below, other schemes from here on
constexpr double kAsymptoticSwitch = 1000.0;  // continued fraction up to here

// Maclaurin series of erf for |x| < 1.
void ErfSeries(RR& r, const RR& x, const RR& pi) {
  RR s = x;
  // Below 2^-precision the first term x^3/3 is under half an ulp of x, so the
  // sum is x; skipping the loop keeps x*x*x inside the exponent range.
  if (BinaryMagnitude(x) > -NTL::RR::precision()) {
    RR t = x, p = x;
    for (int32_t k = 0;; ++k) {
      NTL::negate(t, t);
      NTL::mul(t, t, x);
      NTL::mul(t, t, x);
      NTL::mul(t, t, static_cast<double>(2 * k + 1));
      NTL::div(t, t, static_cast<double>((2 * k + 3) * (k + 1)));
      NTL::add(s, s, t);
      if (s == p) break;
      p = s;
    }
  }
  RR root;
  NTL::SqrRoot(root, pi);
  NTL::mul(r, 2.0, s);
  NTL::div(r, r, root);
}

// Laplace's continued fraction for erfc, 1 <= x <= 1000, with every partial
// numerator turned into 1 by the factors d.
void ErfcContinuedFraction(RR& r, const RR& x, const RR& pi) {
  RR x2, a0, a1, b0, b1, a, b, d, e, f, g, t;
  NTL::mul(x2, x, x);
  NTL::conv(a0, 1.0);
  NTL::conv(b1, 1.0);
  NTL::conv(d, 1.0);
  NTL::conv(e, 1.0);
  // One pass: d = (1/d)/e, then A = d*x*A1 + A0 and B = d*x*B1 + B0.
  auto pass = [&]() {
    NTL::div(d, 1.0, d);
    NTL::div(d, d, e);
    NTL::mul(t, d, x);
    NTL::mul(a, t, a1);
    NTL::add(a, a, a0);
    NTL::mul(b, t, b1);
    NTL::add(b, b, b0);
  };
  pass();
  NTL::div(f, a, b);
  for (int32_t n = 1;; ++n) {
    a0 = a1;
    a1 = a;
    b0 = b1;
    b1 = b;
    NTL::conv(e, static_cast<double>(n));
    NTL::div(e, e, 2.0);
    pass();
    NTL::div(g, a, b);
    if (g == f) break;
    f = g;
  }
  NTL::negate(x2, x2);
  NTL::exp(t, x2);
  NTL::mul(r, f, t);
  NTL::SqrRoot(t, pi);
  NTL::div(r, r, t);
}

ErrorOrNull ErrorFunction(RR& r, const RR& x, bool complement) {
  const double saturation = pow(2.0, 13.0) * 0.6931;
  RR ax;
  NTL::abs(ax, x);
  if (NTL::compare(ax, saturation) > 0) {
    const bool positive = NTL::sign(x) > 0;
    NTL::conv(r, complement ? (positive ? 0.0 : 2.0) : (positive ? 1.0 : -1.0));
    return nullptr;
  }
  const RR& pi = ValidPi();
  const bool settled = complement ? ComputeErfc(r, x, pi) : ComputeErf(r, x, pi);
  return settled ? nullptr : ErrNoConvergence;
}

ErrorOrNull Erf(RR& r, const RR& x) { return ErrorFunction(r, x, false); }
ErrorOrNull Erfc(RR& r, const RR& x) { return ErrorFunction(r, x, true); }

}  // namespace

bool ComputeErf(RR& r, const RR& x, const RR& pi) {
  RR ax;
  NTL::abs(ax, x);
  if (NTL::compare(ax, kSchemeSwitch) < 0) {
    ErfSeries(r, x, pi);
    return true;
  }
  const bool settled = ComputeErfc(r, x, pi);
  NTL::sub(r, 1.0, r);
  return settled;
}

bool ComputeErfc(RR& r, const RR& x, const RR& pi) {
  RR ax;
  NTL::abs(ax, x);
  if (NTL::compare(ax, kSchemeSwitch) < 0) {
    const bool settled = ComputeErf(r, x, pi);
    NTL::sub(r, 1.0, r);
    return settled;
  }
  if (NTL::sign(x) >= 0 && NTL::compare(x, kAsymptoticSwitch) <= 0) {
    ErfcContinuedFraction(r, x, pi);
    return true;
  }
  if (NTL::compare(x, kAsymptoticSwitch) > 0) return ErfcAsymptoticSeries(r, x, pi);
  const bool settled = ComputeErf(r, ax, pi);
  NTL::add(r, 1.0, r);
  return settled;
}

bool ErfcAsymptoticSeries(RR& r, const RR& x, const RR& pi) {
  RR c, s, p, b, t, at, ab;
  NTL::mul(c, 2.0, x);
  NTL::mul(c, c, x);
  NTL::conv(s, 1.0);
  NTL::conv(p, 1.0);
  NTL::conv(b, 1.0);
  bool settled = false;
  for (int32_t n = 1;; ++n) {
    NTL::negate(t, b);
    NTL::mul(t, t, static_cast<double>(2 * n - 1));
    NTL::div(t, t, c);
    NTL::add(s, s, t);
    if (s == p) {
      settled = true;
      break;
    }
    NTL::abs(at, t);
    NTL::abs(ab, b);
    if (NTL::compare(at, ab) >= 0) break;
    b = t;
    p = s;
  }
  NTL::mul(t, x, x);
  NTL::negate(t, t);
  NTL::exp(t, t);
  NTL::mul(r, s, t);
  NTL::SqrRoot(t, pi);
  NTL::mul(t, x, t);
  NTL::div(r, r, t);
  return settled;
}

HostString Arqerf(HostString xRStr) { return ValueMethod(xRStr, Erf); }
HostString Arqerfc(HostString xRStr) { return ValueMethod(xRStr, Erfc); }

}  // namespace arq
