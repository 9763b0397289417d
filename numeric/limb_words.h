// SPDX-License-Identifier: LGPL-3.0-or-later
// Magnitudes on a few 64-bit limbs and on one 128-bit word: the bit tests,
// shifts and the store into an RR that the short path of the text reader
// (numtext/short_path.cpp) and the short arithmetic (short_arith.cpp) share.
// Only with 64-bit limbs and a 128-bit integer type (ARQ_LIMB_WORDS); with
// 32-bit limbs both take the general steps throughout.
#ifndef ARQ_NUMERIC_LIMB_WORDS_H
#define ARQ_NUMERIC_LIMB_WORDS_H


#include <gmp.h>

#include <NTL/RR.h>
#include <NTL/ZZ_limbs.h>

#if GMP_NUMB_BITS == 64 && defined(__SIZEOF_INT128__)
#define ARQ_LIMB_WORDS 1

namespace arq::limb_words {

using Limb = mp_limb_t;
constexpr long kLimbBits = 64;

inline long BitLength(const Limb* d, mp_size_t n) {
  return n == 0 ? 0 : n * kLimbBits - __builtin_clzll(d[n - 1]);
}

inline bool Bit(const Limb* d, long i) { return (d[i / kLimbBits] >> (i % kLimbBits)) & 1; }

// Whether any of the bits 0 to i - 1 is set.
inline bool AnyBelow(const Limb* d, long i) {
  const long whole = i / kLimbBits;
  for (long j = 0; j < whole; ++j) {
    if (d[j] != 0) return true;
  }
  const long rest = i % kLimbBits;
  return rest != 0 && (d[whole] & ((Limb(1) << rest) - 1)) != 0;
}

// {d, n} >>= s (s < n * 64); answers the new size.
inline mp_size_t ShiftRight(Limb* out, const Limb* d, mp_size_t n, long s) {
  const mp_size_t limbs = s / kLimbBits;
  const unsigned bits = static_cast<unsigned>(s % kLimbBits);
  const mp_size_t m = n - limbs;
  if (bits != 0) {
    mpn_rshift(out, d + limbs, m, bits);
  } else if (out != d + limbs) {
    // A few limbs, copied upward (out lies at or below d + limbs).
    for (mp_size_t i = 0; i < m; ++i) out[i] = d[limbs + i];
  }
  mp_size_t size = m;
  while (size > 0 && out[size - 1] == 0) --size;
  return size;
}

// out := {d, n} << s; out has room for n + s / 64 + 1 limbs. Answers the size.
inline mp_size_t ShiftLeft(Limb* out, const Limb* d, mp_size_t n, long s) {
  const mp_size_t limbs = s / kLimbBits;
  const unsigned bits = static_cast<unsigned>(s % kLimbBits);
  mp_size_t size = n + limbs;
  if (bits != 0) {
    const Limb carry = mpn_lshift(out + limbs, d, n, bits);
    if (carry != 0) out[size++] = carry;
  } else {
    // A few limbs, copied downward (out + limbs lies at or above d).
    for (mp_size_t i = n - 1; i >= 0; --i) out[limbs + i] = d[i];
  }
  for (mp_size_t i = 0; i < limbs; ++i) out[i] = 0;
  return size;
}

// Values of up to two limbs as one machine word: a mantissa of up to 124
// bits leaves room for a quotient's two extra bits and the carry of its
// rounding.
using Word = unsigned __int128;
constexpr long kWordBits = 124;

inline long WordBits(Limb v) { return v == 0 ? 0 : kLimbBits - __builtin_clzll(v); }

inline long WordBits(Word v) {
  const Limb high = static_cast<Limb>(v >> 64);
  return high != 0 ? 64 + WordBits(high) : WordBits(static_cast<Limb>(v));
}

inline long TrailingZeros(Word v) {
  const Limb low = static_cast<Limb>(v);
  return low != 0 ? __builtin_ctzll(low) : 64 + __builtin_ctzll(static_cast<Limb>(v >> 64));
}

// floor((high * 2^64 + low) / d), rest := the remainder; high < d.
inline Limb DivideLimbs(Limb high, Limb low, Limb d, Limb& rest) {
#if defined(__x86_64__) && defined(__GNUC__)
  Limb q, r;
  __asm__("divq %4" : "=a"(q), "=d"(r) : "a"(low), "d"(high), "rm"(d) : "cc");
  rest = r;
  return q;
#else
  const Word n = (static_cast<Word>(high) << 64) | low;
  const Limb q = static_cast<Limb>(n / d);
  rest = static_cast<Limb>(n - static_cast<Word>(q) * d);
  return q;
#endif
}

// {r, an + bn} := {a, an} * {b, bn}, both at least one limb (mpn_mul wants
// the longer operand first); answers an + bn.
inline mp_size_t MultiplyLimbs(Limb* r, const Limb* a, mp_size_t an, const Limb* b, mp_size_t bn) {
  if (an >= bn) {
    mpn_mul(r, a, an, b, bn);
  } else {
    mpn_mul(r, b, bn, a, an);
  }
  return an + bn;
}

inline void StoreWord(NTL::RR& target, Word v, long e, bool negative) {
  const Limb limbs[2] = {static_cast<Limb>(v), static_cast<Limb>(v >> 64)};
  NTL::ZZ_limbs_set(target.x, limbs, limbs[1] != 0 ? 2 : 1);
  if (negative) NTL::negate(target.x, target.x);
  target.e = e;
}

}  // namespace arq::limb_words

#endif

#endif
