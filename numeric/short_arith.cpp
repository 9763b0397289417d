// SPDX-License-Identifier: LGPL-3.0-or-later
#include "numeric/short_arith.h"

#include <string.h>

#include <utility>

#include <gmp.h>

#include <NTL/ZZ_limbs.h>

#include "numeric/bounds.h"
#include "numeric/limb_words.h"

namespace arq {

#if ARQ_LIMB_WORDS

namespace {

using namespace limb_words;

// A magnitude on up to four limbs (an exact sum, product, shifted dividend).
struct Wide {
  Limb d[5];
  mp_size_t n;
};

void Normalize(Wide& w) {
  while (w.n > 0 && w.d[w.n - 1] == 0) --w.n;
}

// bits [s, s + 128) of w as a word.
Word Extract(const Wide& w, long s) {
  const long limb = s / kLimbBits;
  const long bits = s % kLimbBits;
  auto at = [&](long i) -> Limb { return i < w.n ? w.d[i] : 0; };
  Limb low = at(limb), mid = at(limb + 1), high = at(limb + 2);
  if (bits != 0) {
    low = (low >> bits) | (mid << (kLimbBits - bits));
    mid = (mid >> bits) | (high << (kLimbBits - bits));
  }
  return (static_cast<Word>(mid) << 64) | low;
}

// NTL's normalize of w * 2^e at prec <= 124 bits, on magnitudes: residual
// > 0 says the exact value lies a little above w, < 0 a little below.
// Answers false for zero.
bool RoundWide(Word& v, long& e, const Wide& w, long prec, int residual) {
  if (w.n == 0) return false;
  const long len = BitLength(w.d, w.n);
  if (len > prec) {
    const long s = len - prec;
    bool up = false;
    if (Bit(w.d, s - 1)) {
      if (AnyBelow(w.d, s - 1)) {
        up = true;
      } else if (residual != 0) {
        up = residual > 0;
      } else {
        up = Bit(w.d, s);
      }
    }
    v = Extract(w, s);
    e += s;
    if (up) ++v;
  } else {
    v = Extract(w, 0);
  }
  const long zeros = TrailingZeros(v);
  v >>= zeros;
  e += zeros;
  return true;
}

// The magnitude of an operand of at most two limbs, its exponent within
// SafeExponentBound so that no result here can leave RR's range (NTL would
// stop the process; the general path meets that first).
bool Load(Wide& w, int& sign, const NTL::RR& x) {
  const long n = x.mantissa().size();
  if (n > 2 || x.exponent() >= SafeExponentBound || x.exponent() <= -SafeExponentBound) return false;
  if (n > 0) memcpy(w.d, NTL::ZZ_limbs_get(x.mantissa()), static_cast<size_t>(n) * sizeof(Limb));  // zero has no limbs
  w.n = n;
  sign = NTL::sign(x.mantissa());
  return true;
}

void StoreRounded(NTL::RR& z, const Wide& w, long e, long prec, int residual, bool negative) {
  Word v;
  if (!RoundWide(v, e, w, prec, residual)) {
    NTL::clear(z);
    return;
  }
  StoreWord(z, v, e, negative);
}

// w := x * 2^s, when that has at most four limbs.
bool ShiftInto(Wide& w, const Wide& x, long s) {
  if (x.n == 0) {
    w.n = 0;
    return true;
  }
  if (BitLength(x.d, x.n) + s > 4 * kLimbBits) return false;
  w.n = ShiftLeft(w.d, x.d, x.n, s);
  Normalize(w);
  return true;
}

int CompareWide(const Wide& a, const Wide& b) {
  if (a.n != b.n) return a.n > b.n ? 1 : -1;
  return mpn_cmp(a.d, b.d, a.n);
}

// NTL's add of a and sb * |b|, both loaded.
bool AddSigned(NTL::RR& z, const NTL::RR& a, const NTL::RR& b, bool subtract, long prec) {
  if (prec > kWordBits) return false;
  Wide x, y;
  int sx, sy;
  if (!Load(x, sx, a) || !Load(y, sy, b)) return false;
  if (subtract) sy = -sy;
  long ex = a.exponent(), ey = b.exponent();
  if (sx == 0) {
    StoreRounded(z, y, ey, prec, 0, sy < 0);
    return true;
  }
  if (sy == 0) {
    StoreRounded(z, x, ex, prec, 0, sx < 0);
    return true;
  }
  if (ex < ey) {
    std::swap(x, y);
    std::swap(sx, sy);
    std::swap(ex, ey);
  }
  const long d = ex - ey;
  const long lx = BitLength(x.d, x.n);
  const long ly = BitLength(y.d, y.n);
  if (d > 0 && d - (prec > lx ? prec - lx : 0) >= ly + 2) {
    // y lies below the rounding of x: x rounded, y only breaking a tie.
    StoreRounded(z, x, ex, prec, sx == sy ? 1 : -1, sx < 0);
    return true;
  }
  Wide t;
  if (!ShiftInto(t, x, d)) return false;
  if (sx == sy) {
    const Limb carry = t.n >= y.n ? mpn_add(t.d, t.d, t.n, y.d, y.n) : mpn_add(t.d, y.d, y.n, t.d, t.n);
    if (t.n < y.n) t.n = y.n;
    if (carry != 0) t.d[t.n++] = carry;
    StoreRounded(z, t, ey, prec, 0, sx < 0);
    return true;
  }
  const int order = CompareWide(t, y);
  if (order == 0) {
    NTL::clear(z);
    return true;
  }
  Wide r;
  if (order > 0) {
    mpn_sub(r.d, t.d, t.n, y.d, y.n);
    r.n = t.n;
  } else {
    mpn_sub(r.d, y.d, y.n, t.d, t.n);
    r.n = y.n;
  }
  Normalize(r);
  StoreRounded(z, r, ey, prec, 0, (order > 0 ? sx : sy) < 0);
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
  if (precision > kWordBits) return false;
  Wide x, y;
  int sx, sy;
  if (!Load(x, sx, a) || !Load(y, sy, b)) return false;
  if (sx == 0 || sy == 0) {
    NTL::clear(z);
    return true;
  }
  Wide t;
  t.n = MultiplyLimbs(t.d, x.d, x.n, y.d, y.n);
  Normalize(t);
  StoreRounded(z, t, a.exponent() + b.exponent(), precision, 0, sx != sy);
  return true;
}

bool ShortDivide(NTL::RR& z, const NTL::RR& a, const NTL::RR& b, long precision) {
  if (precision > kWordBits) return false;
  Wide x, y;
  int sx, sy;
  if (!Load(x, sx, a) || !Load(y, sy, b) || sy == 0) return false;
  if (sx == 0) {
    NTL::clear(z);
    return true;
  }
  const long lx = BitLength(x.d, x.n);
  const long ly = BitLength(y.d, y.n);
  long k = precision - lx + ly + 1;
  if (k < 0) k = 0;
  Wide t;
  if (!ShiftInto(t, x, k)) return false;
  Wide q;
  Limb rest[2];
  mpn_tdiv_qr(q.d, rest, 0, t.d, t.n, y.d, y.n);
  q.n = t.n - y.n + 1;
  Normalize(q);
  const bool residual = rest[0] != 0 || (y.n == 2 && rest[1] != 0);
  StoreRounded(z, q, a.exponent() - b.exponent() - k, precision, residual ? 1 : 0, sx != sy);
  return true;
}

bool ShortSquareRoot(NTL::RR& z, const NTL::RR& a, long precision) {
  if (precision > kWordBits) return false;
  Wide x;
  int sx;
  if (!Load(x, sx, a) || sx < 0) return false;
  if (sx == 0) {
    NTL::clear(z);
    return true;
  }
  long k = 2 * precision - BitLength(x.d, x.n) + 1;
  if (k < 0) k = 0;
  if ((a.exponent() - k) & 1) k++;
  Wide t;
  if (!ShiftInto(t, x, k)) return false;
  Wide root;
  Limb rest[5];
  const mp_size_t restSize = mpn_sqrtrem(root.d, rest, t.d, t.n);
  root.n = (t.n + 1) / 2;
  Normalize(root);
  StoreRounded(z, root, (a.exponent() - k) / 2, precision, restSize != 0 ? 1 : 0, false);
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
  const long la = NTL::NumBits(a.mantissa());
  const long lb = NTL::NumBits(b.mantissa());
  const long ma = la + a.exponent();
  const long mb = lb + b.exponent();
  if (ma != mb) {
    order = (ma > mb ? 1 : -1) * sa;
    return true;
  }
  if (la > 128 || lb > 128) return false;
  Wide x, y;
  x.n = a.mantissa().size();
  y.n = b.mantissa().size();
  memcpy(x.d, NTL::ZZ_limbs_get(a.mantissa()), static_cast<size_t>(x.n) * sizeof(Limb));
  memcpy(y.d, NTL::ZZ_limbs_get(b.mantissa()), static_cast<size_t>(y.n) * sizeof(Limb));
  const Word wa = Extract(x, 0) << (la < lb ? lb - la : 0);
  const Word wb = Extract(y, 0) << (lb < la ? la - lb : 0);
  order = (wa == wb ? 0 : (wa > wb ? 1 : -1)) * sa;
  return true;
}

bool ShortFromInteger(NTL::RR& z, const NTL::ZZ& a, long precision) {
  if (a.size() > 1) return false;
  if (a.size() == 0) {
    NTL::clear(z);
    return true;
  }
  const Limb v = NTL::ZZ_limbs_get(a)[0];
  if (WordBits(v) > precision) return false;
  const long zeros = __builtin_ctzll(v);
  StoreWord(z, v >> zeros, zeros, NTL::sign(a) < 0);
  return true;
}

#else  // 32-bit limbs: the general steps throughout

bool ShortAdd(NTL::RR&, const NTL::RR&, const NTL::RR&, long) { return false; }
bool ShortSubtract(NTL::RR&, const NTL::RR&, const NTL::RR&, long) { return false; }
bool ShortMultiply(NTL::RR&, const NTL::RR&, const NTL::RR&, long) { return false; }
bool ShortDivide(NTL::RR&, const NTL::RR&, const NTL::RR&, long) { return false; }
bool ShortSquareRoot(NTL::RR&, const NTL::RR&, long) { return false; }
bool ShortFromInteger(NTL::RR&, const NTL::ZZ&, long) { return false; }
bool ShortCompare(int&, const NTL::RR&, const NTL::RR&) { return false; }

#endif

}  // namespace arq
