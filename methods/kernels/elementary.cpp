// The elementary kernels: each is one of Arb's functions (or a short
// composition of them) behind the rounding loop of rounded.h.
#include "methods/kernels/kernels.h"

#include <arb.h>

#include "methods/kernels/rounded.h"

namespace arq {

namespace {

void Log10Ball(arb_t y, const arb_t x, slong prec) {
  arb_t ln10;
  arb_init(ln10);
  arb_const_log10(ln10, prec);
  arb_log(y, x, prec);
  arb_div(y, y, ln10, prec);
  arb_clear(ln10);
}

// An integer power of ten is multiplied out (exactly, while it fits the
// bits); any other power is e^(x ln 10) with ln 10 from Arb's cache.
void Exp10Ball(arb_t y, const arb_t x, slong prec) {
  arb_t t;
  arb_init(t);
  if (arf_is_int(arb_midref(x)) && arf_cmpabs_2exp_si(arb_midref(x), 40) < 0) {
    arb_set_ui(t, 10);
    arb_pow(y, t, x, prec);
  } else {
    arb_const_log10(t, prec);
    arb_mul(t, t, x, prec);
    arb_exp(y, t, prec);
  }
  arb_clear(t);
}

// acosh x = log1p(t + sqrt(t (t + 2))) with t = x - 1: near 1 every step
// keeps its relative accuracy, where x^2 - 1 at the ball's bits would cancel
// to a ball holding 0 and negative numbers (not finite) for x within the
// precision's reach of 1.
void ArcCoshBall(arb_t y, const arb_t x, slong prec) {
  if (arf_cmp_2exp_si(arb_midref(x), 1) >= 0) {
    arb_acosh(y, x, prec);
    return;
  }
  arb_t t, u;
  arb_init(t);
  arb_init(u);
  arb_sub_ui(t, x, 1, prec);
  arb_add_ui(u, t, 2, prec);
  arb_mul(u, u, t, prec);
  arb_sqrt(u, u, prec);
  arb_add(u, u, t, prec);
  arb_log1p(y, u, prec);
  arb_clear(t);
  arb_clear(u);
}

// atanh is odd: a negative argument is taken as -atanh(-x), since near -1
// the library's form rounds its log1p argument onto -1.
void ArcTanhBall(arb_t y, const arb_t x, slong prec) {
  if (arf_sgn(arb_midref(x)) >= 0) {
    arb_atanh(y, x, prec);
    return;
  }
  arb_t t;
  arb_init(t);
  arb_neg(t, x);
  arb_atanh(y, t, prec);
  arb_neg(y, y);
  arb_clear(t);
}

}  // namespace

bool Exp(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, arb_exp, x); }
bool Log(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, arb_log, x); }
bool Log10(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, Log10Ball, x); }
bool Exp10(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, Exp10Ball, x); }
bool Ln10(NTL::RR& r) {
  return RoundedArb(r, [](arb_t y, slong prec) { arb_const_log10(y, prec); });
}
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
bool ArcCosh(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, ArcCoshBall, x); }
bool ArcTanh(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, ArcTanhBall, x); }

}  // namespace arq
