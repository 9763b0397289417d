// Hyperbolic sine, cosine, tangent and their inverses. NTL has none of them:
// below 0.1 in magnitude they are power series summed until the sum stops
// changing, above it closed forms in exp and log, and above 10^30000 the
// inverse sine and cosine use log(2|x|).
#include "methods/elementary/hyperbolic.h"

#include <math.h>

#include "methods/elementary/inverse_circular.h"
#include "methods/handlers.h"
#include "methods/method_shape.h"
#include "numtext/errors.h"
#include "numtext/magnitude.h"

namespace arq {

namespace {

// Arguments below this double (the one nearest 0.1) in magnitude take the series.
constexpr double kSeriesBound = 0.1;

// Above this the inverse sine and cosine use log|x| + ln 2.
const char* const kAsymptoticBound = "1e30000";

// exp of anything of binary magnitude up to 27 (|x| < 2^27) stays far inside
// the range of RR: e^(2^27) is about 2^193635251.
constexpr long kExpMagnitudeBound = 27;

bool TakesSeries(const RR& x) { return NTL::abs(x) < kSeriesBound; }

bool AboveAsymptoticBound(const RR& a) {
  RR bound;
  NTL::conv(bound, kAsymptoticBound);
  return a > bound;
}

// log a + ln 2, with ln 2 as the double the math library gives.
void LogOfTwice(RR& r, const RR& a) {
  NTL::log(r, a);
  NTL::add(r, r, ::log(2.0));
}

// s := 1 + T1 + T2 + ..., where nextTerm turns each term into the following
// one; stops when adding a term leaves the sum unchanged.
template <typename NextTerm>
void SumSeries(RR& s, NextTerm nextTerm) {
  RR term, sum;
  NTL::conv(term, 1.0);
  NTL::clear(s);
  for (;;) {
    NTL::add(sum, s, term);
    if (sum == s) return;
    s = sum;
    nextTerm(term);
  }
}

ErrorOrNull Sinh(RR& r, const RR& x) { return HyperbolicSine(r, x) ? nullptr : ErrOverflow; }
ErrorOrNull Cosh(RR& r, const RR& x) { return HyperbolicCosine(r, x) ? nullptr : ErrOverflow; }
ErrorOrNull Tanh(RR& r, const RR& x) { return HyperbolicTangent(r, x) ? nullptr : ErrOverflow; }

ErrorOrNull Asinh(RR& r, const RR& x) {
  InverseHyperbolicSine(r, x);
  return nullptr;
}

ErrorOrNull Acosh(RR& r, const RR& x) {
  if (x < 1.0) return ErrLessThanOne;
  InverseHyperbolicCosine(r, x);
  return nullptr;
}

ErrorOrNull Atanh(RR& r, const RR& x) {
  if (NTL::abs(x) >= 1.0) return ErrNotBelowOne;
  InverseHyperbolicTangent(r, x);
  return nullptr;
}

// (e^x + sign * e^-x) / 2 with e^-x formed as 1 / e^x: cosh for sign 1,
// sinh for sign -1.
void HalfSumOfExponentials(RR& r, const RR& x, int sign) {
  RR e, t, u;
  NTL::exp(e, x);
  NTL::div(t, 1.0, e);
  if (sign > 0) NTL::add(u, e, t);
  else NTL::sub(u, e, t);
  NTL::div(r, u, 2.0);
}

}  // namespace

bool HyperbolicSine(RR& r, const RR& x) {
  if (TakesSeries(x)) {
    if (TooSmallToSquare(x)) {
      NTL::conv(r, x);
      return true;
    }
    RR x2, s;
    NTL::mul(x2, x, x);
    long n = 2;
    SumSeries(s, [&](RR& t) {  // x^2k / (2k + 1)!
      NTL::mul(t, t, x2);
      NTL::div(t, t, static_cast<double>((n + 1) * n));
      n += 2;
    });
    NTL::mul(r, x, s);
    return true;
  }
  if (BinaryMagnitude(x) > kExpMagnitudeBound) {
    NTL::clear(r);
    return false;
  }
  HalfSumOfExponentials(r, x, -1);
  return true;
}

bool HyperbolicCosine(RR& r, const RR& x) {
  if (BinaryMagnitude(x) > kExpMagnitudeBound) {
    NTL::clear(r);
    return false;
  }
  if (TooSmallToSquare(x)) {  // cosh x = 1 + x^2/2 + ...
    NTL::conv(r, 1.0);
    return true;
  }
  HalfSumOfExponentials(r, x, 1);
  return true;
}

bool HyperbolicTangent(RR& r, const RR& x) {
  RR s, c;
  if (!HyperbolicSine(s, x) || !HyperbolicCosine(c, x)) {
    NTL::clear(r);
    return false;
  }
  NTL::div(r, s, c);
  return true;
}

void InverseHyperbolicSine(RR& r, const RR& x) {
  RR a = NTL::abs(x);
  bool asymptotic = AboveAsymptoticBound(a);
  if (!asymptotic && a < kSeriesBound) {
    if (TooSmallToSquare(x)) {
      NTL::conv(r, x);
      return;
    }
    RR w, s;
    NTL::negate(w, x);
    NTL::mul(w, w, x);
    long n = 2;
    SumSeries(s, [&](RR& t) {  // 1, -x^2/6, 3x^4/40, -15x^6/336, ...
      NTL::mul(t, t, w);
      NTL::mul(t, t, static_cast<double>((n - 1) * (n - 1)));
      NTL::div(t, t, static_cast<double>((n + 1) * n));
      n += 2;
    });
    NTL::mul(r, x, s);
    return;
  }
  if (asymptotic) {
    LogOfTwice(r, a);
  } else {
    RR t;
    NTL::mul(t, x, x);
    NTL::add(t, t, 1.0);
    NTL::SqrRoot(t, t);
    NTL::add(t, a, t);
    NTL::log(r, t);
  }
  if (x < 0.0) NTL::negate(r, r);
}

void InverseHyperbolicCosine(RR& r, const RR& x) {
  if (x < 1.0) return;
  if (AboveAsymptoticBound(x)) {
    LogOfTwice(r, x);
    return;
  }
  RR t;
  NTL::mul(t, x, x);
  NTL::sub(t, t, 1.0);
  NTL::SqrRoot(t, t);
  NTL::add(t, x, t);
  NTL::log(r, t);
}

void InverseHyperbolicTangent(RR& r, const RR& x) {
  if (NTL::abs(x) >= 1.0) return;
  if (TakesSeries(x)) {
    if (TooSmallToSquare(x)) {
      NTL::conv(r, x);
      return;
    }
    RR x2, p, s;
    NTL::mul(x2, x, x);
    NTL::conv(p, 1.0);
    long n = 3;
    SumSeries(s, [&](RR& t) {  // x^2k / (2k + 1)
      NTL::mul(p, p, x2);
      NTL::div(t, p, static_cast<double>(n));
      n += 2;
    });
    NTL::mul(r, x, s);
    return;
  }
  RR a, b, c, l;
  NTL::add(a, x, 1.0);
  NTL::sub(b, 1.0, x);
  NTL::div(c, a, b);
  NTL::log(l, c);
  NTL::div(r, l, 2.0);
}

HostString Arqsinh(HostString xRStr) { return ValueMethod(xRStr, Sinh); }
HostString Arqcosh(HostString xRStr) { return ValueMethod(xRStr, Cosh); }
HostString Arqtanh(HostString xRStr) { return ValueMethod(xRStr, Tanh); }
HostString Arqasinh(HostString xRStr) { return ValueMethod(xRStr, Asinh); }
HostString Arqacosh(HostString xRStr) { return ValueMethod(xRStr, Acosh); }
HostString Arqatanh(HostString xRStr) { return ValueMethod(xRStr, Atanh); }

}  // namespace arq
