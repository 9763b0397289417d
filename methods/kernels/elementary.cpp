// SPDX-License-Identifier: LGPL-3.0-or-later
// The elementary kernels: each is one of Arb's functions (or a short
// composition of them) behind the rounding loop of rounded.h.
#include "methods/kernels/kernels.h"

#include <arb.h>

#include <NTL/ZZ.h>

#include "numeric/rr_kept.h"
#include "methods/kernels/rounded.h"
#include "numeric/release_registry.h"

namespace arq {

namespace {

// The ball functions below read their argument as s.a and keep their
// temporaries in s.b and s.c (rounded.h).

void Log10Ball(arb_t y, KernelScratch& s, slong prec) {
  arb_const_log10(s.b, prec);
  arb_log(y, s.a, prec);
  arb_div(y, y, s.b, prec);
}

// An integer power of ten is multiplied out (exactly, while it fits the
// bits); any other power is e^(x ln 10) with ln 10 from Arb's cache.
void Exp10Ball(arb_t y, KernelScratch& s, slong prec) {
  const arb_struct* x = s.a;
  arb_struct* t = s.b;
  if (arf_is_int(arb_midref(x)) && arf_cmpabs_2exp_si(arb_midref(x), 40) < 0) {
    arb_set_ui(t, 10);
    arb_pow(y, t, x, prec);
  } else {
    // x ln 10 carries as many more bits as x has integer bits: e^t then
    // keeps its relative accuracy.
    const slong m = arf_abs_bound_lt_2exp_si(arb_midref(x));
    const slong wide = m > 0 ? prec + m : prec;
    arb_const_log10(t, wide);
    arb_mul(t, t, x, wide);
    arb_exp(y, t, prec);
  }
}

// acosh x = log1p(t + sqrt(t (t + 2))) with t = x - 1: near 1 every step
// keeps its relative accuracy, where x^2 - 1 at the ball's bits would cancel
// to a ball holding 0 and negative numbers (not finite) for x within the
// precision's reach of 1.
void ArcCoshBall(arb_t y, KernelScratch& s, slong prec) {
  const arb_struct* x = s.a;
  if (arf_cmp_2exp_si(arb_midref(x), 1) >= 0) {
    arb_acosh(y, x, prec);
    return;
  }
  arb_struct* t = s.b;
  arb_struct* u = s.c;
  arb_sub_ui(t, x, 1, prec);
  arb_add_ui(u, t, 2, prec);
  arb_mul(u, u, t, prec);
  arb_sqrt(u, u, prec);
  arb_add(u, u, t, prec);
  arb_log1p(y, u, prec);
}

// atanh is odd: a negative argument is taken as -atanh(-x), since near -1
// the library's form rounds its log1p argument onto -1.
void ArcTanhBall(arb_t y, KernelScratch& s, slong prec) {
  const arb_struct* x = s.a;
  if (arf_sgn(arb_midref(x)) >= 0) {
    arb_atanh(y, x, prec);
    return;
  }
  arb_neg(s.b, x);
  arb_atanh(y, s.b, prec);
  arb_neg(y, y);
}

// The rounding loop cannot settle a value that is exactly a p-bit number
// unless the ball is exact: it widens to its last round, at 16 times the
// bits (seconds at 30000 digits). The exact values of log10 and of powers
// with a fractional binary exponent are therefore found first.

// True, with k, when x = 10^k for an integer k >= 0 (x = 5^k * 2^k).
bool IsPowerOfTen(long& k, const NTL::RR& x) {
  const NTL::ZZ& m = x.mantissa();
  const long e = x.exponent();
  if (NTL::sign(m) <= 0 || e < 0) return false;
  // 5^e has floor(e log2 5) + 1 bits.
  if (NTL::NumBits(m) != static_cast<long>(static_cast<double>(e) * 2.321928094887362) + 1 &&
      NTL::NumBits(m) != static_cast<long>(static_cast<double>(e) * 2.321928094887362)) {
    return false;
  }
  if (m != NTL::power(NTL::ZZ(5), e)) return false;
  k = e;
  return true;
}

// Kept between calls: the root and the exponent of an exact power, and the
// square root and its square of each step of ExactRoot.
NTL::RR gRoot, gRootExponent, gStepRoot, gStepSquare;
const KeptNumbers kKept{gRoot, gRootExponent, gStepRoot, gStepSquare};

// a := x^(1/2^j) when that is a binary number (x > 0); false otherwise.
bool ExactRoot(NTL::RR& a, const NTL::RR& x, long j) {
  NTL::RRPush keep;
  a = x;
  for (long i = 0; i < j; ++i) {
    NTL::RR::SetPrecision(NTL::NumBits(a.mantissa()) + 2);
    SquareRootKept(gStepRoot, a);
    NTL::RR::SetPrecision(2 * NTL::NumBits(gStepRoot.mantissa()) + 2);
    NTL::sqr(gStepSquare, gStepRoot);
    if (!(gStepSquare == a)) return false;
    a = gStepRoot;
  }
  return true;
}

}  // namespace

bool Exp(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, arb_exp, x); }
bool Log(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, arb_log, x); }
bool Log10(NTL::RR& r, const NTL::RR& x) {
  long k;
  if (IsPowerOfTen(k, x)) {
    NTL::conv(r, k);
    return true;
  }
  return RoundedOf(r, x, Log10Ball);
}
bool Exp10(NTL::RR& r, const NTL::RR& x) { return RoundedOf(r, x, Exp10Ball); }
namespace {

// ln 10 rounded at the precision beside it (0: none yet), computed once per
// precision. Filled at 64 more bits than asked, so that the 10^x which
// follows (at up to 27 + 16 bits more for its argument) finds it in Arb's
// cache.
NTL::RR gLn10;
long gLn10Precision = 0;

void ReleaseLn10() {
  FreeKept(gLn10);
  gLn10Precision = 0;
}

const ReleaseHook kLn10Release{ReleaseLn10, ReleaseAt::PrecisionSwitch};

}  // namespace


bool Ln10(NTL::RR& r) {
  if (gLn10Precision != NTL::RR::precision()) {
    if (!RoundedArb(gLn10, [](arb_t y, slong prec) { arb_const_log10(y, prec + 64); })) return false;
    gLn10Precision = NTL::RR::precision();
  }
  r = gLn10;
  return true;
}
// Integer and half-integer exponents are multiplied out by Arb (exactly,
// while the bits allow). For y = n / 2^j, n odd and j >= 2, x^y is a binary
// number only when x is a 2^j-th power a^(2^j); it is then a^n.
bool Pow(NTL::RR& r, const NTL::RR& x, const NTL::RR& y) {
  const long j = -y.exponent();
  if (j >= 2 && NTL::sign(x) > 0 && j < NTL_BITS_PER_LONG) {
    if (ExactRoot(gRoot, x, j)) {
      {
        NTL::RRPush keep;
        NTL::RR::SetPrecision(NTL::NumBits(y.mantissa()));
        NTL::MakeRR(gRootExponent, y.mantissa(), 0);  // y * 2^j
      }
      return RoundedBinary(r, arb_pow, gRoot, gRootExponent);
    }
  }
  return RoundedBinary(r, arb_pow, x, y);
}

bool Sin(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, arb_sin, x); }
bool Cos(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, arb_cos, x); }
bool Tan(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, arb_tan, x); }
bool ArcTan(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, arb_atan, x); }
bool ArcSin(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, arb_asin, x); }
bool ArcCos(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, arb_acos, x); }
bool ArcTan2(NTL::RR& r, const NTL::RR& y, const NTL::RR& x) { return RoundedBinary(r, arb_atan2, y, x); }

bool Sinh(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, arb_sinh, x); }
bool Cosh(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, arb_cosh, x); }
bool Tanh(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, arb_tanh, x); }
bool ArcSinh(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, arb_asinh, x); }
bool ArcCosh(NTL::RR& r, const NTL::RR& x) { return RoundedOf(r, x, ArcCoshBall); }
bool ArcTanh(NTL::RR& r, const NTL::RR& x) { return RoundedOf(r, x, ArcTanhBall); }

}  // namespace arq
