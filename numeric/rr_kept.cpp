// SPDX-License-Identifier: LGPL-3.0-or-later
#include "numeric/rr_kept.h"

#include <NTL/ZZ_limbs.h>

#include "numeric/limb_words.h"
#include "numeric/zz_mpz.h"

using NTL::RR;
using NTL::ZZ;

namespace arq {

namespace {

// The quotient's shifted dividend or the root's operand, quotient or root,
// and remainder (as limb areas, or as integers for the root); and power's
// base and running product. Used on the calling thread only, each within one
// of the functions below.
mpz_t gWide, gWhole, gRest;
RR gBase, gProduct;
const KeptNumbers kKept{gWide, gWhole, gRest, gBase, gProduct};

// 1, the dividend of a negative power.
const RR gOne = [] {
  RR one;
  NTL::set(one);
  return one;
}();

// z := the magnitude {d, n} * 2^e with the sign, where NTL's normalisation
// (limb_words.h's RoundLimbs) has rounded it; NTL stops at an exponent
// outside its range.
void StoreNormalized(RR& z, const limb_words::Limb* d, mp_size_t n, long e, bool negative) {
  limb_words::StoreLimbs(z, d, n, e, negative);
  if (z.e >= NTL_OVFBND) NTL::ResourceError("RR: overflow");
  if (z.e <= -NTL_OVFBND) NTL::ResourceError("RR: underflow");
}

}  // namespace

void DivideKept(RR& z, const RR& a, const RR& b) {
  if (NTL::IsZero(a)) {
    NTL::clear(z);
    return;
  }
  using namespace limb_words;
  const long prec = RR::precision();
  const mp_size_t an = a.x.size();
  const mp_size_t bn = b.x.size();
  const long k = QuotientShift(NTL::NumBits(a.x), NTL::NumBits(b.x), prec);
  const mp_size_t room = an + k / kLimbBits + 2;
  Limb* wide = mpz_limbs_write(gWide, room);
  Limb* quotient = mpz_limbs_write(gWhole, room);
  Limb* rest = mpz_limbs_write(gRest, bn);
  long e = a.e - b.e;
  const mp_size_t n = DivideRounded(quotient, wide, rest, NTL::ZZ_limbs_get(a.x), an, NTL::ZZ_limbs_get(b.x), bn, e, prec);
  StoreNormalized(z, quotient, n, e, NTL::sign(a) != NTL::sign(b));
}

void SquareRootKept(RR& z, const RR& a) {
  if (NTL::IsZero(a)) {
    NTL::clear(z);
    return;
  }
  long k = 2 * RR::precision() - NTL::NumBits(a.x) + 1;
  if (k < 0) k = 0;
  if ((a.e - k) & 1) k++;
  mpz_t av;
  ViewAsMpz(av, a.x);
  mpz_mul_2exp(gWide, av, static_cast<mp_bitcnt_t>(k));
  mpz_sqrtrem(gWhole, gRest, gWide);  // floor of the root; the rest is 0 when exact
  const mp_size_t size = static_cast<mp_size_t>(mpz_size(gWhole));
  limb_words::Limb* root = mpz_limbs_modify(gWhole, size + 1);  // room for a carry
  long e = (a.e - k) / 2;
  const mp_size_t n = limb_words::RoundLimbs(root, size, e, RR::precision(), mpz_sgn(gRest) != 0 ? 1 : 0);
  StoreNormalized(z, root, n, e, false);
  mpz_limbs_finish(gWhole, n);
}

void PowerKept(RR& z, const RR& a, long e) {
  const long n = NTL::NumBits(e);
  {
    NTL::RRPush keep;
    const long p = RR::precision();
    RR::SetPrecision(p + n + 10);
    NTL::conv(gBase, a);
    NTL::set(gProduct);
    for (long i = n - 1; i >= 0; i--) {
      NTL::sqr(gProduct, gProduct);
      if (NTL::bit(e, i)) NTL::mul(gProduct, gProduct, gBase);
    }
    RR::SetPrecision(p);
    if (e < 0) {
      DivideKept(z, gOne, gProduct);
    } else {
      NTL::conv(z, gProduct);
    }
  }
}

}  // namespace arq
