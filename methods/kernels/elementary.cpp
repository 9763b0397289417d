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
bool ArcCosh(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, arb_acosh, x); }
bool ArcTanh(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, arb_atanh, x); }

}  // namespace arq
