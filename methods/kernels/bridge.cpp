// SPDX-License-Identifier: LGPL-3.0-or-later
#include "methods/kernels/bridge.h"

#include <gmp.h>

#include "numeric/limb_words.h"
#include "numeric/rr_kept.h"
#include "numeric/zz_mpz.h"

namespace arq {
namespace kernels {

namespace {

// r := ±d * 2^low, d the n limbs d[0..n) read as an integer (non-zero),
// after the range test. The limbs go straight into r's mantissa, which keeps
// its capacity from call to call; the low zero bits are stripped first, so
// the mantissa comes out odd, as NTL keeps it.
bool FromLimbs(NTL::RR& r, const mp_limb_t* d, long n, long low, bool negative) {
  const long zeros = limb_words::TrailingZeroBits(d);
  const long top = low + limb_words::BitLength(d, n);  // binary magnitude
  const long whole = zeros / limb_words::kLimbBits, shift = zeros % limb_words::kLimbBits;
  d += whole;
  n -= whole;
  low += zeros;
  if (low <= -RRExponentBound || top >= RRExponentBound) return false;
  NTL::ZZ_limbs_set(r.x, reinterpret_cast<const NTL::ZZ_limb_t*>(d), n);
  if (shift != 0) NTL::RightShift(r.x, r.x, shift);
  if (negative) NTL::negate(r.x, r.x);
  r.e = low;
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

bool FromArf(NTL::RR& r, const arf_t y) {
  if (!arf_is_finite(y)) return false;
  if (arf_is_zero(y)) {
    NTL::clear(r);
    return true;
  }
  // An exponent too large for a long is far outside RR's range.
  if (!fmpz_fits_si(ARF_EXPREF(y))) return false;
  mp_srcptr d;
  mp_size_t n;
  ARF_GET_MPN_READONLY(d, n, y);
  // The top bit of d[n-1] stands for 2^(exp-1).
  return FromLimbs(r, d, n, fmpz_get_si(ARF_EXPREF(y)) - n * GMP_NUMB_BITS, ARF_SGNBIT(y));
}

}  // namespace kernels
}  // namespace arq
