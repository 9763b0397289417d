// SPDX-License-Identifier: LGPL-3.0-or-later
#include "numtext/digits.h"

#include <stdint.h>
#include <string.h>

#include <NTL/RR.h>
#include <NTL/ZZ_limbs.h>

#include "numeric/kept.h"
#include "numeric/limb_words.h"
#include "numeric/release_registry.h"
#include "numeric/rr_kept.h"
#include "numeric/zz_mpz.h"
#include "numtext/text_limits.h"

namespace arq {

namespace {

constexpr mp_limb_t kChunkBase = GMP_NUMB_BITS == 64 ? static_cast<mp_limb_t>(10000000000000000000ULL)
                                                      : static_cast<mp_limb_t>(1000000000UL);
constexpr size_t kChunkDigits = GMP_NUMB_BITS == 64 ? 19 : 9;
constexpr mp_size_t kChunkedLimbs = 4608 / GMP_NUMB_BITS;
// Texts of up to 616 digits and numbers of up to 1536 bits are converted
// chunk by chunk (smaller pieces cost more in calls than they save); a
// longer number is split at 10^m for m = kChunkDigits * 2^k, the largest
// below its digits, and its two parts converted in turn. 10^m = 5^m * 2^m:
// the power is kept as 5^m, so a split multiplies or divides by 5^m and
// shifts by m bits (about 30% fewer limbs than 10^m).
constexpr mp_size_t kBaseLimbs = 1536 / GMP_NUMB_BITS;
constexpr size_t kBaseDigits = 616;
// m up to 19 * 2^10 = 19456 (9 * 2^11 = 18432 with 32-bit limbs): the split
// of any text of fewer than kTextBufferSize digits.
constexpr int kLevels = GMP_NUMB_BITS == 64 ? 11 : 12;
static_assert((kChunkDigits << kLevels) >= kTextBufferSize, "a split for every text");
// Each split takes one level lower (or ends in a piece), so the parts of a
// conversion need one pair of temporaries a level.
constexpr int kDepth = kLevels + 1;
// The powers up to this many digits (at most 1216, a few limbs each) are
// kept whatever the precision.
constexpr size_t kAlwaysKeptDigits = 1387;

// Used on the calling thread only, within one conversion. The powers are
// made on first use and kept until the next precision switch when they are
// within the precision's digits (a power beyond, for a text longer than the
// precision needs, is made for the call in its scratch, a kept number that
// the trim after the call frees); the parts are kept by depth, so that a
// part still to be converted is never overwritten by a deeper one.
mp_limb_t gLimbs[kChunkedLimbs];
char gChunkText[kChunkedLimbs * 20 + kChunkDigits];
mpz_t gFivePower[kLevels];
bool gFivePowerMade[kLevels];
mpz_t gFiveScratch[kLevels];
mpz_t gHigh[kDepth], gLow[kDepth], gLowBits[kDepth], gWhole;

const KeptNumbers kKeptHigh{gHigh, gWhole};
const KeptNumbers kKeptLow{gLow};
const KeptNumbers kKeptLowBits{gLowBits};
const KeptNumbers kKeptScratch{gFiveScratch};

void InitPowers() {
  for (int i = 0; i < kLevels; ++i) mpz_init(gFivePower[i]);
}
const bool kPowersInitialized = (InitPowers(), true);

void ReleasePowers() {
  for (int i = 0; i < kLevels; ++i) {
    FreeKept(gFivePower[i]);
    gFivePowerMade[i] = false;
  }
}
const ReleaseHook kPowersRelease{ReleasePowers, ReleaseAt::PrecisionSwitch};

// The digits of a split at `level`.
constexpr size_t SplitDigits(int level) { return kChunkDigits << level; }

// 5^SplitDigits(level): kept while it is within the digits of the working
// precision (a third of its bits, 5 bits a digit, and 64 more), or small.
mpz_srcptr FivePower(int level) {
  if (gFivePowerMade[level]) return gFivePower[level];
  const size_t m = SplitDigits(level);
  const bool keep = m <= kAlwaysKeptDigits || static_cast<long>(m) <= NTL::RR::precision() / 3 + 64;
  mpz_ptr power = keep ? gFivePower[level] : gFiveScratch[level];
  if (level > 0 && gFivePowerMade[level - 1]) {
    mpz_mul(power, gFivePower[level - 1], gFivePower[level - 1]);
  } else {
    mpz_ui_pow_ui(power, 5, static_cast<unsigned long>(m));
  }
  gFivePowerMade[level] = keep;
  return power;
}

// The level of the split of a number of n digits (n > kBaseDigits): the
// largest with fewer digits than n.
int SplitLevel(size_t n) {
  int level = 0;
  while (level + 1 < kLevels && SplitDigits(level + 1) < n) ++level;
  return level;
}

// 5^k and 10^k for k < kTablePowers, made together on the first call.
constexpr unsigned long kTablePowers = 64;
mpz_t gFiveTable[kTablePowers], gTenTable[kTablePowers];
bool gTablesMade = false;

void ReleaseTables() {
  if (!gTablesMade) return;
  for (unsigned long k = 0; k < kTablePowers; ++k) {
    mpz_clear(gFiveTable[k]);
    mpz_clear(gTenTable[k]);
  }
  gTablesMade = false;
}
const ReleaseHook kTablesRelease{ReleaseTables, ReleaseAt::UnloadOnly};

void MakeTables() {
  mpz_init_set_ui(gFiveTable[0], 1);
  mpz_init_set_ui(gTenTable[0], 1);
  for (unsigned long k = 1; k < kTablePowers; ++k) {
    mpz_init(gFiveTable[k]);
    mpz_init(gTenTable[k]);
    mpz_mul_ui(gFiveTable[k], gFiveTable[k - 1], 5);
    mpz_mul_ui(gTenTable[k], gTenTable[k - 1], 10);
  }
  gTablesMade = true;
}

// 5^k and 10^k for kTablePowers <= k < kKeptPowers, made on first use and
// kept until the next precision switch when k is within the digits of the
// working precision and 64 more.
constexpr unsigned long kKeptPowers = 640;
mpz_t gKeptPower[2][kKeptPowers - kTablePowers];
bool gKeptPowerMade[2][kKeptPowers - kTablePowers];

void InitKeptPowers() {
  for (auto& row : gKeptPower) {
    for (auto& power : row) mpz_init(power);
  }
}
const bool kKeptPowersInitialized = (InitKeptPowers(), true);

void ReleaseKeptPowers() {
  for (int b = 0; b < 2; ++b) {
    for (unsigned long i = 0; i < kKeptPowers - kTablePowers; ++i) {
      if (gKeptPowerMade[b][i]) FreeKept(gKeptPower[b][i]);
      gKeptPowerMade[b][i] = false;
    }
  }
}
const ReleaseHook kKeptPowersRelease{ReleaseKeptPowers, ReleaseAt::PrecisionSwitch};

// 10^k for the digits of one chunk.
constexpr mp_limb_t kTens[] = {
    1u, 10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u, 100000000u, 1000000000u,
#if GMP_NUMB_BITS == 64
    10000000000ULL, 100000000000ULL, 1000000000000ULL, 10000000000000ULL, 100000000000000ULL,
    1000000000000000ULL, 10000000000000000ULL, 100000000000000000ULL, 1000000000000000000ULL,
    10000000000000000000ULL,
#endif
};
static_assert(sizeof kTens / sizeof kTens[0] == kChunkDigits + 1, "a power for every chunk length");

}  // namespace

mp_size_t ReadDigitLimbs(mp_limb_t* limbs, const char* digits, size_t n) {
  mp_size_t size = 0;
  size_t chunk = n % kChunkDigits == 0 ? kChunkDigits : n % kChunkDigits;
  for (const char* p = digits; p < digits + n; p += chunk, chunk = kChunkDigits) {
    mp_limb_t value = 0;
    size_t i = 0;
    for (; i + 8 <= chunk; i += 8) value = value * 100000000u + static_cast<mp_limb_t>(EightDigitValue(p + i));
    for (; i < chunk; ++i) value = value * 10 + static_cast<mp_limb_t>(p[i] - '0');
    const mp_limb_t scale = kTens[chunk];
    // {limbs, size} := {limbs, size} * scale + value; the top limb takes
    // the carries (below scale + 1) without overflow.
    const mp_limb_t carry = limb_words::MultiplyAddLimb(limbs, size, scale, value);
    if (carry != 0) limbs[size++] = carry;
  }
  return size;
}

namespace {

// v := the n digits at `digits`, chunk by chunk (n <= kBaseDigits).
void ReadBase(mpz_ptr v, const char* digits, size_t n) {
  const mp_size_t size = ReadDigitLimbs(gLimbs, digits, n);
  mp_limb_t* d = mpz_limbs_write(v, size > 0 ? size : 1);
  memcpy(d, gLimbs, static_cast<size_t>(size) * sizeof(mp_limb_t));
  mpz_limbs_finish(v, size);
}

// v := the n digits at `digits`: hi * 10^m + lo, the m low digits lo and
// the rest hi, with 10^m = 5^m * 2^m.
void ReadSplit(mpz_ptr v, const char* digits, size_t n, int depth) {
  // Each split is at a lower level than the one above it (hi and lo have at
  // most m digits; kLevels has a split for every text), so the depth is
  // never reached.
  if (n <= kBaseDigits || depth == kDepth) {
    ReadBase(v, digits, n);
    return;
  }
  const int level = SplitLevel(n);
  const size_t m = SplitDigits(level);
  ReadSplit(gHigh[depth], digits, n - m, depth + 1);
  ReadSplit(gLow[depth], digits + n - m, m, depth + 1);
  mpz_mul(v, gHigh[depth], FivePower(level));
  mpz_mul_2exp(v, v, static_cast<mp_bitcnt_t>(m));
  mpz_add(v, v, gLow[depth]);
}

// {d, n} := {d, n} / kChunkBase; answers the remainder. With 64-bit limbs
// by the inverse of 10^19 (whose top bit is set), two multiplications a
// limb on the toolkit's word product (Moller and Granlund, "Improved
// division by invariant integers"); with 32-bit limbs one-limb divisions.
#if GMP_NUMB_BITS == 64
// floor((2^128 - 1) / 10^19) - 2^64.
constexpr mp_limb_t kChunkInverse = 0xd83c94fb6d2ac34aULL;
static_assert(kChunkBase >> 63 == 1, "10^19 is normalized");

inline mp_limb_t DivideByChunkBase(mp_limb_t* d, mp_size_t n) {
  mp_limb_t r = 0;
  for (mp_size_t i = n - 1; i >= 0; --i) {
    // (high, low) := kChunkInverse * r + (r * 2^64 + d[i]).
    uint64_t high;
    const uint64_t product = limb_words::MultiplyWords(kChunkInverse, r, high);
    const uint64_t low = product + d[i];
    high += r + (low < product ? 1 : 0);
    mp_limb_t q = static_cast<mp_limb_t>(high) + 1;
    mp_limb_t rest = d[i] - q * kChunkBase;
    if (rest > static_cast<mp_limb_t>(low)) {
      --q;
      rest += kChunkBase;
    }
    if (rest >= kChunkBase) {
      ++q;
      rest -= kChunkBase;
    }
    d[i] = q;
    r = rest;
  }
  return r;
}
#else
inline mp_limb_t DivideByChunkBase(mp_limb_t* d, mp_size_t n) { return limb_words::DivideByLimb(d, d, n, kChunkBase); }
#endif

// The two-digit pairs 00 to 99.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

}  // namespace

namespace {

// The digits of v ending just before p, four at a step (none for zero);
// answers where they begin. On an unsigned type of 32 or 64 bits.
template <typename Word>
char* WriteFours(char* p, Word& v) {
  while (v >= 10000) {
    const unsigned four = static_cast<unsigned>(v % 10000);
    v /= 10000;
    p -= 4;
    memcpy(p, kPairs + 2 * (four / 100), 2);
    memcpy(p + 2, kPairs + 2 * (four % 100), 2);
  }
  return p;
}

}  // namespace

char* WriteWordDigits(char* end, uint64_t v, long width) {
  char* p = end;
  if constexpr (limb_words::kWordLimbs == 2) {
    // 32-bit limbs: eight digits at a time split off by the toolkit's
    // one-limb division, the pieces below 2^32 written on 32-bit words
    // (no 64-bit division calls).
    while (v > 0xffffffffu) {
      uint64_t rest;
      v = limb_words::DivideWords(0, v, 100000000u, rest);
      const uint32_t eight = static_cast<uint32_t>(rest);
      const unsigned low = eight % 10000, high = eight / 10000;
      p -= 8;
      memcpy(p, kPairs + 2 * (high / 100), 2);
      memcpy(p + 2, kPairs + 2 * (high % 100), 2);
      memcpy(p + 4, kPairs + 2 * (low / 100), 2);
      memcpy(p + 6, kPairs + 2 * (low % 100), 2);
    }
  }
  uint32_t small = 0;
  uint64_t wide = v;
  if (limb_words::kWordLimbs == 2 || v <= 0xffffffffu) {
    small = static_cast<uint32_t>(v);
    p = WriteFours(p, small);
    wide = small;
  } else {
    p = WriteFours(p, wide);
  }
  if (wide >= 100) {
    const unsigned pair = static_cast<unsigned>(wide % 100);
    wide /= 100;
    p -= 2;
    memcpy(p, kPairs + 2 * pair, 2);
  }
  if (wide >= 10) {
    p -= 2;
    memcpy(p, kPairs + 2 * wide, 2);
  } else {
    *--p = static_cast<char>('0' + wide);
  }
  while (end - p < width) *--p = '0';
  return p;
}

namespace {

// Writes the digits of v >= 0 at out, chunk by chunk: exactly `width` of
// them (leading zeros) when width > 0, else as many as it has (at least
// one). Answers their number. v has at most kBaseLimbs limbs.
size_t WriteBase(char* out, mpz_srcptr v, size_t width) {
  mp_size_t n = static_cast<mp_size_t>(mpz_size(v));
  if (n > 0) memcpy(gLimbs, v->_mp_d, static_cast<size_t>(n) * sizeof(mp_limb_t));  // a zero may have no limbs
  char* const end = gChunkText + sizeof gChunkText;
  char* p = end;
  while (n > 0) {
    mp_limb_t chunk = DivideByChunkBase(gLimbs, n);
    if (gLimbs[n - 1] == 0) --n;
    p = WriteWordDigits(p, chunk, kChunkDigits);
  }
  while (p < end && *p == '0') ++p;
  size_t length = static_cast<size_t>(end - p);
  size_t zeros = width > length ? width - length : 0;
  if (width == 0 && length == 0) zeros = 1;
  memset(out, '0', zeros);
  memcpy(out + zeros, p, length);
  return zeros + length;
}

// Writes the digits of v >= 0 as WriteBase does, by GMP's conversion: for
// a depth that the splits never reach.
size_t WriteByGmp(char* out, mpz_srcptr v, size_t width) {
  mpz_get_str(out, 10, v);
  const size_t length = strlen(out);
  if (width <= length) return length;
  memmove(out + width - length, out, length);
  memset(out, '0', width - length);
  return width;
}

// Writes the digits of v >= 0 as WriteBase does, for v of any size: hi the
// quotient by 10^m and lo the remainder, the m low digits, with 10^m =
// 5^m * 2^m: hi and r are the quotient and remainder of floor(v / 2^m) by
// 5^m, and lo = r * 2^m + (v mod 2^m).
size_t WriteSplit(char* out, mpz_srcptr v, size_t width, int depth) {
  if (mpz_size(v) <= static_cast<size_t>(kBaseLimbs)) return WriteBase(out, v, width);
  if (depth == kDepth) return WriteByGmp(out, v, width);
  // v has at least `digits` digits (v >= 2^(bits - 1)), so hi > 0 and each
  // split is at a lower level than the one above it.
  const double bits = static_cast<double>(mpz_sizeinbase(v, 2));
  const size_t digits = static_cast<size_t>((bits - 1) * 0.30102999566398119521 - 1e-9) + 1;
  const int level = SplitLevel(digits);
  const size_t m = SplitDigits(level);
  const mp_bitcnt_t shift = static_cast<mp_bitcnt_t>(m);
  mpz_ptr hi = gHigh[depth];
  mpz_ptr lo = gLow[depth];
  mpz_ptr low = gLowBits[depth];
  mpz_tdiv_q_2exp(lo, v, shift);
  mpz_tdiv_r_2exp(low, v, shift);
  mpz_tdiv_qr(hi, lo, lo, FivePower(level));
  mpz_mul_2exp(lo, lo, shift);
  mpz_add(lo, lo, low);
  if (mpz_sgn(hi) == 0) return WriteSplit(out, lo, width, depth + 1);
  const size_t n = WriteSplit(out, hi, width > m ? width - m : 0, depth + 1);
  return n + WriteSplit(out + n, lo, m, depth + 1);
}

}  // namespace

mpz_srcptr TablePower(unsigned long base, unsigned long k) {
  if (!gTablesMade) MakeTables();
  return base == 5 ? gFiveTable[k] : gTenTable[k];
}

mpz_srcptr SmallBasePower(mpz_t scratch, unsigned long base, unsigned long k) {
  if (k < kTablePowers) return TablePower(base, k);
  // A third of the working precision's bits is more than its digits (5 bits
  // a digit).
  if (k < kKeptPowers && static_cast<long>(k) <= NTL::RR::precision() / 3 + 64) {
    const int b = base == 5 ? 0 : 1;
    const unsigned long i = k - kTablePowers;
    if (!gKeptPowerMade[b][i]) {
      mpz_ui_pow_ui(gKeptPower[b][i], base, k);
      gKeptPowerMade[b][i] = true;
    }
    return gKeptPower[b][i];
  }
  mpz_ui_pow_ui(scratch, base, k);
  return scratch;
}

void ReadDigits(NTL::ZZ& z, const char* digits, size_t n) {
  if (n >= kTextBufferSize) n = kTextBufferSize - 1;  // never: texts are shorter
  ReadSplit(gWhole, digits, n, 0);
  SetFromMpz(z, gWhole);
}

size_t WriteDigits(char* out, const mpz_t v) {
  const mp_size_t n = static_cast<mp_size_t>(mpz_size(v));
  // Up to 64 bits: straight from a machine word.
  if (n * GMP_NUMB_BITS <= 64) {
    const uint64_t word = limb_words::WordAt(mpz_limbs_read(v), n, 0);
    char text[24];
    char* const end = text + sizeof text;
    const char* const p = WriteWordDigits(end, word, 1);
    const size_t length = static_cast<size_t>(end - p);
    memcpy(out, p, length);
    out[length] = '\0';
    return length;
  }
  mpz_t magnitude;
  mpz_roinit_n(magnitude, v->_mp_d, n);
  const size_t length = WriteSplit(out, magnitude, 0, 0);
  out[length] = '\0';
  return length;
}

}  // namespace arq
