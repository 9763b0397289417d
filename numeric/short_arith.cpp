// SPDX-License-Identifier: LGPL-3.0-or-later
#include "numeric/short_arith.h"

#include <gmp.h>

#include <NTL/ZZ_limbs.h>

#include "numeric/bounds.h"
#include "numeric/limb_words.h"

namespace arq {

namespace {

using namespace limb_words;

// Working precisions of up to 124 bits, operands of up to 128 bits (two
// 64-bit limbs or four 32-bit ones), exact intermediates of up to 256.
constexpr long kShortBits = 124;
constexpr mp_size_t kOperandLimbs = 128 / kLimbBits;
constexpr long kWideBits = 256;

// The magnitude of an operand of at most 128 bits, its exponent within
// SafeExponentBound so that no result here can leave RR's range (NTL would
// stop the process; the general path meets that first).
bool Load(LimbValue& w, int& sign, const NTL::RR& x) {
  const long n = x.mantissa().size();
  if (n > kOperandLimbs || x.exponent() >= SafeExponentBound || x.exponent() <= -SafeExponentBound) return false;
  const Limb* d = NTL::ZZ_limbs_get(x.mantissa());
  for (long i = 0; i < n; ++i) w.d[i] = d[i];  // zero has no limbs
  w.n = n;
  w.e = x.exponent();
  sign = NTL::sign(x.mantissa());
  return true;
}

// z := w rounded to prec bits (NTL's normalisation) with the sign.
void StoreRounded(NTL::RR& z, LimbValue& w, long prec, int residual, bool negative) {
  w.n = RoundLimbs(w.d, w.n, w.e, prec, residual);
  StoreLimbs(z, w.d, w.n, w.e, negative);
}

// w := x * 2^s (the exponent x's), when that has at most kWideBits bits.
bool ShiftInto(LimbValue& w, const LimbValue& x, long s) {
  w.e = x.e;
  if (x.n == 0) {
    w.n = 0;
    return true;
  }
  if (BitLength(x.d, x.n) + s > kWideBits) return false;
  w.n = ShiftLeft(w.d, x.d, x.n, s);
  return true;
}

int CompareMagnitudes(const LimbValue& a, const LimbValue& b) {
  if (a.n != b.n) return a.n > b.n ? 1 : -1;
  return mpn_cmp(a.d, b.d, a.n);
}

// NTL's add of a and sb * |b|, both loaded.
bool AddSigned(NTL::RR& z, const NTL::RR& a, const NTL::RR& b, bool subtract, long prec) {
  if (prec > kShortBits) return false;
  LimbValue x, y;
  int sx, sy;
  if (!Load(x, sx, a) || !Load(y, sy, b)) return false;
  if (subtract) sy = -sy;
  if (sx == 0) {
    StoreRounded(z, y, prec, 0, sy < 0);
    return true;
  }
  if (sy == 0) {
    StoreRounded(z, x, prec, 0, sx < 0);
    return true;
  }
  // hi: the operand of the higher exponent, lo the other.
  const bool swapped = x.e < y.e;
  const LimbValue& hi = swapped ? y : x;
  const LimbValue& lo = swapped ? x : y;
  const int shi = swapped ? sy : sx;
  const int slo = swapped ? sx : sy;
  const long d = hi.e - lo.e;
  const long lhi = BitLength(hi.d, hi.n);
  const long llo = BitLength(lo.d, lo.n);
  if (d > 0 && d - (prec > lhi ? prec - lhi : 0) >= llo + 2) {
    // lo lies below the rounding of hi: hi rounded, lo only breaking a tie.
    LimbValue& rounded = swapped ? y : x;
    StoreRounded(z, rounded, prec, shi == slo ? 1 : -1, shi < 0);
    return true;
  }
  LimbValue t;
  if (!ShiftInto(t, hi, d)) return false;
  t.e = lo.e;
  if (shi == slo) {
    const Limb carry = t.n >= lo.n ? mpn_add(t.d, t.d, t.n, lo.d, lo.n) : mpn_add(t.d, lo.d, lo.n, t.d, t.n);
    if (t.n < lo.n) t.n = lo.n;
    if (carry != 0) t.d[t.n++] = carry;
    StoreRounded(z, t, prec, 0, shi < 0);
    return true;
  }
  const int order = CompareMagnitudes(t, lo);
  if (order == 0) {
    NTL::clear(z);
    return true;
  }
  LimbValue r;
  if (order > 0) {
    mpn_sub(r.d, t.d, t.n, lo.d, lo.n);
    r.n = NormalizedSize(r.d, t.n);
  } else {
    mpn_sub(r.d, lo.d, lo.n, t.d, t.n);
    r.n = NormalizedSize(r.d, lo.n);
  }
  r.e = lo.e;
  StoreRounded(z, r, prec, 0, (order > 0 ? shi : slo) < 0);
  return true;
}

}  // namespace

bool ShortAdd(NTL::RR& z, const NTL::RR& a, const NTL::RR& b, long precision) {
  return AddSigned(z, a, b, false, precision);
}

bool ShortSubtract(NTL::RR& z, const NTL::RR& a, const NTL::RR& b, long precision) {
  return AddSigned(z, a, b, true, precision);
}

bool ShortMultiply(NTL::RR& z, const NTL::RR& a, const NTL::RR& b, long precision) {
  if (precision > kShortBits) return false;
  LimbValue x, y;
  int sx, sy;
  if (!Load(x, sx, a) || !Load(y, sy, b)) return false;
  if (sx == 0 || sy == 0) {
    NTL::clear(z);
    return true;
  }
  LimbValue t;
  t.n = NormalizedSize(t.d, MultiplyLimbs(t.d, x.d, x.n, y.d, y.n));
  t.e = x.e + y.e;
  StoreRounded(z, t, precision, 0, sx != sy);
  return true;
}

bool ShortDivide(NTL::RR& z, const NTL::RR& a, const NTL::RR& b, long precision) {
  if (precision > kShortBits) return false;
  LimbValue x, y;
  int sx, sy;
  if (!Load(x, sx, a) || !Load(y, sy, b) || sy == 0) return false;
  if (sx == 0) {
    NTL::clear(z);
    return true;
  }
  LimbValue q;
  DivideRounded(q, x, y, precision);
  StoreLimbs(z, q.d, q.n, q.e, sx != sy);
  return true;
}

bool ShortSquareRoot(NTL::RR& z, const NTL::RR& a, long precision) {
  if (precision > kShortBits) return false;
  LimbValue x;
  int sx;
  if (!Load(x, sx, a) || sx < 0) return false;
  if (sx == 0) {
    NTL::clear(z);
    return true;
  }
  long k = 2 * precision - BitLength(x.d, x.n) + 1;
  if (k < 0) k = 0;
  if ((x.e - k) & 1) k++;
  LimbValue t;
  if (!ShiftInto(t, x, k)) return false;
  LimbValue root;
  Limb rest[kValueLimbs];
  const mp_size_t restSize = mpn_sqrtrem(root.d, rest, t.d, t.n);
  root.n = NormalizedSize(root.d, (t.n + 1) / 2);
  root.e = (x.e - k) / 2;
  StoreRounded(z, root, precision, restSize != 0 ? 1 : 0, false);
  return true;
}

bool ShortCompare(int& order, const NTL::RR& a, const NTL::RR& b) {
  const int sa = NTL::sign(a.mantissa());
  const int sb = NTL::sign(b.mantissa());
  if (sa != sb) {
    order = sa > sb ? 1 : -1;
    return true;
  }
  if (sa == 0) {
    order = 0;
    return true;
  }
  // Of one sign: the binary magnitudes decide, or the aligned mantissas.
  const long n = a.mantissa().size();
  const long m = b.mantissa().size();
  const Limb* x = NTL::ZZ_limbs_get(a.mantissa());
  const Limb* y = NTL::ZZ_limbs_get(b.mantissa());
  const long la = BitLength(x, n);
  const long lb = BitLength(y, m);
  const long ma = la + a.exponent();
  const long mb = lb + b.exponent();
  if (ma != mb) {
    order = (ma > mb ? 1 : -1) * sa;
    return true;
  }
  if (n > kOperandLimbs || m > kOperandLimbs) return false;
  // The shorter mantissa shifted up to the other's length: one size.
  Limb shifted[kOperandLimbs + 1];
  int cmp;
  if (la < lb) {
    cmp = mpn_cmp(shifted, y, ShiftLeft(shifted, x, n, lb - la));
  } else if (lb < la) {
    cmp = -mpn_cmp(shifted, x, ShiftLeft(shifted, y, m, la - lb));
  } else {
    cmp = mpn_cmp(x, y, n);
  }
  order = (cmp == 0 ? 0 : (cmp > 0 ? 1 : -1)) * sa;
  return true;
}

bool ShortFromInteger(NTL::RR& z, const NTL::ZZ& a, long precision) {
  const long n = a.size();
  if (n > kWordLimbs) return false;
  if (n == 0) {
    NTL::clear(z);
    return true;
  }
  const Limb* d = NTL::ZZ_limbs_get(a);
  if (BitLength(d, n) > precision) return false;
  Limb v[kWordLimbs] = {};  // n limbs copied; zeroed for the compiler, which cannot see a != 0
  for (long i = 0; i < n; ++i) v[i] = d[i];
  const long zeros = TrailingZeroBits(v);
  const mp_size_t size = zeros != 0 ? ShiftRight(v, v, n, zeros) : n;
  StoreLimbs(z, v, size, zeros, NTL::sign(a) < 0);
  return true;
}

}  // namespace arq
