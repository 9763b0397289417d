// Every kernel is one of Arb's functions behind the same rounding loop: the
// ball is computed with 30 guard bits, and widened until both of its ends
// round to the same p-bit value, so the answer is correctly rounded.
#include "methods/kernels/kernels.h"

#include <arb.h>
#include <arb_hypgeom.h>
#include <flint/flint.h>

#include "methods/kernels/bridge.h"

namespace arq {

namespace {

using Unary = void (*)(arb_t y, const arb_t x, slong prec);
using Binary = void (*)(arb_t z, const arb_t x, const arb_t y, slong prec);

constexpr slong kGuardBits = 30;
// Rounds of doubling the guard precision before the midpoint is taken as it
// is; only a value that is exact but not recognised as exact (or a tie) gets
// that far, and the midpoint then rounds to it.
constexpr int kMaxRounds = 5;

// r := y rounded to p bits, when the ball y decides that rounding (or at the
// last round, whatever its midpoint rounds to). False with *settled false
// when another round is needed.
bool Settle(NTL::RR& r, const arb_t y, slong p, bool lastRound, bool* settled, bool* ok) {
  if (!arb_is_finite(y)) {
    *settled = true;
    *ok = false;
    return true;
  }
  if (!arb_is_exact(y) && !arb_can_round_arf(y, p, ARF_RND_NEAR) && !lastRound) {
    *settled = false;
    return false;
  }
  arf_t rounded;
  arf_init(rounded);
  arf_set_round(rounded, arb_midref(y), p, ARF_RND_NEAR);
  *ok = FromArf(r, rounded);
  arf_clear(rounded);
  *settled = true;
  return true;
}

template <typename Evaluate>
bool Rounded(NTL::RR& r, Evaluate evaluate) {
  const slong p = NTL::RR::precision();
  arb_t y;
  arb_init(y);
  bool ok = false;
  slong prec = p + kGuardBits;
  for (int round = 0; round < kMaxRounds; ++round, prec *= 2) {
    evaluate(y, prec);
    bool settled = false;
    if (Settle(r, y, p, round + 1 == kMaxRounds, &settled, &ok)) break;
  }
  arb_clear(y);
  return ok;
}

bool RoundedUnary(NTL::RR& r, Unary f, const NTL::RR& x) {
  arb_t a;
  arb_init(a);
  ToArb(a, x);
  const bool ok = Rounded(r, [&](arb_t y, slong prec) { f(y, a, prec); });
  arb_clear(a);
  return ok;
}

bool RoundedBinary(NTL::RR& r, Binary f, const NTL::RR& x, const NTL::RR& y) {
  arb_t a, b;
  arb_init(a);
  arb_init(b);
  ToArb(a, x);
  ToArb(b, y);
  const bool ok = Rounded(r, [&](arb_t z, slong prec) { f(z, a, b, prec); });
  arb_clear(a);
  arb_clear(b);
  return ok;
}

void Log10Ball(arb_t y, const arb_t x, slong prec) {
  arb_t ln10;
  arb_init(ln10);
  arb_const_log10(ln10, prec);
  arb_log(y, x, prec);
  arb_div(y, y, ln10, prec);
  arb_clear(ln10);
}

void Exp10Ball(arb_t y, const arb_t x, slong prec) {
  arb_t ten;
  arb_init(ten);
  arb_set_ui(ten, 10);
  arb_pow(y, ten, x, prec);
  arb_clear(ten);
}

}  // namespace

bool Exp(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, arb_exp, x); }
bool Log(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, arb_log, x); }
bool Log10(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, Log10Ball, x); }
bool Exp10(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, Exp10Ball, x); }
bool Pow(NTL::RR& r, const NTL::RR& x, const NTL::RR& y) { return RoundedBinary(r, arb_pow, x, y); }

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
bool ArcCosh(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, arb_acosh, x); }
bool ArcTanh(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, arb_atanh, x); }

bool Gamma(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, arb_hypgeom_gamma, x); }
bool Erf(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, arb_hypgeom_erf, x); }
bool Erfc(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, arb_hypgeom_erfc, x); }

void Pi(NTL::RR& r) {
  // pi lies far inside the range: the conversion cannot fail.
  Rounded(r, [](arb_t y, slong prec) { arb_const_pi(y, prec); });
}

void ReleaseKernelCaches() { flint_cleanup(); }

}  // namespace arq
