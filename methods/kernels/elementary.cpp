// SPDX-License-Identifier: LGPL-3.0-or-later
// The elementary kernels: each is one of Arb's functions (or a short
// composition of them) behind the rounding loop of rounded.h; e^x, ln x,
// x^y, sin x, cos x, tan x, sinh x, cosh x and tanh x try the two-word
// kernels (two_limb.h) first.
#include "methods/kernels/kernels.h"

#include <arb.h>

#include <NTL/ZZ.h>

#include "methods/kernels/rounded.h"
#include "methods/kernels/tiny.h"
#include "methods/kernels/two_limb.h"
#include "numeric/release_registry.h"
#include "numeric/rr_kept.h"

namespace arq {
namespace kernels {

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

// Kept between calls: the root and the exponent of an exact power, the
// square root and its square of each step of ExactRoot, the product x ln 10
// of a tiny power of ten, and the exact quotient of ArcTangent2 with its
// mantissa.
NTL::RR gRoot, gRootExponent, gStepRoot, gStepSquare, gTenExponent, gExactRatio;
NTL::ZZ gRatioMantissa;
const KeptNumbers kKept{gRoot, gRootExponent, gStepRoot, gStepSquare, gTenExponent, gExactRatio, gRatioMantissa};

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

// q := y / x when that quotient is a binary number (x's odd mantissa divides
// y's). For x > 0 the angle is then atan q, whose tiny-argument answer puts
// a q that lies exactly halfway between two neighbours (a "last" value
// carrying one bit more) on the side the angle lies on; the ball of the
// two-argument function cannot tell such an angle from the tie.
bool ExactQuotient(NTL::RR& q, const NTL::RR& y, const NTL::RR& x) {
  NTL::ZZ& m = gRatioMantissa;
  if (!NTL::divide(m, y.mantissa(), x.mantissa())) return false;
  NTL::RRPush keep;
  NTL::RR::SetPrecision(NTL::NumBits(m));
  NTL::MakeRR(q, m, y.exponent() - x.exponent());
  return true;
}

// r := pi / d, negated when asked (d a power of two, so the division is exact).
void PiOver(NTL::RR& r, double d, bool negative) {
  Pi(r);
  if (d != 1.0) NTL::div(r, r, d);
  if (negative) NTL::negate(r, r);
}

// The value 1 of an even function at a tiny argument.
bool One(NTL::RR& r) {
  NTL::set(r);
  return true;
}

// The value of an odd function at a tiny argument (tiny.h).
bool Tiny(NTL::RR& r, const NTL::RR& x, bool towardZero) {
  RoundTiny(r, x, towardZero);
  return true;
}

}  // namespace

// e^x rounds to 1 below 2^-(p+1) whatever the sign of x. The two-word
// kernel goes first: it answers only correctly rounded values, and its
// arguments are seldom that small.
bool Exponential(NTL::RR& r, const NTL::RR& x) {
  if (TwoLimbExponential(r, x)) return true;
  if (BinaryMagnitude(x) < -NTL::RR::precision()) return One(r);
  return RoundedOf(r, arb_exp, x);
}
bool NaturalLog(NTL::RR& r, const NTL::RR& x) { return TwoLimbLog(r, x) || RoundedOf(r, arb_log, x); }
bool DecimalLog(NTL::RR& r, const NTL::RR& x) {
  long k;
  if (IsPowerOfTen(k, x)) {
    NTL::conv(r, k);
    return true;
  }
  return RoundedOf(r, Log10Ball, x);
}
// 10^x rounds to 1 when x ln 10 lies below 2^-(p+1): for |x| below
// 2^-(p+3) without forming the product, which matters only just above.
bool TenToThe(NTL::RR& r, const NTL::RR& x) {
  const long m = BinaryMagnitude(x);
  const long p = NTL::RR::precision();
  if (m < -(p + 2)) return One(r);
  if (m <= -p) {
    NTL::RR& t = gTenExponent;
    if (!Ln10(t)) return false;
    NTL::mul(t, x, t);
    if (BinaryMagnitude(t) < -p) return One(r);
  }
  return RoundedOf(r, Exp10Ball, x);
}

bool Ln10(NTL::RR& r) {
  if (gLn10Precision != NTL::RR::precision()) {
    if (!Rounded(gLn10, [](arb_t y, slong prec) { arb_const_log10(y, prec + 64); })) return false;
    gLn10Precision = NTL::RR::precision();
  }
  r = gLn10;
  return true;
}

// Integer and half-integer exponents are multiplied out by Arb (exactly,
// while the bits allow). For y = n / 2^j, n odd and j >= 2, x^y is a binary
// number only when x is a 2^j-th power a^(2^j); it is then a^n. The
// two-word kernel goes first for x > 0: it answers only correctly rounded
// values, exact ones among them unless they lie on a rounding boundary.
bool Power(NTL::RR& r, const NTL::RR& x, const NTL::RR& y) {
  if (NTL::sign(x) > 0 && TwoLimbPower(r, x, y)) return true;
  const long j = -y.exponent();
  if (j >= 2 && NTL::sign(x) > 0 && j < NTL_BITS_PER_LONG) {
    if (ExactRoot(gRoot, x, j)) {
      {
        NTL::RRPush keep;
        NTL::RR::SetPrecision(NTL::NumBits(y.mantissa()));
        NTL::MakeRR(gRootExponent, y.mantissa(), 0);  // y * 2^j
      }
      return RoundedOf(r, arb_pow, gRoot, gRootExponent);
    }
  }
  return RoundedOf(r, arb_pow, x, y);
}

// sin x = x - x^3/6 + ..., cos x = 1 - x^2/2 + ..., tan x = x + x^3/3 + ...
// (the two-word kernels first, as for e^x).
bool Sine(NTL::RR& r, const NTL::RR& x) {
  if (TwoLimbSine(r, x)) return true;
  if (BelowResolution(x)) return Tiny(r, x, true);
  return RoundedOf(r, arb_sin, x);
}
bool Cosine(NTL::RR& r, const NTL::RR& x) {
  if (TwoLimbCosine(r, x)) return true;
  if (BelowResolution(x)) return One(r);
  return RoundedOf(r, arb_cos, x);
}
bool Tangent(NTL::RR& r, const NTL::RR& x) {
  if (TwoLimbTangent(r, x)) return true;
  if (BelowResolution(x)) return Tiny(r, x, false);
  return RoundedOf(r, arb_tan, x);
}

// asin 0 = 0, asin ±1 = ±pi/2; asin x = x + x^3/6 + ...
bool ArcSine(NTL::RR& r, const NTL::RR& x) {
  if (NTL::IsZero(x)) {
    NTL::clear(r);
    return true;
  }
  if (x == 1.0 || x == -1.0) {
    PiOver(r, 2.0, x < 0.0);
    return true;
  }
  if (BelowResolution(x)) return Tiny(r, x, false);
  return RoundedOf(r, arb_asin, x);
}

// acos 1 = 0, acos -1 = pi, acos 0 = pi/2, as is acos of an argument too
// small to square (acos x = pi/2 - x - ...).
bool ArcCosine(NTL::RR& r, const NTL::RR& x) {
  if (NTL::IsZero(x) || TooSmallToSquare(x)) {
    PiOver(r, 2.0, false);
    return true;
  }
  if (x == 1.0) {
    NTL::clear(r);
    return true;
  }
  if (x == -1.0) {
    PiOver(r, 1.0, false);
    return true;
  }
  return RoundedOf(r, arb_acos, x);
}

// atan 0 = 0, atan ±1 = ±pi/4; atan x = x - x^3/3 + ...
bool ArcTangent(NTL::RR& r, const NTL::RR& x) {
  if (NTL::IsZero(x)) {
    NTL::clear(r);
    return true;
  }
  if (x == 1.0 || x == -1.0) {
    PiOver(r, 4.0, x < 0.0);
    return true;
  }
  if (BelowResolution(x)) return Tiny(r, x, true);
  return RoundedOf(r, arb_atan, x);
}

// The axes are exact: pi/2 up, -pi/2 down, 0 to the right, pi to the left.
bool ArcTangent2(NTL::RR& r, const NTL::RR& y, const NTL::RR& x) {
  if (NTL::IsZero(x)) {
    PiOver(r, 2.0, !(NTL::sign(y) > 0));
    return true;
  }
  if (NTL::IsZero(y)) {
    if (NTL::sign(x) > 0) {
      NTL::clear(r);
    } else {
      PiOver(r, 1.0, false);
    }
    return true;
  }
  if (NTL::sign(x) > 0 && ExactQuotient(gExactRatio, y, x)) return ArcTangent(r, gExactRatio);
  return RoundedOf(r, arb_atan2, y, x);
}

// sinh x = x + x^3/6 + ..., cosh x = 1 + x^2/2 + ..., tanh x = x - x^3/3 + ...,
// asinh x = x - x^3/6 + ..., atanh x = x + x^3/3 + ...; acosh 1 = 0. sinh,
// cosh and tanh try the two-word kernels first.
bool HyperbolicSine(NTL::RR& r, const NTL::RR& x) {
  if (TwoLimbHyperbolicSine(r, x)) return true;
  if (BelowResolution(x)) return Tiny(r, x, false);
  return RoundedOf(r, arb_sinh, x);
}
bool HyperbolicCosine(NTL::RR& r, const NTL::RR& x) {
  if (TwoLimbHyperbolicCosine(r, x)) return true;
  if (BelowResolution(x)) return One(r);
  return RoundedOf(r, arb_cosh, x);
}
bool HyperbolicTangent(NTL::RR& r, const NTL::RR& x) {
  if (TwoLimbHyperbolicTangent(r, x)) return true;
  if (BelowResolution(x)) return Tiny(r, x, true);
  return RoundedOf(r, arb_tanh, x);
}
bool InverseHyperbolicSine(NTL::RR& r, const NTL::RR& x) {
  if (BelowResolution(x)) return Tiny(r, x, true);
  return RoundedOf(r, arb_asinh, x);
}
bool InverseHyperbolicCosine(NTL::RR& r, const NTL::RR& x) {
  if (x == 1.0) {
    NTL::clear(r);
    return true;
  }
  return RoundedOf(r, ArcCoshBall, x);
}
bool InverseHyperbolicTangent(NTL::RR& r, const NTL::RR& x) {
  if (BelowResolution(x)) return Tiny(r, x, false);
  return RoundedOf(r, ArcTanhBall, x);
}

}  // namespace kernels
}  // namespace arq
