// SPDX-License-Identifier: LGPL-3.0-or-later
#include "numtext/short_path.h"

#include <math.h>
#include <string.h>

#include <utility>

#include <gmp.h>

#include <NTL/ZZ_limbs.h>

#include "numeric/decimal_scale.h"
#include "numeric/kept.h"
#include "numeric/limb_words.h"
#include "numtext/digits.h"

namespace arq {

using namespace limb_words;

namespace {

// The plain path's limits and areas: up to 1000 significant digits, fewer
// than 640 fraction digits, working precisions of up to 4096 bits.
constexpr long kPlainDigits = 1000;
constexpr long kPlainFraction = 640;
constexpr long kPlainBits = 4096;
constexpr mp_size_t kPlainLimbs = (kPlainBits + 3400 + 1500 + 2 * GMP_NUMB_BITS) / GMP_NUMB_BITS;
mp_limb_t gPlainWhole[kPlainLimbs], gPlainWide[kPlainLimbs], gPlainQuotient[kPlainLimbs],
    gPlainRest[kPlainLimbs];
char gPlainDigits[kPlainDigits];
mpz_t gPlainPower;  // 5^f past the kept powers
const KeptNumbers kKept{gPlainPower};

}  // namespace

bool ReadPlainNumber(NTL::RR& target, const NumberParts& parts, long precision) {
  // Texts of about the working precision's digits or fewer (a third of its
  // bits, 5 bits a digit); longer ones are rare and take the general steps.
  const long digitBound = precision / 3 > 40 ? precision / 3 : 40;
  if (parts.exponentPart || precision > kPlainBits || parts.significantDigits > digitBound ||
      parts.significantDigits > kPlainDigits) {
    return false;
  }
  const long fractionDigits = parts.fractionEnd - parts.fractionBegin;
  if (fractionDigits >= kPlainFraction) return false;
  const long count = parts.significantDigits;
  if (count == 0) {
    NTL::clear(target);
    return true;
  }
  // The significant digits in one run: the last of the integer part and
  // the last of the fraction.
  const long inFraction = count < fractionDigits ? count : fractionDigits;
  const long inInteger = count - inFraction;
  memcpy(gPlainDigits, parts.integerEnd - inInteger, static_cast<size_t>(inInteger));
  memcpy(gPlainDigits + inInteger, parts.fractionEnd - inFraction, static_cast<size_t>(inFraction));
  const mp_size_t wholeSize = ReadDigitLimbs(gPlainWhole, gPlainDigits, static_cast<size_t>(count));
  // By the kept reciprocal of 5^f; the division below where that cannot decide.
  if (DivideByTenPower(target, gPlainWhole, wholeSize, static_cast<unsigned long>(fractionDigits), precision)) {
    if (parts.negative) NTL::negate(target.x, target.x);
    return true;
  }

  // mantissa / 10^f = mantissa / 5^f * 2^-f, rounded once (NTL's div, which
  // is correctly rounded).
  mpz_srcptr five = SmallBasePower(gPlainPower, 5, static_cast<unsigned long>(fractionDigits));
  const mp_size_t fiveSize = static_cast<mp_size_t>(mpz_size(five));
  const mp_limb_t* fiveLimbs = mpz_limbs_read(five);
  long e = -fractionDigits;
  const mp_size_t quotientSize = DivideRounded(gPlainQuotient, gPlainWide, gPlainRest, gPlainWhole, wholeSize,
                                               fiveLimbs, fiveSize, e, precision);
  StoreLimbs(target, gPlainQuotient, quotientSize, e, parts.negative);
  return true;
}

namespace {

// v := v rounded to prec bits (NTL's normalisation, limb_words.h).
void Round(LimbValue& v, long prec) { v.n = RoundLimbs(v.d, v.n, v.e, prec, 0); }

// z := the power base^k of the kept table (k < 64), exactly.
void TableValue(LimbValue& z, unsigned long base, unsigned long k) {
  mpz_srcptr power = TablePower(base, k);
  z.n = static_cast<mp_size_t>(mpz_size(power));
  memcpy(z.d, mpz_limbs_read(power), static_cast<size_t>(z.n) * sizeof(Limb));
  z.e = 0;
}

// Up to 19 digits into one 64-bit word: 10^19 - 1 < 2^64.
constexpr long kShortDigits = 19;
constexpr unsigned long kShortPowers = 64;

// 10^k for k < 8.
constexpr uint64_t kTenPowers[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// 5^k for k <= 27, the powers of five below 2^64.
constexpr long kFiveWordPowers = 27;
constexpr uint64_t kFive[kFiveWordPowers + 1] = {
    1ULL, 5ULL, 25ULL, 125ULL, 625ULL, 3125ULL, 15625ULL, 78125ULL, 390625ULL, 1953125ULL,
    9765625ULL, 48828125ULL, 244140625ULL, 1220703125ULL, 6103515625ULL, 30517578125ULL,
    152587890625ULL, 762939453125ULL, 3814697265625ULL, 19073486328125ULL, 95367431640625ULL,
    476837158203125ULL, 2384185791015625ULL, 11920928955078125ULL, 59604644775390625ULL,
    298023223876953125ULL, 1490116119384765625ULL, 7450580596923828125ULL};

// 5^k for k < 64 as one-limb factors: 5^27 < 2^64 and 5^13 < 2^32, so 5^k is
// 5^27 (or 5^13) as often as it goes and one more factor for the rest.
constexpr long kFiveLimbPowers = kLimbBits == 64 ? 27 : 13;
struct FiveFactorTable {
  LimbFactors power[kShortPowers];
};
constexpr FiveFactorTable MakeFiveFactors() {
  FiveFactorTable table{};
  uint32_t exact[5] = {1, 0, 0, 0, 0};  // 5^k on 32-bit parts: 5^63 < 2^147
  for (unsigned long k = 0; k < kShortPowers; ++k) {
    LimbFactors& f = table.power[k];
    f.count = 0;
    for (long left = static_cast<long>(k); left > 0; left -= kFiveLimbPowers) {
      Limb v = 1;
      for (long i = 0; i < (left < kFiveLimbPowers ? left : kFiveLimbPowers); ++i) v *= 5;
      f.f[f.count++] = v;
    }
    int top = 4;
    while (exact[top] == 0) --top;
    long bits = 32 * top;
    for (uint32_t t = exact[top]; t != 0; t >>= 1) ++bits;
    f.bits = bits;
    uint64_t carry = 0;
    for (uint32_t& part : exact) {
      const uint64_t p = static_cast<uint64_t>(part) * 5 + carry;
      part = static_cast<uint32_t>(p);
      carry = p >> 32;
    }
  }
  return table;
}
constexpr FiveFactorTable kFiveFactors = MakeFiveFactors();

}  // namespace

bool ReadShortNumber(NTL::RR& target, const NumberParts& parts, long precision) {
  if (precision > kShortPathBits || parts.significantDigits > kShortDigits) return false;
  const long fractionDigits = parts.fractionEnd - parts.fractionBegin;
  if (parts.integerEnd == parts.integerBegin && fractionDigits == 0) return false;  // "e5"
  // The significant digits: those of the fraction are the last ones.
  uint64_t whole = 0;
  const char* p = parts.fractionEnd - (parts.significantDigits < fractionDigits ? parts.significantDigits : fractionDigits);
  for (const char* q = parts.integerEnd - (parts.significantDigits - (parts.fractionEnd - p)); q < parts.integerEnd; ++q) {
    whole = whole * 10 + static_cast<uint64_t>(*q - '0');
  }
  if (parts.fractionEnd - p >= 8) {
    whole = whole * 100000000u + EightDigitValue(p);
    p += 8;
    if (parts.fractionEnd - p >= 8) {
      whole = whole * 100000000u + EightDigitValue(p);
      p += 8;
    }
  }
  const long rest = parts.fractionEnd - p;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  if (rest > 1 && parts.fractionEnd - 8 >= parts.integerBegin) {
    // The last rest digits at one step: the eight bytes ending with them
    // (all inside the number's text), those before them made zeros.
    uint64_t v;
    memcpy(&v, parts.fractionEnd - 8, sizeof v);
    const uint64_t before = (uint64_t(1) << (8 * (8 - rest))) - 1;
    v = (v & ~before) | (0x3030303030303030ULL & before);
    whole = whole * kTenPowers[rest] + EightDigitWordValue(v);
    p = parts.fractionEnd;
  }
#endif
  for (; p < parts.fractionEnd; ++p) whole = whole * 10 + static_cast<uint64_t>(*p - '0');
  (void)rest;
  if (whole == 0) {
    NTL::clear(target);
    return true;
  }
  if (fractionDigits >= static_cast<long>(kShortPowers)) return false;
  const long exponent = parts.exponent;
  const unsigned long exponentSize = static_cast<unsigned long>(exponent < 0 ? -exponent : exponent);
  // From 10^64 on, the general steps' own scale: NTL's power at p + 10 bits,
  // kept by exponent.
  const bool keptScale = parts.exponentPart && exponentSize >= kShortPowers;

  // mantissa / 10^f = mantissa / 5^f * 2^-f, rounded once (NTL's div), 5^f
  // in one-limb factors.
  LimbValue v, numerator;
  numerator.n = SetWord(numerator.d, whole);
  numerator.e = -fractionDigits;
  const LimbFactors& five = kFiveFactors.power[fractionDigits];
  if (!parts.exponentPart) {
    DivideRounded(v, numerator, five, precision);
    StoreLimbs(target, v.d, v.n, v.e, parts.negative);
    return true;
  }

  // NTL's power of ten at p + 10 bits (p + 20 + NumBits(e) bits for its
  // steps) is 10^e correctly rounded for every |e| < 64 at every precision
  // taken here (tests/unit/test_short_path.cpp checks each pair): 5^|e|
  // rounded, times 2^e, or the reciprocal of 10^|e| rounded.
  const long wide = precision + 10;
  DivideRounded(v, numerator, five, wide);
  LimbValue scale;
  if (keptScale) {
    // NTL's power at p + 10 bits, kept by exponent: rounded already.
    const NTL::RR& power = KeptTenPower(exponent, wide);
    scale.n = power.mantissa().size();
    memcpy(scale.d, NTL::ZZ_limbs_get(power.mantissa()), static_cast<size_t>(scale.n) * sizeof(Limb));
    scale.e = power.exponent();
  } else if (exponent >= 0) {
    TableValue(scale, 5, exponentSize);
    Round(scale, wide);
    scale.e += exponent;
  } else {
    // 2^-|e| / 5^|e|, 5^|e| in one-limb factors.
    LimbValue one;
    one.d[0] = 1;
    one.n = 1;
    one.e = -static_cast<long>(exponentSize);
    DivideRounded(scale, one, kFiveFactors.power[exponentSize], wide);
  }
  LimbValue product;
  product.n = NormalizedSize(product.d, MultiplyLimbs(product.d, v.d, v.n, scale.d, scale.n));
  product.e = v.e + scale.e;
  Round(product, wide);
  Round(product, precision);
  StoreLimbs(target, product.d, product.n, product.e, parts.negative);
  return true;
}

namespace {

// Values of up to 128 bits: two 64-bit limbs or four 32-bit ones.
constexpr mp_size_t kOperandLimbs = 128 / kLimbBits;

constexpr uint64_t kTenToThe19 = 10000000000000000000ULL;

// x[0..2] := (m1:m0) * 2^t, for a result below 2^192.
void ShiftPairLeft(uint64_t* x, uint64_t m0, uint64_t m1, long t) {
  const uint64_t y[4] = {m0, m1, 0, 0};
  const long words = t / 64;
  const long bits = t % 64;
  x[0] = x[1] = x[2] = 0;
  for (long i = 2; i >= words; --i) {
    const uint64_t here = y[i - words] << bits;
    const uint64_t below = (bits != 0 && i - words >= 1) ? y[i - words - 1] >> (64 - bits) : 0;
    x[i] = here | below;
  }
}

// x[0..n) >>= t in place, for t below 64 * n (words shifted in are zero).
void ShiftWordsRight(uint64_t* x, long n, long t) {
  while (t >= 64) {
    for (long i = 0; i + 1 < n; ++i) x[i] = x[i + 1];
    x[n - 1] = 0;
    t -= 64;
  }
  if (t != 0) {
    for (long i = 0; i + 1 < n; ++i) x[i] = (x[i] >> t) | (x[i + 1] << (64 - t));
    x[n - 1] >>= t;
  }
}

// B := floor(m * 2^E / 10^q) on limbs, for |q| < 64, as the words b[0]
// (low) and b[1]; false when B would not fit 128 bits.
bool LimbScale(uint64_t* B, const LimbValue& m, long bits, long E, long q) {
  Limb b[kValueLimbs + 4 * kWordLimbs];
  mp_size_t bn;
  if (q >= 0) {
    Limb shifted[kValueLimbs + 4 * kWordLimbs];
    mp_size_t sn;
    if (E >= q) {
      if (E - q > 384) return false;
      sn = ShiftLeft(shifted, m.d, m.n, E - q);
    } else if (q - E >= bits) {
      sn = 0;
    } else {
      sn = ShiftRight(shifted, m.d, m.n, q - E);
    }
    mpz_srcptr five = TablePower(5, static_cast<unsigned long>(q));
    const mp_size_t fn = static_cast<mp_size_t>(mpz_size(five));
    if (sn < fn) return false;  // B = 0: never, B >= 10^D
    Limb rest[kValueLimbs + 4 * kWordLimbs];
    mpn_tdiv_qr(b, rest, 0, shifted, sn, mpz_limbs_read(five), fn);
    bn = sn - fn + 1;
  } else {
    const long s = -q;
    mpz_srcptr five = TablePower(5, static_cast<unsigned long>(s));
    const mp_size_t fn = static_cast<mp_size_t>(mpz_size(five));
    Limb product[kValueLimbs + 4 * kWordLimbs];
    const mp_size_t pn = NormalizedSize(product, MultiplyLimbs(product, mpz_limbs_read(five), fn, m.d, m.n));
    const long shift = E + s;
    if (shift >= 0) {
      if (shift > 384) return false;
      bn = ShiftLeft(b, product, pn, shift);
    } else if (-shift >= BitLength(product, pn)) {
      bn = 0;
    } else {
      bn = ShiftRight(b, product, pn, -shift);
    }
  }
  bn = NormalizedSize(b, bn);
  if (BitLength(b, bn) > 128) return false;
  B[0] = WordAt(b, bn, 0);
  B[1] = WordAt(b, bn, 64);
  return true;
}

// The same on 64-bit words for |q| <= 27 (5^|q| in one word): m = m1:m0.
bool WordScale(uint64_t* B, uint64_t m0, uint64_t m1, long bits, long E, long q) {
  uint64_t x[3];
  if (q >= 0) {
    // floor(m * 2^(E - q)) on three words, then divided by 5^q.
    if (E >= q) {
      const long t = E - q;
      if (bits + t > 192) return false;
      ShiftPairLeft(x, m0, m1, t);
    } else {
      const long t = q - E;
      x[0] = m0;
      x[1] = m1;
      x[2] = 0;
      if (t >= 128) {
        x[0] = x[1] = 0;
      } else {
        ShiftWordsRight(x, 2, t);
      }
    }
    const uint64_t five = kFive[q];
    if (x[2] >= five) return false;  // B >= 2^128: never
    uint64_t r;
    B[1] = DivideWords(x[2], x[1], five, r);
    B[0] = DivideWords(r, x[0], five, r);
    return true;
  }
  // m * 5^s on three words, then shifted by E + s.
  const uint64_t five = kFive[-q];
  uint64_t lowCarry, highCarry;
  x[0] = MultiplyWords(m0, five, lowCarry);
  x[1] = MultiplyWords(m1, five, highCarry) + lowCarry;
  x[2] = highCarry + (x[1] < lowCarry ? 1 : 0);
  const long shift = E - q;
  if (shift >= 0) {
    if (x[2] != 0) return false;
    const long length = x[1] != 0 ? 64 + WordBits(x[1]) : WordBits(x[0]);
    if (length + shift > 127) return false;
    ShiftPairLeft(x, x[0], x[1], shift);
    B[0] = x[0];
    B[1] = x[1];
    return true;
  }
  const long t = -shift;
  if (t >= 192) {
    B[0] = B[1] = 0;
    return true;
  }
  ShiftWordsRight(x, 3, t);
  if (x[2] != 0) return false;
  B[0] = x[0];
  B[1] = x[1];
  return true;
}

}  // namespace

bool ShortDecimalDigits(char* digits, long& leadExponent, const NTL::RR& a, long D) {
  const long size = a.mantissa().size();
  if (size > kOperandLimbs || D > 35) return false;
  LimbValue m;
  m.n = size;
  memcpy(m.d, NTL::ZZ_limbs_get(a.mantissa()), static_cast<size_t>(size) * sizeof(Limb));
  const long E = a.exponent();
  // The scale of the writer's general steps: 10^D <= |a| / 10^q < 10^(D + 3).
  const long bits = BitLength(m.d, m.n);
  const double lead = floor(static_cast<double>(bits + E - 1) * 0.30102999566398119521 - 1e-6);
  const long q = static_cast<long>(lead) - D;
  if (q >= static_cast<long>(kShortPowers) || -q >= static_cast<long>(kShortPowers)) return false;

  // B := floor(|a| / 10^q) exactly, below 10^(D + 3) <= 10^38.
  uint64_t B[2];
  const long absQ = q < 0 ? -q : q;
  if (absQ <= kFiveWordPowers && !WordScale(B, WordAt(m.d, m.n, 0), WordAt(m.d, m.n, 64), bits, E, q)) return false;
  if (absQ > kFiveWordPowers && !LimbScale(B, m, bits, E, q)) return false;

  // The digits of B (below 10^38): the part above 10^19, then 19 more.
  char text[48];
  char* const end = text + sizeof text;
  char* start;
  if (B[1] != 0) {
    // B < 10^38 (never more): its part above 10^19 fits a word.
    if (B[1] >= kTenToThe19) return false;
    uint64_t low;
    const uint64_t high = DivideWords(B[1], B[0], kTenToThe19, low);
    if (high >= kTenToThe19) return false;
    start = WriteWordDigits(end, low, 19);
    if (high != 0) start = WriteWordDigits(start, high, 0);
  } else {
    start = WriteWordDigits(end, B[0], 0);
  }
  const long len = end - start;
  if (len < D + 1) return false;
  memcpy(digits, start, static_cast<size_t>(len));
  digits[len] = '\0';

  // Rounded at the first dropped digit, halves away from zero.
  leadExponent = q + len - 1;
  if (digits[D] >= '5') {
    long i = D - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits[0] = '1';
      ++leadExponent;
    }
  }
  return true;
}

}  // namespace arq
