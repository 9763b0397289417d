// SPDX-License-Identifier: LGPL-3.0-or-later
// Decimal digits to and from whole numbers: chunks of 19 digits (9 with
// 32-bit limbs) on a static limb area for pieces of up to 1024 bits, longer
// numbers split in two at kept powers of ten, 10^(19 * 2^k) (10^(9 * 2^k)),
// and the parts converted in turn: subquadratic, as GMP's own conversions,
// without rebuilding their table of powers on every call. The powers are
// kept until the next precision switch when they are within the digits of
// the working precision.
#ifndef ARQ_NUMTEXT_DIGITS_H
#define ARQ_NUMTEXT_DIGITS_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <gmp.h>

#include <NTL/ZZ.h>

namespace arq {

// The value of eight digit characters held as a little-endian word: their
// digit values paired, the pairs paired and the quadruples paired.
inline uint32_t EightDigitWordValue(uint64_t v) {
  v -= 0x3030303030303030ULL;
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFULL;
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFULL;
  v = (v * 10000 + (v >> 32)) & 0xFFFFFFFFULL;
  return static_cast<uint32_t>(v);
}

// The value of the eight digits at p (characters 0 to 9), read at one step.
inline uint32_t EightDigitValue(const char* p) {
  uint64_t v;
  memcpy(&v, p, sizeof v);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap64(v);
#endif
  return EightDigitWordValue(v);
}

// z := the whole number of the n digits at `digits` (characters 0 to 9; no
// sign, no NUL needed; fewer than kTextBufferSize).
void ReadDigits(NTL::ZZ& z, const char* digits, size_t n);

// {limbs, answer} := the whole number of the n digits at `digits` (n at most
// 1387; limbs has room for 4608 bits).
mp_size_t ReadDigitLimbs(mp_limb_t* limbs, const char* digits, size_t n);

// base^k for base 5 or 10: from a table made on first use and kept until
// unload for k below 64 (what 16- to 40-digit texts need, a few limbs each);
// up to the digits of the working precision and 64 more (at most 639), made
// on first use and kept until the next precision switch; otherwise computed
// into `scratch`. The answer is read-only.
mpz_srcptr SmallBasePower(mpz_t scratch, unsigned long base, unsigned long k);

// base^k for base 5 or 10 and k below 64, from the table.
mpz_srcptr TablePower(unsigned long base, unsigned long k);

// Writes the digits of |v|, NUL-terminated, at out (room for
// mpz_sizeinbase(v, 10) + 1 characters); answers their number.
size_t WriteDigits(char* out, const mpz_t v);

// Writes the digits of v ending just before `end`, four at a step, at least
// `width` of them (leading zeros) and at least one; answers where they begin.
char* WriteWordDigits(char* end, uint64_t v, long width);

}  // namespace arq

#endif
