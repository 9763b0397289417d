// SPDX-License-Identifier: LGPL-3.0-or-later
#include "methods/kernels/bridge.h"

#include <gmp.h>

#include "numtext/zz_mpz.h"

namespace arq {

namespace {

// r := m * 2^e, after the range test; m is any GMP integer.
bool FromMpzScaled(NTL::RR& r, const mpz_t m, long e) {
  if (mpz_sgn(m) == 0) {
    NTL::clear(r);
    return true;
  }
  const long bits = static_cast<long>(mpz_sizeinbase(m, 2));
  if (e <= -RRExponentBound || e + bits >= RRExponentBound) return false;
  NTL::ZZ z;
  SetFromMpz(z, m);
  // Exact: the mantissa has no more bits than asked for, so MakeRRPrec only
  // strips trailing zero bits.
  NTL::MakeRRPrec(r, z, e, bits);
  return true;
}

}  // namespace

void ToArf(arf_t y, const NTL::RR& x) {
  const NTL::ZZ& m = x.mantissa();
  if (NTL::IsZero(m)) {
    arf_zero(y);
    return;
  }
  arf_set_mpn(y, reinterpret_cast<mp_srcptr>(NTL::ZZ_limbs_get(m)), m.size(), NTL::sign(m) < 0);
  arf_mul_2exp_si(y, y, x.exponent());
}

void ToArb(arb_t y, const NTL::RR& x) {
  ToArf(arb_midref(y), x);
  mag_zero(arb_radref(y));
}

void ToMpfr(mpfr_t y, const NTL::RR& x) {
  const NTL::ZZ& m = x.mantissa();
  long bits = NTL::NumBits(m);
  if (bits < MPFR_PREC_MIN) bits = MPFR_PREC_MIN;
  mpfr_set_prec(y, bits);
  mpz_t view;
  ViewAsMpz(view, m);
  mpfr_set_z_2exp(y, view, x.exponent(), MPFR_RNDN);  // exact: y has the bits
}

bool FromArf(NTL::RR& r, const arf_t y) {
  if (!arf_is_finite(y)) return false;
  if (arf_is_zero(y)) {
    NTL::clear(r);
    return true;
  }
  fmpz_t man, exp;
  fmpz_init(man);
  fmpz_init(exp);
  arf_get_fmpz_2exp(man, exp, y);
  bool ok = fmpz_fits_si(exp);
  if (ok) {
    mpz_t m;
    mpz_init(m);
    fmpz_get_mpz(m, man);
    ok = FromMpzScaled(r, m, fmpz_get_si(exp));
    mpz_clear(m);
  }
  fmpz_clear(man);
  fmpz_clear(exp);
  return ok;
}

bool FromMpfr(NTL::RR& r, const mpfr_t y) {
  if (!mpfr_number_p(y)) return false;
  if (mpfr_zero_p(y)) {
    NTL::clear(r);
    return true;
  }
  mpz_t m;
  mpz_init(m);
  const mpfr_exp_t e = mpfr_get_z_2exp(m, y);
  const bool ok = FromMpzScaled(r, m, static_cast<long>(e));
  mpz_clear(m);
  return ok;
}

}  // namespace arq
