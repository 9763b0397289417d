// SPDX-License-Identifier: LGPL-3.0-or-later
// ArqisItPrime: a prime test on a decimal integer. Below 2^64 the answer is
// certain: Miller-Rabin rounds to the first prime bases, as many as prove an
// integer of that size (all twelve, 2 to 37, below 3.18e23). Above, trial
// division, a base-2 round, then numTrials rounds with random bases, side by
// side on the usable cores. Its argument is read as an integer; the answer
// 1 or 0 is written and stored like any value.
#include <stdint.h>

#include <gmp.h>

#include <NTL/ZZ.h>

#include "methods/handlers.h"
#include "methods/method_shape.h"
#include "methods/special/prime_rounds.h"
#include "numeric/limb_words.h"
#include "numeric/rr_kept.h"
#include "numeric/zz_mpz.h"
#include "numtext/errors.h"

namespace arq {

namespace {

// |n|, kept between calls (on the calling thread; the rounds' threads work
// on copies of their own).
ZZ gMagnitude;
const KeptNumbers kKept{gMagnitude};

// Arithmetic modulo an odd n < 2^64 in Montgomery form (R = 2^64), on 64-bit
// words only, so that the i386 and Win32 builds compute the same.
struct Montgomery {
  uint64_t n, nInverse, one;  // nInverse = -1/n mod 2^64; one = R mod n
};

// a * b as a 128-bit value (hi, lo): exact either way, so every build gives
// the same answers.
void Multiply(uint64_t a, uint64_t b, uint64_t& hi, uint64_t& lo) { lo = limb_words::MultiplyWords(a, b, hi); }

// a * b / R mod n for a, b < n.
uint64_t MontgomeryProduct(const Montgomery& m, uint64_t a, uint64_t b) {
  uint64_t hi, lo, qnHi, qnLo;
  Multiply(a, b, hi, lo);
  Multiply(lo * m.nInverse, m.n, qnHi, qnLo);
  // (hi:lo + qn) / R: the low words add up to 0 mod R, with a carry unless lo is 0.
  uint64_t t = hi + qnHi;
  bool wrapped = t < hi;
  const uint64_t carry = lo != 0 ? 1 : 0;
  t += carry;
  wrapped = wrapped || t < carry;
  return (wrapped || t >= m.n) ? t - m.n : t;
}

// x * R mod n, by 64 doublings modulo n.
uint64_t ToMontgomery(const Montgomery& m, uint64_t x) {
  x %= m.n;
  for (int i = 0; i < 64; ++i) x = (x >= m.n - x) ? x - (m.n - x) : x + x;
  return x;
}

// Whether the base a (1 < a < n) shows the odd n > 2 composite, where
// n - 1 = 2^k d with d odd.
bool IsWitness(const Montgomery& m, uint64_t a, uint64_t d, int k) {
  const uint64_t minusOne = m.n - m.one;
  uint64_t base = ToMontgomery(m, a), x = m.one;
  for (uint64_t e = d; e != 0; e >>= 1) {
    if (e & 1) x = MontgomeryProduct(m, x, base);
    base = MontgomeryProduct(m, base, base);
  }
  if (x == m.one || x == minusOne) return false;
  for (int i = 1; i < k; ++i) {
    x = MontgomeryProduct(m, x, x);
    if (x == minusOne) return false;
  }
  return true;
}

// The first k prime bases prove every n below the bound of k (Jaeschke 1993,
// Jiang and Deng 2014); 12 of them every n below 2^64.
struct BaseCount {
  uint64_t below;
  int count;
};
constexpr BaseCount kBaseCounts[] = {
    {3215031751u, 4}, {3474749660383u, 6}, {341550071728321u, 7}, {3825123056546413051u, 9}};

bool IsPrimeBelow2To64(uint64_t n) {
  static const uint64_t kBases[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
  if (n < 2) return false;
  for (uint64_t p : kBases) {
    if (n % p == 0) return n == p;
  }
  Montgomery m;
  m.n = n;
  uint64_t inverse = n;  // right to 3 bits for odd n; each step doubles them
  for (int i = 0; i < 5; ++i) inverse *= 2 - n * inverse;
  m.nInverse = 0 - inverse;
  m.one = (0 - n) % n;
  uint64_t d = n - 1;
  int k = 0;
  for (; (d & 1) == 0; d >>= 1) ++k;
  int bases = 12;
  for (const BaseCount& c : kBaseCounts) {
    if (n < c.below) {
      bases = c.count;
      break;
    }
  }
  for (int i = 0; i < bases; ++i) {
    if (IsWitness(m, kBases[i], d, k)) return false;
  }
  return true;
}

// |n| as a 64-bit word; false when it needs more than 64 bits.
bool MagnitudeAsWord(uint64_t& v, const ZZ& n) {
  if (NTL::NumBits(n) > 64) return false;
  mpz_t view;
  ViewAsMpz(view, n, true);
  v = limb_words::WordAt(mpz_limbs_read(view), static_cast<mp_size_t>(mpz_size(view)), 0);
  return true;
}

ErrorOrNull ProbablyPrime(RR& r, const ZZ& n, int32_t numTrials) {
  if (numTrials <= 0) return ErrBadEntry;
  uint64_t small;
  if (MagnitudeAsWord(small, n)) {
    r = IsPrimeBelow2To64(small) ? 1.0 : 0.0;
    return nullptr;
  }
  NTL::abs(gMagnitude, n);
  r = ProbPrimeOnCores(gMagnitude, numTrials) ? 1.0 : 0.0;
  return nullptr;
}

}  // namespace

HostString ArqisItPrime(HostString inputString, int32_t numTrials) {
  return ValueOfIntegerAndCount(inputString, numTrials, ProbablyPrime);
}

}  // namespace arq
