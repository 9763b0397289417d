// SPDX-License-Identifier: LGPL-3.0-or-later
// The limb toolkit: magnitudes on GMP limbs of either size (32 or 64 bits)
// and the steps the short paths (numtext/short_path.cpp, short_arith.cpp),
// the kept operations (rr_kept.cpp) and the rounding methods share: bit
// tests, shifts, the size normalisation, NTL's normalisation with a
// residual, NTL's division, the store into an RR, and 64-bit machine words
// with their double-word product and quotient on either limb size.
#ifndef ARQ_NUMERIC_LIMB_WORDS_H
#define ARQ_NUMERIC_LIMB_WORDS_H

#include <stdint.h>

#include <gmp.h>

#include <NTL/RR.h>
#include <NTL/ZZ_limbs.h>

namespace arq::limb_words {

using Limb = mp_limb_t;
constexpr long kLimbBits = GMP_NUMB_BITS;
static_assert(kLimbBits == 32 || kLimbBits == 64, "limbs of 32 or 64 bits");
static_assert(sizeof(Limb) * 8 == kLimbBits, "no nail bits");

// The limbs of a 64-bit machine word: 1 or 2.
constexpr mp_size_t kWordLimbs = 64 / kLimbBits;

// A magnitude d * 2^e on a few limbs: n = 0 for zero, else d[n - 1] != 0.
// Room for 768 bits: the widest exact intermediate of the short paths.
constexpr mp_size_t kValueLimbs = 768 / kLimbBits;
struct LimbValue {
  Limb d[kValueLimbs];
  mp_size_t n;
  long e;
};

// The leading and trailing zero bits of a nonzero limb or word.
inline int LeadingZeros(Limb v) {
  if constexpr (kLimbBits == 64) {
    return __builtin_clzll(v);
  } else {
    return __builtin_clz(static_cast<unsigned>(v));
  }
}
inline int TrailingZeros(Limb v) {
  if constexpr (kLimbBits == 64) {
    return __builtin_ctzll(v);
  } else {
    return __builtin_ctz(static_cast<unsigned>(v));
  }
}
inline long WordBits(uint64_t v) { return v == 0 ? 0 : 64 - __builtin_clzll(v); }
inline int WordLeadingZeros(uint64_t v) { return __builtin_clzll(v); }   // v != 0
inline int WordTrailingZeros(uint64_t v) { return __builtin_ctzll(v); }  // v != 0

// GMP's MPN_NORMALIZE: the size without the zero limbs on top.
inline mp_size_t NormalizedSize(const Limb* d, mp_size_t n) {
  while (n > 0 && d[n - 1] == 0) --n;
  return n;
}

inline long BitLength(const Limb* d, mp_size_t n) { return n == 0 ? 0 : n * kLimbBits - LeadingZeros(d[n - 1]); }

inline bool Bit(const Limb* d, long i) {
  const unsigned long u = static_cast<unsigned long>(i);
  return (d[u / kLimbBits] >> (u % kLimbBits)) & 1;
}

// Whether any of the bits 0 to i - 1 is set.
inline bool AnyBelow(const Limb* d, long i) {
  const unsigned long whole = static_cast<unsigned long>(i) / kLimbBits;
  for (unsigned long j = 0; j < whole; ++j) {
    if (d[j] != 0) return true;
  }
  const unsigned long rest = static_cast<unsigned long>(i) % kLimbBits;
  return rest != 0 && (d[whole] & ((Limb(1) << rest) - 1)) != 0;
}

// The trailing zero bits of a nonzero {d, n}.
inline long TrailingZeroBits(const Limb* d) {
  long zeros = 0;
  while (d[zeros / kLimbBits] == 0) zeros += kLimbBits;
  return zeros + TrailingZeros(d[zeros / kLimbBits]);
}

// Bits [s, s + 64) of {d, n} as a word (bits above the top limb are zero).
inline uint64_t WordAt(const Limb* d, mp_size_t n, long s) {
  const mp_size_t first = s / kLimbBits;
  const int offset = static_cast<int>(s % kLimbBits);
  uint64_t r = 0;
  int got = -offset;
  for (mp_size_t i = first; i < n && got < 64; ++i, got += static_cast<int>(kLimbBits)) {
    const uint64_t limb = d[i];
    r |= got < 0 ? limb >> -got : limb << got;
  }
  return r;
}

// Below this many limbs the shifts are done here rather than by GMP's call.
constexpr mp_size_t kInlineShift = 4;

// out := {d, n} >> s (s below n limbs' bits); out may be d or lie below it.
// Answers the new size.
inline mp_size_t ShiftRight(Limb* out, const Limb* d, mp_size_t n, long s) {
  const mp_size_t limbs = static_cast<mp_size_t>(static_cast<unsigned long>(s) / kLimbBits);
  const unsigned bits = static_cast<unsigned>(static_cast<unsigned long>(s) % kLimbBits);
  const mp_size_t m = n - limbs;
  const Limb* from = d + limbs;
  if (bits == 0) {
    if (out != from) {
      for (mp_size_t i = 0; i < m; ++i) out[i] = from[i];  // upward: out lies at or below
    }
  } else if (m > kInlineShift) {
    mpn_rshift(out, from, m, bits);
  } else {
    for (mp_size_t i = 0; i + 1 < m; ++i) out[i] = (from[i] >> bits) | (from[i + 1] << (kLimbBits - bits));
    out[m - 1] = from[m - 1] >> bits;
  }
  return NormalizedSize(out, m);
}

// out := {d, n} << s (n > 0); out has room for n + s / kLimbBits + 1 limbs
// and may be d. Answers the size.
inline mp_size_t ShiftLeft(Limb* out, const Limb* d, mp_size_t n, long s) {
  const mp_size_t limbs = static_cast<mp_size_t>(static_cast<unsigned long>(s) / kLimbBits);
  const unsigned bits = static_cast<unsigned>(static_cast<unsigned long>(s) % kLimbBits);
  mp_size_t size = n + limbs;
  // Downward (out + limbs lies at or above d), the zero limbs below last.
  if (bits == 0) {
    for (mp_size_t i = n - 1; i >= 0; --i) out[limbs + i] = d[i];
  } else if (n > kInlineShift) {
    const Limb carry = mpn_lshift(out + limbs, d, n, bits);
    if (carry != 0) out[size++] = carry;
  } else {
    const unsigned back = static_cast<unsigned>(kLimbBits) - bits;
    const Limb carry = d[n - 1] >> back;
    for (mp_size_t i = n - 1; i > 0; --i) out[limbs + i] = (d[i] << bits) | (d[i - 1] >> back);
    out[limbs] = d[0] << bits;
    if (carry != 0) out[size++] = carry;
  }
  for (mp_size_t i = 0; i < limbs; ++i) out[i] = 0;
  return size;
}

// {d, answer} := the 64-bit word v (1 or 2 limbs; none for zero).
inline mp_size_t SetWord(Limb* d, uint64_t v) {
  d[0] = static_cast<Limb>(v);
  if constexpr (kWordLimbs == 2) {
    d[1] = static_cast<Limb>(v >> 32);
    return d[1] != 0 ? 2 : (d[0] != 0 ? 1 : 0);
  } else {
    return v != 0 ? 1 : 0;
  }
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

// floor((high * 2^kLimbBits + low) / d), rest := the remainder; high < d.
inline Limb DivideLimbs(Limb high, Limb low, Limb d, Limb& rest) {
  Limb q, r;
#if defined(__x86_64__) && defined(__GNUC__) && GMP_NUMB_BITS == 64
  __asm__("divq %4" : "=a"(q), "=d"(r) : "a"(low), "d"(high), "rm"(d) : "cc");
#elif defined(__i386__) && defined(__GNUC__) && GMP_NUMB_BITS == 32
  __asm__("divl %4" : "=a"(q), "=d"(r) : "a"(low), "d"(high), "rm"(d) : "cc");
#else
  const Limb n[2] = {low, high};
  Limb quotient[2];
  r = mpn_divrem_1(quotient, 0, n, 2, d);
  q = quotient[0];
#endif
  rest = r;
  return q;
}

// {q, n} := floor({d, n} / v); answers the remainder. v != 0.
inline Limb DivideByLimb(Limb* q, const Limb* d, mp_size_t n, Limb v) {
  Limb r = 0;
  for (mp_size_t i = n - 1; i >= 0; --i) q[i] = DivideLimbs(r, d[i], v, r);
  return r;
}

// 64-bit words whatever the limb size: low := a * b, high its upper word.
inline uint64_t MultiplyWords(uint64_t a, uint64_t b, uint64_t& high) {
#if defined(__SIZEOF_INT128__)
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  high = static_cast<uint64_t>(p >> 64);
  return static_cast<uint64_t>(p);
#else
  const uint64_t a0 = a & 0xffffffffu, a1 = a >> 32, b0 = b & 0xffffffffu, b1 = b >> 32;
  const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const uint64_t middle = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
  high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
  return (middle << 32) | (p00 & 0xffffffffu);
#endif
}

// The double-limb product a * b: answers the low limb, high := the high one.
inline Limb LimbProduct(Limb a, Limb b, Limb& high) {
  if constexpr (kLimbBits == 64) {
    uint64_t h;
    const uint64_t low = MultiplyWords(a, b, h);
    high = static_cast<Limb>(h);
    return static_cast<Limb>(low);
  } else {
    const uint64_t p = static_cast<uint64_t>(a) * b;
    high = static_cast<Limb>(p >> 32);
    return static_cast<Limb>(p);
  }
}

// Below this many limbs a multiplication by one limb is done here rather
// than by GMP's call.
constexpr mp_size_t kInlineMultiply = 8;

// {d, n} := {d, n} * m + a; answers the limb carried out (n may be 0).
inline Limb MultiplyAddLimb(Limb* d, mp_size_t n, Limb m, Limb a) {
  if (n > kInlineMultiply) {
    const Limb carry = mpn_mul_1(d, d, n, m);
    return carry + mpn_add_1(d, d, n, a);
  }
  Limb carry = a;
  for (mp_size_t i = 0; i < n; ++i) {
    Limb high;
    const Limb low = LimbProduct(d[i], m, high);
    d[i] = low + carry;
    carry = high + (d[i] < low ? 1 : 0);
  }
  return carry;
}

// floor((high * 2^64 + low) / d), rest := the remainder; high < d.
inline uint64_t DivideWords(uint64_t high, uint64_t low, uint64_t d, uint64_t& rest) {
  if constexpr (kWordLimbs == 1) {
    Limb r;
    const uint64_t q = DivideLimbs(static_cast<Limb>(high), static_cast<Limb>(low), static_cast<Limb>(d), r);
    rest = r;
    return q;
  } else if ((d >> 32) == 0) {
    // A divisor of one limb (then high < d is one too): two one-limb steps,
    // each quotient below 2^32 because each partial remainder is below d.
    Limb r;
    const Limb q1 = DivideLimbs(static_cast<Limb>(high), static_cast<Limb>(low >> 32), static_cast<Limb>(d), r);
    const Limb q0 = DivideLimbs(r, static_cast<Limb>(low), static_cast<Limb>(d), r);
    rest = r;
    return (static_cast<uint64_t>(q1) << 32) | q0;
  } else {
    Limb n[4], q[4], r[2], v[2];
    SetWord(n, low);
    SetWord(n + 2, high);
    const mp_size_t vn = SetWord(v, d);
    if (vn == 1) {
      r[0] = DivideByLimb(q, n, 4, v[0]);
      r[1] = 0;
    } else {
      mpn_tdiv_qr(q, r, 0, n, 4, v, 2);
    }
    rest = r[0] | (static_cast<uint64_t>(r[1]) << 32);
    return q[0] | (static_cast<uint64_t>(q[1]) << 32);
  }
}

// A divisor held as the product of one-limb factors (at most kMaxFactors;
// a power of five below 5^64 in 64- or 32-bit limbs), with the bit length
// of the product.
constexpr int kMaxFactors = 5;
struct LimbFactors {
  Limb f[kMaxFactors];
  int count;
  long bits;
};

// {x, n} := floor({x, n} / the product of b's factors), one one-limb
// division a factor; answers whether the remainder is nonzero. With
// x = q1 f1 + r1 and q1 = q2 f2 + r2, x = q2 (f1 f2) + (r2 f1 + r1) where
// 0 <= r2 f1 + r1 < f1 f2: the quotient is floor(x / (f1 f2)), and the
// remainder is zero exactly when every step leaves none.
inline bool DivideByFactors(Limb* x, mp_size_t& n, const LimbFactors& b) {
  bool rest = false;
  for (int i = 0; i < b.count; ++i) {
    rest |= DivideByLimb(x, x, n, b.f[i]) != 0;
    n = NormalizedSize(x, n);
  }
  return rest;
}

// {out, 2 * kWordLimbs} := the words w0 (low) and w1; answers the size.
inline mp_size_t SetWords(Limb* out, uint64_t w0, uint64_t w1) {
  if constexpr (kWordLimbs == 1) {
    out[0] = w0;
    out[1] = w1;
  } else {
    out[0] = static_cast<Limb>(w0);
    out[1] = static_cast<Limb>(w0 >> 32);
    out[2] = static_cast<Limb>(w1);
    out[3] = static_cast<Limb>(w1 >> 32);
  }
  return NormalizedSize(out, 2 * kWordLimbs);
}

// NTL's normalisation of the magnitude {d, n} * 2^e, in place: rounded to
// prec bits, to nearest with ties to even unless residual decides (> 0: the
// exact value lies a little above {d, n}, < 0 a little below), then made
// odd. d has room for n + 1 limbs (a carry out of the top). Answers the new
// size; zero stays zero with e := 0.
inline mp_size_t RoundLimbs(Limb* d, mp_size_t n, long& e, long prec, int residual) {
  if (n == 0) {
    e = 0;
    return 0;
  }
  const long len = BitLength(d, n);
  long s = 0;
  if (len > prec) {
    s = len - prec;
    if (Bit(d, s - 1)) {
      bool up;
      if (AnyBelow(d, s - 1)) {
        up = true;
      } else if (residual != 0) {
        up = residual > 0;
      } else {
        up = Bit(d, s);
      }
      if (up) {
        // floor(d / 2^s) + 1 = floor((d + 2^s) / 2^s); a carry out of the
        // top limb takes the limb above it.
        mp_size_t i = static_cast<unsigned long>(s) / kLimbBits;
        Limb add = Limb(1) << (static_cast<unsigned long>(s) % kLimbBits);
        for (; i < n; ++i) {
          d[i] += add;
          if (d[i] >= add) break;
          add = 1;
        }
        if (i == n) d[n++] = 1;
      }
    }
  }
  // The rounded mantissa's odd part: from the lowest bit set at or above s.
  mp_size_t i = static_cast<unsigned long>(s) / kLimbBits;
  long t = s;
  Limb w = d[i] >> (static_cast<unsigned long>(s) % kLimbBits);
  if (w == 0) {
    do {
      ++i;
    } while (d[i] == 0);
    t = i * kLimbBits;
    w = d[i];
  }
  t += TrailingZeros(w);
  e += t;
  return t != 0 ? ShiftRight(d, d, n, t) : n;
}

// The shift k of NTL's division: the dividend of la bits times 2^k over a
// divisor of lb bits has a quotient of prec + 1 bits or more.
inline long QuotientShift(long la, long lb, long prec) {
  const long k = prec - la + lb + 1;
  return k < 0 ? 0 : k;
}

// NTL's division on magnitudes (its div, correctly rounded: the quotient
// has a bit beyond prec and the remainder breaks ties): {q, answer} :=
// {a, an} / {b, bn} rounded to prec bits as RoundLimbs rounds, e := e - k
// plus the rounding's shift, with k = QuotientShift of the two lengths.
// Both nonzero. q has room for an + k / kLimbBits + 2 limbs; `wide` the same
// scratch for the shifted dividend; `rest` room for bn limbs. None may be an
// operand.
mp_size_t DivideRounded(Limb* q, Limb* wide, Limb* rest, const Limb* a, mp_size_t an, const Limb* b, mp_size_t bn,
                        long& e, long prec);

// The same on values of the short paths (z is neither operand).
void DivideRounded(LimbValue& z, const LimbValue& a, const LimbValue& b, long prec);

// The same by a divisor of one-limb factors (exponent 0), without a call:
// the quotient {a} * 2^k / b by DivideByFactors is the one NTL's division
// takes, and its remainder breaks the ties. z is not a; a is nonzero.
inline void DivideRounded(LimbValue& z, const LimbValue& a, const LimbFactors& b, long prec) {
  const long k = QuotientShift(BitLength(a.d, a.n), b.bits, prec);
  mp_size_t n = ShiftLeft(z.d, a.d, a.n, k);
  const bool rest = DivideByFactors(z.d, n, b);
  z.e = a.e - k;
  z.n = RoundLimbs(z.d, n, z.e, prec, rest ? 1 : 0);
}

// target := the magnitude {d, n} * 2^e with the sign; zero when n = 0.
inline void StoreLimbs(NTL::RR& target, const Limb* d, mp_size_t n, long e, bool negative) {
  if (n == 0) {
    NTL::clear(target);
    return;
  }
  NTL::ZZ_limbs_set(target.x, d, n);
  if (negative) NTL::negate(target.x, target.x);
  target.e = e;
}

// z := v, a machine integer (NTL's conversion from a long, on either size).
void SetInteger(NTL::ZZ& z, int64_t v);

}  // namespace arq::limb_words

#endif
