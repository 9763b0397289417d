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

int LeadingZeros(mp_limb_t v) {
  return sizeof(mp_limb_t) == sizeof(unsigned long long) ? __builtin_clzll(v)
                                                          : __builtin_clz(static_cast<unsigned>(v));
}
int TrailingZerosOf(mp_limb_t v) {
  return sizeof(mp_limb_t) == sizeof(unsigned long long) ? __builtin_ctzll(v)
                                                          : __builtin_ctz(static_cast<unsigned>(v));
}

long LimbBitLength(const mp_limb_t* d, mp_size_t n) {
  return n == 0 ? 0 : n * GMP_NUMB_BITS - LeadingZeros(d[n - 1]);
}

bool LimbBit(const mp_limb_t* d, long i) { return (d[i / GMP_NUMB_BITS] >> (i % GMP_NUMB_BITS)) & 1; }

bool AnyLimbBitBelow(const mp_limb_t* d, long i) {
  const long whole = i / GMP_NUMB_BITS;
  for (long j = 0; j < whole; ++j) {
    if (d[j] != 0) return true;
  }
  const long rest = i % GMP_NUMB_BITS;
  return rest != 0 && (d[whole] & ((mp_limb_t(1) << rest) - 1)) != 0;
}

// {d, n} := {d, n} >> s, in place; answers the new size.
mp_size_t ShiftLimbsRight(mp_limb_t* d, mp_size_t n, long s) {
  const mp_size_t limbs = s / GMP_NUMB_BITS;
  const unsigned bits = static_cast<unsigned>(s % GMP_NUMB_BITS);
  const mp_size_t m = n - limbs;
  if (bits != 0) {
    mpn_rshift(d, d + limbs, m, bits);
  } else if (limbs != 0) {
    memmove(d, d + limbs, static_cast<size_t>(m) * sizeof(mp_limb_t));
  }
  mp_size_t size = m;
  while (size > 0 && d[size - 1] == 0) --size;
  return size;
}

// NTL's normalize in place: {d, n} * 2^e rounded to prec bits, to nearest
// with ties to even, residual saying the exact value lies a little above;
// the mantissa made odd. n > 0.
mp_size_t RoundLimbs(mp_limb_t* d, mp_size_t n, long& e, long prec, bool residual) {
  const long len = LimbBitLength(d, n);
  if (len > prec) {
    const long s = len - prec;
    bool up = false;
    if (LimbBit(d, s - 1)) up = AnyLimbBitBelow(d, s - 1) || residual || LimbBit(d, s);
    n = ShiftLimbsRight(d, n, s);
    e += s;
    if (up) {
      const mp_limb_t carry = mpn_add_1(d, d, n, 1);
      if (carry != 0) d[n++] = carry;
    }
  }
  long zeros = 0;
  while (d[zeros / GMP_NUMB_BITS] == 0) zeros += GMP_NUMB_BITS;
  zeros += TrailingZerosOf(d[zeros / GMP_NUMB_BITS]);
  if (zeros != 0) {
    n = ShiftLimbsRight(d, n, zeros);
    e += zeros;
  }
  return n;
}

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
  long k = precision - LimbBitLength(gPlainWhole, wholeSize) + LimbBitLength(fiveLimbs, fiveSize) + 1;
  if (k < 0) k = 0;
  const mp_size_t shiftLimbs = k / GMP_NUMB_BITS;
  const unsigned shiftBits = static_cast<unsigned>(k % GMP_NUMB_BITS);
  for (mp_size_t i = 0; i < shiftLimbs; ++i) gPlainWide[i] = 0;
  mp_size_t wideSize = wholeSize + shiftLimbs;
  if (shiftBits != 0) {
    const mp_limb_t carry = mpn_lshift(gPlainWide + shiftLimbs, gPlainWhole, wholeSize, shiftBits);
    if (carry != 0) gPlainWide[wideSize++] = carry;
  } else {
    memcpy(gPlainWide + shiftLimbs, gPlainWhole, static_cast<size_t>(wholeSize) * sizeof(mp_limb_t));
  }
  mpn_tdiv_qr(gPlainQuotient, gPlainRest, 0, gPlainWide, wideSize, fiveLimbs, fiveSize);
  mp_size_t quotientSize = wideSize - fiveSize + 1;
  while (quotientSize > 0 && gPlainQuotient[quotientSize - 1] == 0) --quotientSize;
  bool residual = false;
  for (mp_size_t i = 0; i < fiveSize && !residual; ++i) residual = gPlainRest[i] != 0;
  long e = -fractionDigits - k;
  quotientSize = RoundLimbs(gPlainQuotient, quotientSize, e, precision, residual);
  NTL::ZZ_limbs_set(target.x, reinterpret_cast<const NTL::ZZ_limb_t*>(gPlainQuotient), quotientSize);
  if (parts.negative) NTL::negate(target.x, target.x);
  target.e = e;
  return true;
}

#if ARQ_LIMB_WORDS

namespace {

using namespace limb_words;

constexpr int kMaxLimbs = 12;

// A magnitude d * 2^e on a few limbs; n = 0 for zero, else d[n - 1] != 0.
struct Fixed {
  Limb d[kMaxLimbs];
  mp_size_t n;
  long e;
};

// z := y rounded to prec bits, to nearest with ties to even, the mantissa
// made odd: NTL's normalize. residual != 0 says the exact value lies a
// little above y (only a quotient's or root's remainder is passed here).
void RoundFixed(Fixed& z, const Fixed& y, long prec, bool residual) {
  const long len = BitLength(y.d, y.n);
  if (len == 0) {
    z.n = 0;
    z.e = 0;
    return;
  }
  if (len > prec) {
    const long s = len - prec;
    bool up = false;
    if (Bit(y.d, s - 1)) up = AnyBelow(y.d, s - 1) || residual || Bit(y.d, s);
    z.n = ShiftRight(z.d, y.d, y.n, s);
    z.e = y.e + s;
    if (up) {
      const Limb carry = mpn_add_1(z.d, z.d, z.n, 1);
      if (carry != 0) z.d[z.n++] = carry;
    }
  } else {
    if (&z != &y) {
      memcpy(z.d, y.d, static_cast<size_t>(y.n) * sizeof(Limb));
      z.n = y.n;
    }
    z.e = y.e;
  }
  long zeros = 0;
  while (z.d[zeros / kLimbBits] == 0) zeros += kLimbBits;
  zeros += __builtin_ctzll(z.d[zeros / kLimbBits]);
  if (zeros != 0) {
    z.n = ShiftRight(z.d, z.d, z.n, zeros);
    z.e += zeros;
  }
}

// z := a / b rounded to prec bits (NTL's div: the quotient has at least one
// bit beyond prec and the remainder breaks ties, so it is correctly rounded).
// a and b are not zero.
void Quotient(Fixed& z, const Fixed& a, const Fixed& b, long prec) {
  const long la = BitLength(a.d, a.n);
  const long lb = BitLength(b.d, b.n);
  long k = prec - la + lb + 1;
  if (k < 0) k = 0;
  Limb wide[kMaxLimbs + 2];
  const mp_size_t wn = ShiftLeft(wide, a.d, a.n, k);
  Fixed q;
  Limb rest[kMaxLimbs];
  mpn_tdiv_qr(q.d, rest, 0, wide, wn, b.d, b.n);
  q.n = wn - b.n + 1;
  while (q.n > 0 && q.d[q.n - 1] == 0) --q.n;
  q.e = a.e - b.e - k;
  bool residual = false;
  for (mp_size_t i = 0; i < b.n && !residual; ++i) residual = rest[i] != 0;
  RoundFixed(z, q, prec, residual);
}

// z := the power base^k of the kept table (k < 64), exactly.
void TableValue(Fixed& z, unsigned long base, unsigned long k) {
  mpz_srcptr power = TablePower(base, k);
  z.n = static_cast<mp_size_t>(mpz_size(power));
  memcpy(z.d, mpz_limbs_read(power), static_cast<size_t>(z.n) * sizeof(Limb));
  z.e = 0;
}

void Store(NTL::RR& target, const Fixed& v, bool negative) {
  if (v.n == 0) {
    NTL::clear(target);
    return;
  }
  NTL::ZZ_limbs_set(target.x, v.d, v.n);
  if (negative) NTL::negate(target.x, target.x);
  target.e = v.e;
}

// Up to 19 digits into one limb: 10^19 - 1 < 2^64.
constexpr long kShortDigits = 19;
constexpr unsigned long kShortPowers = 64;

// 10^k for k < 8.
constexpr Limb kTenPowers[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// The value of the eight digits at p, read at one step (digits.h).
Limb EightDigits(const char* p) { return static_cast<Limb>(EightDigitValue(p)); }

// 5^k for k <= 27, the powers of five below 2^64.
constexpr long kFiveLimbPowers = 27;
constexpr Limb kFive[kFiveLimbPowers + 1] = {
    1ULL, 5ULL, 25ULL, 125ULL, 625ULL, 3125ULL, 15625ULL, 78125ULL, 390625ULL, 1953125ULL,
    9765625ULL, 48828125ULL, 244140625ULL, 1220703125ULL, 6103515625ULL, 30517578125ULL,
    152587890625ULL, 762939453125ULL, 3814697265625ULL, 19073486328125ULL, 95367431640625ULL,
    476837158203125ULL, 2384185791015625ULL, 11920928955078125ULL, 59604644775390625ULL,
    298023223876953125ULL, 1490116119384765625ULL, 7450580596923828125ULL};

// NTL's normalize on a word: v (nonzero, below 2^126) rounded to prec bits
// to nearest with ties to even, residual saying the exact value lies a
// little above; the mantissa made odd.
void RoundWord(Word& v, long& e, long prec, bool residual) {
  const long len = WordBits(v);
  if (len > prec) {
    const long s = len - prec;
    const Word half = Word(1) << (s - 1);
    const bool up = (v & half) != 0 && ((v & (half - 1)) != 0 || residual || ((v >> s) & 1) != 0);
    v >>= s;
    e += s;
    if (up) ++v;
  }
  const long zeros = TrailingZeros(v);
  v >>= zeros;
  e += zeros;
}

// wide[0..2] := v * 2^k, for a result below 2^192.
void ShiftWordLeft(Limb* wide, Limb v, long k) {
  wide[0] = wide[1] = wide[2] = 0;
  const long limb = k / kLimbBits;
  const long bits = k % kLimbBits;
  wide[limb] = v << bits;
  if (bits != 0 && limb < 2) wide[limb + 1] = v >> (kLimbBits - bits);
}

// floor(wide / d) for a quotient below 2^128; residual := the remainder is
// not zero.
Word DivideWide(const Limb* wide, Limb d, bool& residual) {
  Limb r = wide[2] % d;
  const Limb q1 = DivideLimbs(r, wide[1], d, r);
  const Limb q0 = DivideLimbs(r, wide[0], d, r);
  residual = r != 0;
  return (static_cast<Word>(q1) << 64) | q0;
}

}  // namespace

bool ReadShortNumber(NTL::RR& target, const NumberParts& parts, long precision) {
  if (precision > kShortPathBits || parts.significantDigits > kShortDigits) return false;
  const long fractionDigits = parts.fractionEnd - parts.fractionBegin;
  if (parts.integerEnd == parts.integerBegin && fractionDigits == 0) return false;  // "e5"
  // The significant digits: those of the fraction are the last ones.
  Limb whole = 0;
  const char* p = parts.fractionEnd - (parts.significantDigits < fractionDigits ? parts.significantDigits : fractionDigits);
  for (const char* q = parts.integerEnd - (parts.significantDigits - (parts.fractionEnd - p)); q < parts.integerEnd; ++q) {
    whole = whole * 10 + static_cast<Limb>(*q - '0');
  }
  if (parts.fractionEnd - p >= 8) {
    whole = whole * 100000000u + EightDigits(p);
    p += 8;
    if (parts.fractionEnd - p >= 8) {
      whole = whole * 100000000u + EightDigits(p);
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
  for (; p < parts.fractionEnd; ++p) whole = whole * 10 + static_cast<Limb>(*p - '0');
  (void)rest;
  if (whole == 0) {
    NTL::clear(target);
    return true;
  }
  if (!parts.exponentPart && fractionDigits <= kFiveLimbPowers && precision <= kWordBits) {
    // mantissa / 10^f = mantissa / 5^f * 2^-f on machine words: the
    // quotient has at most prec + 2 bits.
    const Limb five = kFive[fractionDigits];
    long k = precision - WordBits(whole) + WordBits(five) + 1;
    if (k < 0) k = 0;
    Limb wide[3];
    ShiftWordLeft(wide, whole, k);
    bool residual = false;
    Word v = DivideWide(wide, five, residual);
    long e = -fractionDigits - k;
    RoundWord(v, e, precision, residual);
    StoreWord(target, v, e, parts.negative);
    return true;
  }
  if (fractionDigits >= static_cast<long>(kShortPowers)) return false;
  const long exponent = parts.exponent;
  const unsigned long exponentSize = static_cast<unsigned long>(exponent < 0 ? -exponent : exponent);
  // From 10^64 on, the general steps' own scale: NTL's power at p + 10 bits,
  // kept by exponent.
  const bool keptScale = parts.exponentPart && exponentSize >= kShortPowers;

  // NTL's power of ten at p + 10 bits (p + 20 + NumBits(e) bits for its
  // steps) is 10^e correctly rounded for every |e| < 64 at every precision
  // taken here (tests/unit/test_short_path.cpp checks each pair): 5^|e|
  // rounded, times 2^e, or the reciprocal of 10^|e| rounded.
  Fixed scale;
  const long wide = precision + 10;
  if (parts.exponentPart && !keptScale) TableValue(scale, 5, exponentSize);
  if (keptScale) {
    const NTL::RR& power = KeptTenPower(exponent, wide);
    scale.n = power.mantissa().size();
    memcpy(scale.d, NTL::ZZ_limbs_get(power.mantissa()), static_cast<size_t>(scale.n) * sizeof(Limb));
    scale.e = power.exponent();
  }

  // mantissa / 10^f = mantissa / 5^f * 2^-f, rounded once.
  Fixed v, numerator, five;
  numerator.d[0] = whole;
  numerator.n = 1;
  numerator.e = 0;
  TableValue(five, 5, static_cast<unsigned long>(fractionDigits));
  five.e = fractionDigits;
  Quotient(v, numerator, five, parts.exponentPart ? wide : precision);

  if (parts.exponentPart) {
    if (keptScale) {
      // Rounded already.
    } else if (exponent >= 0) {
      RoundFixed(scale, scale, wide, false);
      scale.e += exponent;
    } else {
      Fixed one;
      one.d[0] = 1;
      one.n = 1;
      one.e = 0;
      Fixed power = scale;
      power.e = static_cast<long>(exponentSize);
      Quotient(scale, one, power, wide);
    }
    Fixed product;
    product.n = MultiplyLimbs(product.d, v.d, v.n, scale.d, scale.n);
    if (product.d[product.n - 1] == 0) --product.n;
    product.e = v.e + scale.e;
    RoundFixed(v, product, wide, false);
    RoundFixed(v, v, precision, false);
  }
  Store(target, v, parts.negative);
  return true;
}

namespace {

constexpr Limb kTenToThe19 = 10000000000000000000ULL;

// x[0..2] := (m1:m0) * 2^t, for a result below 2^192.
void ShiftPairLeft(Limb* x, Limb m0, Limb m1, long t) {
  Limb y[4] = {m0, m1, 0, 0};
  const long limbs = t / kLimbBits;
  const long bits = t % kLimbBits;
  x[0] = x[1] = x[2] = 0;
  for (long i = 2; i >= limbs; --i) {
    const Limb here = y[i - limbs] << bits;
    const Limb below = (bits != 0 && i - limbs >= 1) ? y[i - limbs - 1] >> (kLimbBits - bits) : 0;
    x[i] = here | below;
  }
}

// B := floor(m * 2^E / 10^q) on limbs, for |q| < 64; false when B would not
// fit a word.
bool LimbScale(Word& B, const Fixed& m, long bits, long E, long q) {
  Limb b[kMaxLimbs + 4];
  mp_size_t bn;
  if (q >= 0) {
    Limb shifted[kMaxLimbs + 4];
    mp_size_t sn;
    if (E >= q) {
      if (E - q > 6 * kLimbBits) return false;
      sn = ShiftLeft(shifted, m.d, m.n, E - q);
    } else if (q - E >= bits) {
      sn = 0;
    } else {
      sn = ShiftRight(shifted, m.d, m.n, q - E);
    }
    mpz_srcptr five = TablePower(5, static_cast<unsigned long>(q));
    const mp_size_t fn = static_cast<mp_size_t>(mpz_size(five));
    if (sn < fn) return false;  // B = 0: never, B >= 10^D
    Limb rest[kMaxLimbs + 4];
    mpn_tdiv_qr(b, rest, 0, shifted, sn, mpz_limbs_read(five), fn);
    bn = sn - fn + 1;
  } else {
    const long s = -q;
    mpz_srcptr five = TablePower(5, static_cast<unsigned long>(s));
    const mp_size_t fn = static_cast<mp_size_t>(mpz_size(five));
    Limb product[kMaxLimbs + 4];
    mp_size_t pn = MultiplyLimbs(product, mpz_limbs_read(five), fn, m.d, m.n);
    while (pn > 0 && product[pn - 1] == 0) --pn;
    const long shift = E + s;
    if (shift >= 0) {
      if (shift > 6 * kLimbBits) return false;
      bn = ShiftLeft(b, product, pn, shift);
    } else if (-shift >= BitLength(product, pn)) {
      bn = 0;
    } else {
      bn = ShiftRight(b, product, pn, -shift);
    }
  }
  while (bn > 0 && b[bn - 1] == 0) --bn;
  if (bn > 2) return false;

  B = bn == 0 ? 0 : (bn == 1 ? static_cast<Word>(b[0]) : (static_cast<Word>(b[1]) << 64) | b[0]);
  return true;
}

// The same on machine words for |q| <= 27 (5^|q| in one limb): m = m1:m0.
bool WordScale(Word& B, Limb m0, Limb m1, long bits, long E, long q) {
  Limb x[3];
  if (q >= 0) {
    // floor(m * 2^(E - q)) on three limbs, then divided by 5^q.
    if (E >= q) {
      const long t = E - q;
      if (bits + t > 3 * kLimbBits) return false;
      ShiftPairLeft(x, m0, m1, t);
    } else {
      const long t = q - E;
      const Word m = (static_cast<Word>(m1) << 64) | m0;
      const Word shifted = t >= 128 ? 0 : m >> t;
      x[0] = static_cast<Limb>(shifted);
      x[1] = static_cast<Limb>(shifted >> 64);
      x[2] = 0;
    }
    const Limb five = kFive[q];
    if (x[2] >= five) return false;  // B >= 2^128: never
    bool rest;
    B = DivideWide(x, five, rest);
    return true;
  }
  // m * 5^s on three limbs, then shifted by E + s.
  const Limb five = kFive[-q];
  const Word low = static_cast<Word>(m0) * five;
  const Word high = static_cast<Word>(m1) * five + static_cast<Limb>(low >> 64);
  x[0] = static_cast<Limb>(low);
  x[1] = static_cast<Limb>(high);
  x[2] = static_cast<Limb>(high >> 64);
  const long shift = E - q;
  if (shift >= 0) {
    if (x[2] != 0) return false;
    const Word product = (static_cast<Word>(x[1]) << 64) | x[0];
    if (WordBits(product) + shift > 127) return false;
    B = product << shift;
    return true;
  }
  long t = -shift;
  if (t >= 3 * kLimbBits) {
    B = 0;
    return true;
  }
  while (t >= kLimbBits) {
    x[0] = x[1];
    x[1] = x[2];
    x[2] = 0;
    t -= kLimbBits;
  }
  if (t != 0) {
    x[0] = (x[0] >> t) | (x[1] << (kLimbBits - t));
    x[1] = (x[1] >> t) | (x[2] << (kLimbBits - t));
    x[2] >>= t;
  }
  if (x[2] != 0) return false;
  B = (static_cast<Word>(x[1]) << 64) | x[0];
  return true;
}

}  // namespace

bool ShortDecimalDigits(char* digits, long& leadExponent, const NTL::RR& a, long D) {
  const long size = a.mantissa().size();
  if (size > 2 || D > 35) return false;
  Fixed m;
  m.n = size;
  memcpy(m.d, NTL::ZZ_limbs_get(a.mantissa()), static_cast<size_t>(size) * sizeof(Limb));
  const long E = a.exponent();
  // The scale of the writer's general steps: 10^D <= |a| / 10^q < 10^(D + 3).
  const long bits = BitLength(m.d, m.n);
  const double lead = floor(static_cast<double>(bits + E - 1) * 0.30102999566398119521 - 1e-6);
  const long q = static_cast<long>(lead) - D;
  if (q >= static_cast<long>(kShortPowers) || -q >= static_cast<long>(kShortPowers)) return false;

  // B := floor(|a| / 10^q) exactly, below 10^(D + 3) <= 10^38.
  Word B;
  const long absQ = q < 0 ? -q : q;
  if (absQ <= kFiveLimbPowers && !WordScale(B, m.d[0], size == 2 ? m.d[1] : 0, bits, E, q)) return false;
  if (absQ > kFiveLimbPowers && !LimbScale(B, m, bits, E, q)) return false;

  // The digits of B (below 10^38): the part above 10^19, then 19 more.
  char text[48];
  char* const end = text + sizeof text;
  char* start;
  if ((B >> 64) != 0) {
    // B < 10^38 (never more): its part above 10^19 fits a limb.
    if (static_cast<Limb>(B >> 64) >= kTenToThe19) return false;
    Limb low;
    const Limb high = DivideLimbs(static_cast<Limb>(B >> 64), static_cast<Limb>(B), kTenToThe19, low);
    if (high >= kTenToThe19) return false;
    start = WriteWordDigits(end, low, 19);
    if (high != 0) start = WriteWordDigits(start, high, 0);
  } else {
    start = WriteWordDigits(end, static_cast<Limb>(B), 0);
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

#else  // 32-bit limbs: the general steps throughout

bool ReadShortNumber(NTL::RR&, const NumberParts&, long) { return false; }
bool ShortDecimalDigits(char*, long&, const NTL::RR&, long) { return false; }

#endif

}  // namespace arq
