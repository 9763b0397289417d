// SPDX-License-Identifier: LGPL-3.0-or-later
// Unsigned integers of two, three and four 64-bit words for fixed-point
// work on machine words, the same on every build, on the limb toolkit's
// word product (one instruction where the compiler has a 128-bit integer
// type, four 32 x 32 -> 64-bit products of the halves where it has not).
// Words are written most significant first.
#ifndef ARQ_NUMERIC_FIXED_WORDS_H
#define ARQ_NUMERIC_FIXED_WORDS_H

#include <stdint.h>

#include <gmp.h>

#include <NTL/RR.h>
#include <NTL/ZZ_limbs.h>

#include "numeric/limb_words.h"

namespace arq::fixed_words {

struct Words2 {
  uint64_t hi, lo;
};
struct Words3 {
  uint64_t hi, mid, lo;
};
// w[0] is the least significant word.
struct Words4 {
  uint64_t w[4];
};

using limb_words::MultiplyWords;  // low := a * b, high its upper word
using limb_words::WordLeadingZeros;
using limb_words::WordTrailingZeros;

inline bool IsZero(const Words2& a) { return (a.hi | a.lo) == 0; }
inline bool Less(const Words2& a, const Words2& b) { return a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo); }

#if defined(__SIZEOF_INT128__)
using Wide = unsigned __int128;
inline Wide ToWide(const Words2& a) { return (static_cast<Wide>(a.hi) << 64) | a.lo; }
inline Words2 FromWide(Wide v) { return {static_cast<uint64_t>(v >> 64), static_cast<uint64_t>(v)}; }
#endif

// a + b, carry := the bit out.
inline Words2 Add(const Words2& a, const Words2& b, bool& carry) {
#if defined(__SIZEOF_INT128__)
  const Wide s = ToWide(a) + ToWide(b);
  carry = s < ToWide(a);
  return FromWide(s);
#else
  Words2 s;
  const bool low = __builtin_add_overflow(a.lo, b.lo, &s.lo);
  carry = __builtin_add_overflow(a.hi, b.hi, &s.hi);
  carry |= __builtin_add_overflow(s.hi, static_cast<uint64_t>(low), &s.hi);
  return s;
#endif
}
inline Words2 Add(const Words2& a, const Words2& b) {
#if defined(__SIZEOF_INT128__)
  return FromWide(ToWide(a) + ToWide(b));
#else
  bool carry;
  return Add(a, b, carry);
#endif
}

// a - b modulo 2^128.
inline Words2 Subtract(const Words2& a, const Words2& b) {
#if defined(__SIZEOF_INT128__)
  return FromWide(ToWide(a) - ToWide(b));
#else
  Words2 d;
  d.lo = a.lo - b.lo;
  d.hi = a.hi - b.hi - (a.lo < b.lo);
  return d;
#endif
}

inline Words2 ShiftRight(const Words2& a, int s) {  // 0 <= s < 128
  if (s == 0) return a;
  if (s >= 64) return {0, a.hi >> (s - 64)};
  return {a.hi >> s, (a.lo >> s) | (a.hi << (64 - s))};
}
inline Words2 ShiftLeft(const Words2& a, int s) {  // 0 <= s < 128
  if (s == 0) return a;
  if (s >= 64) return {a.lo << (s - 64), 0};
  return {(a.hi << s) | (a.lo >> (64 - s)), a.lo << s};
}

// The bits of a (a != 0).
inline int BitLength(const Words2& a) {
  return a.hi != 0 ? 128 - WordLeadingZeros(a.hi) : 64 - WordLeadingZeros(a.lo);
}

// floor(a * b / 2^128) less at most 2: 0 <= a b / 2^128 - MultiplyHigh(a, b)
// < 2. With a 128-bit type, a = a1 2^64 + a0 and b likewise, the sum a1 b1 +
// floor((a1 b0 + a0 b1) / 2^64), which leaves out the fraction of the middle
// products (below 1) and a0 b0 / 2^128 (below 1): three word products.
inline Words2 MultiplyHigh(const Words2& a, const Words2& b) {
#if defined(__SIZEOF_INT128__)
  const Wide h11 = static_cast<Wide>(a.hi) * b.hi;
  const Wide h10 = static_cast<Wide>(a.hi) * b.lo;
  const Wide h01 = static_cast<Wide>(a.lo) * b.hi;
  const Wide low = static_cast<Wide>(static_cast<uint64_t>(h10)) + static_cast<uint64_t>(h01);
  return FromWide(h11 + (h10 >> 64) + (h01 >> 64) + (low >> 64));
#else
  // On 32-bit halves, column by column from 2^64 up: the product columns of
  // 2^0 and 2^32 (three 32 x 32 products, below 2^97 in all) are left out,
  // so the result is low by less than 1.001.
  const uint32_t x[4] = {static_cast<uint32_t>(a.lo), static_cast<uint32_t>(a.lo >> 32), static_cast<uint32_t>(a.hi),
                         static_cast<uint32_t>(a.hi >> 32)};
  const uint32_t y[4] = {static_cast<uint32_t>(b.lo), static_cast<uint32_t>(b.lo >> 32), static_cast<uint32_t>(b.hi),
                         static_cast<uint32_t>(b.hi >> 32)};
  uint64_t sum = 0;  // the column's low 64 bits
  uint32_t over = 0;  // and the bits above
  uint32_t out[4];
  for (int k = 2; k <= 6; ++k) {
    for (int i = k < 4 ? 0 : k - 3; i <= (k < 3 ? k : 3); ++i) {
      over += __builtin_add_overflow(sum, static_cast<uint64_t>(x[i]) * y[k - i], &sum);
    }
    if (k >= 4) out[k - 4] = static_cast<uint32_t>(sum);
    sum = (sum >> 32) | (static_cast<uint64_t>(over) << 32);
    over = 0;
  }
  out[3] = static_cast<uint32_t>(sum);
  return {(static_cast<uint64_t>(out[3]) << 32) | out[2], (static_cast<uint64_t>(out[1]) << 32) | out[0]};
#endif
}

// floor(a * b / 2^64) less at most 1 for a fraction b of one word: a1 b +
// floor(a0 b / 2^64), which leaves out a fraction below 1. Two word products.
inline Words2 MultiplyHighByWord(const Words2& a, uint64_t b) {
  uint64_t h1, h0;
  const uint64_t l1 = MultiplyWords(a.hi, b, h1);
  MultiplyWords(a.lo, b, h0);
  return Add(Words2{h1, l1}, Words2{0, h0});
}

// floor(a * b / 2^64) for single words.
inline uint64_t MultiplyHighWords(uint64_t a, uint64_t b) {
  uint64_t h;
  MultiplyWords(a, b, h);
  return h;
}

// a * b exactly.
inline Words3 MultiplyByWord(const Words2& a, uint64_t b) {
  uint64_t h1, l1, h0, l0;
  l1 = MultiplyWords(a.hi, b, h1);
  l0 = MultiplyWords(a.lo, b, h0);
  Words3 r;
  r.lo = l0;
  r.mid = l1 + h0;
  r.hi = h1 + (r.mid < l1);
  return r;
}

// a * b modulo 2^256 (exact when it fits).
inline Words4 MultiplyByWord(const Words3& a, uint64_t b) {
  uint64_t h2, l2, h1, l1, h0, l0;
  l2 = MultiplyWords(a.hi, b, h2);
  l1 = MultiplyWords(a.mid, b, h1);
  l0 = MultiplyWords(a.lo, b, h0);
  Words4 r;
  r.w[0] = l0;
  r.w[1] = l1 + h0;
  uint64_t c = r.w[1] < l1;
  r.w[2] = l2 + h1 + c;
  c = r.w[2] < l2 || (r.w[2] == l2 && c != 0);
  r.w[3] = h2 + c;
  return r;
}

// a * b exactly.
inline Words4 MultiplyFull(const Words2& a, const Words2& b) {
  const Words3 low = MultiplyByWord(a, b.lo), high = MultiplyByWord(a, b.hi);
  Words4 r{{low.lo, 0, 0, 0}};
  bool c1, c2;
  const Words2 mid = Add(Words2{low.hi, low.mid}, Words2{high.mid, high.lo}, c1);
  r.w[1] = mid.lo;
  r.w[2] = mid.hi;
  const Words2 top = Add(Words2{0, high.hi}, Words2{0, static_cast<uint64_t>(c1)}, c2);
  r.w[3] = top.lo;
  return r;
}

inline int Compare(const Words4& a, const Words4& b) {
  for (int i = 3; i >= 0; --i) {
    if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
  }
  return 0;
}

// a + b and a - b modulo 2^256.
inline Words4 Add(const Words4& a, const Words4& b) {
  Words4 s;
  uint64_t c = 0;
  for (int i = 0; i < 4; ++i) {
    const uint64_t t = a.w[i] + c;
    c = t < c;
    s.w[i] = t + b.w[i];
    c += s.w[i] < t;
  }
  return s;
}
inline Words4 Subtract(const Words4& a, const Words4& b) {
  Words4 d;
  uint64_t borrow = 0;
  for (int i = 0; i < 4; ++i) {
    const uint64_t t = a.w[i] - borrow;
    borrow = a.w[i] < borrow;
    d.w[i] = t - b.w[i];
    borrow += t < b.w[i];
  }
  return d;
}

inline Words4 Widen(const Words3& a) { return {{a.lo, a.mid, a.hi, 0}}; }

// The bits of a (0 for 0).
inline int BitLength(const Words4& a) {
  for (int i = 3; i >= 0; --i) {
    if (a.w[i] != 0) return 64 * i + 64 - WordLeadingZeros(a.w[i]);
  }
  return 0;
}

// floor(m * 2^s) in four words for s < 128 (the bits below 2^0 dropped).
inline Words4 Place(const Words2& m, long s) {
  Words4 r{{0, 0, 0, 0}};
  if (s < 0) {
    if (s > -128) {
      const Words2 v = ShiftRight(m, static_cast<int>(-s));
      r.w[0] = v.lo;
      r.w[1] = v.hi;
    }
    return r;
  }
  const int whole = static_cast<int>(s / 64), b = static_cast<int>(s % 64);
  const uint64_t low = m.lo << b;
  const uint64_t mid = b != 0 ? (m.hi << b) | (m.lo >> (64 - b)) : m.hi;
  const uint64_t high = b != 0 ? m.hi >> (64 - b) : 0;
  r.w[whole] = low;
  if (whole + 1 < 4) r.w[whole + 1] = mid;
  if (whole + 2 < 4) r.w[whole + 2] = high;
  return r;
}

// The top 128 bits of a, a of n > 128 bits: floor(a / 2^(n - 128)).
inline Words2 Top(const Words4& a, int n) {
  const int low = n - 128, whole = low / 64, b = low % 64;
  const uint64_t w0 = a.w[whole], w1 = whole + 1 < 4 ? a.w[whole + 1] : 0, w2 = whole + 2 < 4 ? a.w[whole + 2] : 0;
  if (b == 0) return {w1, w0};
  return {(w1 >> b) | (w2 << (64 - b)), (w0 >> b) | (w1 << (64 - b))};
}

// floor(a * 2^s / b) for s in {127, 128}, b >= 2^127 and a quotient below
// 2^128, by GMP's division on limbs of either size.
inline Words2 Quotient(const Words2& a, int s, const Words2& b) {
  constexpr int kPer = 64 / GMP_NUMB_BITS;  // limbs a word
  const Words4 n = Place(a, s);
  mp_limb_t nl[4 * kPer], dl[2 * kPer], ql[2 * kPer + 1], rl[2 * kPer];
  for (int i = 0; i < 4 * kPer; ++i) nl[i] = static_cast<mp_limb_t>(n.w[i / kPer] >> (GMP_NUMB_BITS * (i % kPer)));
  const uint64_t bw[2] = {b.lo, b.hi};
  for (int i = 0; i < 2 * kPer; ++i) dl[i] = static_cast<mp_limb_t>(bw[i / kPer] >> (GMP_NUMB_BITS * (i % kPer)));
  mpn_tdiv_qr(ql, rl, 0, nl, 4 * kPer, dl, 2 * kPer);
  uint64_t qw[2] = {0, 0};
  for (int i = 0; i < 2 * kPer; ++i) qw[i / kPer] |= static_cast<uint64_t>(ql[i]) << (GMP_NUMB_BITS * (i % kPer));
  return {qw[1], qw[0]};
}

// |z| as two words, z of at most 128 bits (any limb size).
inline Words2 WordsOf(const NTL::ZZ& z) {
  const mp_limb_t* d = reinterpret_cast<const mp_limb_t*>(NTL::ZZ_limbs_get(z));
  const long n = z.size();
  Words2 r{0, 0};
  for (long i = n - 1; i >= 0; --i) {
    r = ShiftLeft(r, GMP_NUMB_BITS);
    r.lo |= static_cast<uint64_t>(d[i]);
  }
  return r;
}

// target := ±v * 2^e, v != 0, odd part and power of two set directly as NTL
// keeps them. False, target unchanged, when the binary magnitude lies outside
// (-bound, bound).
inline bool StoreWords(NTL::RR& target, Words2 v, long e, bool negative, long bound) {
  const int zeros = v.lo != 0 ? WordTrailingZeros(v.lo) : 64 + WordTrailingZeros(v.hi);
  v = ShiftRight(v, zeros);
  e += zeros;
  if (e <= -bound || e + BitLength(v) >= bound) return false;
  constexpr int kLimbs = 128 / GMP_NUMB_BITS;
  mp_limb_t limbs[kLimbs];
  long n = 0;
  for (int i = 0; i < kLimbs; ++i) {
    limbs[i] = static_cast<mp_limb_t>(ShiftRight(v, i * GMP_NUMB_BITS).lo);
    if (limbs[i] != 0) n = i + 1;
  }
  NTL::ZZ_limbs_set(target.x, reinterpret_cast<const NTL::ZZ_limb_t*>(limbs), n);
  if (negative) NTL::negate(target.x, target.x);
  target.e = e;
  return true;
}

}  // namespace arq::fixed_words

#endif
