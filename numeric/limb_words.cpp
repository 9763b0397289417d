// SPDX-License-Identifier: LGPL-3.0-or-later
#include "numeric/limb_words.h"

#include <limits.h>

namespace arq::limb_words {

// Divides magnitudes by first shifting the dividend left so the quotient has a bit beyond prec,
// then rounding once in RoundLimbs, with a nonzero remainder breaking ties; also stores 64-bit
// integers where long may be narrower.
mp_size_t DivideRounded(Limb* q, Limb* wide, Limb* rest, const Limb* a, mp_size_t an, const Limb* b, mp_size_t bn,
                        long& e, long prec) {
  const long k = QuotientShift(BitLength(a, an), BitLength(b, bn), prec);
  const mp_size_t wn = ShiftLeft(wide, a, an, k);
  mp_size_t qn;
  bool residual = false;
  if (bn == 1) {
    residual = DivideByLimb(q, wide, wn, b[0]) != 0;
    qn = wn;
  } else {
    // Needs wn >= bn, which holds: the shifted dividend is at least prec + 1 bits longer than the
    // divisor.
    mpn_tdiv_qr(q, rest, 0, wide, wn, b, bn);
    qn = wn - bn + 1;
    for (mp_size_t i = 0; i < bn && !residual; ++i) residual = rest[i] != 0;
  }
  e -= k;
  return RoundLimbs(q, NormalizedSize(q, qn), e, prec, residual ? 1 : 0);
}

void DivideRounded(LimbValue& z, const LimbValue& a, const LimbValue& b, long prec) {
  Limb wide[kValueLimbs], rest[kValueLimbs];
  z.e = a.e - b.e;
  z.n = DivideRounded(z.d, wide, rest, a.d, a.n, b.d, b.n, z.e, prec);
}

void SetInteger(NTL::ZZ& z, int64_t v) {
  if (v >= LONG_MIN && v <= LONG_MAX) {
    NTL::conv(z, static_cast<long>(v));
  } else {
    // Unsigned negation also covers INT64_MIN, giving 2^63 where -v would overflow.
    const uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    Limb d[kWordLimbs];
    NTL::ZZ_limbs_set(z, d, SetWord(d, magnitude));
    if (v < 0) NTL::negate(z, z);
  }
}

}  // namespace arq::limb_words
