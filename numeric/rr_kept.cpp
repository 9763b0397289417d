// SPDX-License-Identifier: LGPL-3.0-or-later
#include "numeric/rr_kept.h"

#include <NTL/ZZ_limbs.h>

#include "numeric/zz_mpz.h"

using NTL::RR;
using NTL::ZZ;

namespace arq {

namespace {

// The quotient's or root's operand, quotient or root, and remainder; the
// unrounded result; and power's base and running product. Used on the
// calling thread only, each within one of the functions below.
mpz_t gWide, gWhole, gRest;
RR gUnrounded, gBase, gProduct;
const KeptNumbers kKept{gWide, gWhole, gRest, gUnrounded, gBase, gProduct};

// 1, the dividend of a negative power.
const RR gOne = [] {
  RR one;
  NTL::set(one);
  return one;
}();

// z := y rounded to the working precision, to nearest with ties to even;
// residual != 0 says the exact value lies a little above y (NTL's
// normalize, which is internal to NTL).
void RoundWithResidual(RR& z, const RR& y, long residual) {
  const long prec = RR::precision();
  const long len = NTL::NumBits(y.x);
  if (len > prec) {
    const long correction = NTL::ZZ_RoundCorrection(y.x, len - prec, residual);
    NTL::RightShift(z.x, y.x, len - prec);
    if (correction) NTL::add(z.x, z.x, correction);
    z.e = y.e + len - prec;
  } else if (len == 0) {
    NTL::clear(z.x);
    z.e = 0;
  } else {
    z.x = y.x;
    z.e = y.e;
  }
  if (!NTL::IsOdd(z.x)) z.e += NTL::MakeOdd(z.x);
  if (z.e >= NTL_OVFBND) NTL::ResourceError("RR: overflow");
  if (z.e <= -NTL_OVFBND) NTL::ResourceError("RR: underflow");
}

}  // namespace

void DivideKept(RR& z, const RR& a, const RR& b) {
  if (NTL::IsZero(a)) {
    NTL::clear(z);
    return;
  }
  const long la = NTL::NumBits(a.x);
  const long lb = NTL::NumBits(b.x);
  const bool negative = NTL::sign(a) != NTL::sign(b);
  long k = RR::precision() - la + lb + 1;
  if (k < 0) k = 0;
  mpz_t av, bv;
  ViewAsMpz(av, a.x, true);
  ViewAsMpz(bv, b.x, true);
  mpz_mul_2exp(gWide, av, static_cast<mp_bitcnt_t>(k));
  mpz_tdiv_qr(gWhole, gRest, gWide, bv);
  SetFromMpz(gUnrounded.x, gWhole);
  gUnrounded.e = a.e - b.e - k;
  RoundWithResidual(z, gUnrounded, mpz_sgn(gRest) != 0);
  if (negative) NTL::negate(z.x, z.x);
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
  SetFromMpz(gUnrounded.x, gWhole);
  gUnrounded.e = (a.e - k) / 2;
  RoundWithResidual(z, gUnrounded, mpz_sgn(gRest) != 0);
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
