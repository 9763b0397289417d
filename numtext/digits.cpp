// SPDX-License-Identifier: LGPL-3.0-or-later
#include "numtext/digits.h"

#include <string.h>

#include <NTL/ZZ_limbs.h>

#include "host/host_link.h"
#include "numtext/rr_kept.h"
#include "numtext/zz_mpz.h"
#include "settings/release_registry.h"

namespace arq {

namespace {

constexpr mp_limb_t kChunkBase = GMP_NUMB_BITS == 64 ? static_cast<mp_limb_t>(10000000000000000000ULL)
                                                      : static_cast<mp_limb_t>(1000000000UL);
constexpr size_t kChunkDigits = GMP_NUMB_BITS == 64 ? 19 : 9;
constexpr mp_size_t kChunkedLimbs = 4608 / GMP_NUMB_BITS;
// 10^1387 < 2^4608: a number of this many digits fits the limb area.
constexpr size_t kChunkedDigits = 1387;

// Used on the calling thread only, within one conversion.
mp_limb_t gLimbs[kChunkedLimbs];
char gChunkText[kChunkedLimbs * 20 + kChunkDigits];
// GMP's conversion for longer texts reads a NUL-terminated copy.
char gLongText[kTextBufferSize];
mpz_t gLong;

void InitDigits() { mpz_init(gLong); }
const bool kInitialized = (InitDigits(), true);

void ReleaseDigits() { FreeKept(gLong); }
const bool kReleaseRegistered = RegisterRelease(ReleaseDigits, ReleaseAt::PrecisionSwitch);

}  // namespace

void ReadDigits(NTL::ZZ& z, const char* digits, size_t n) {
  if (n > kChunkedDigits) {
    if (n >= sizeof gLongText) n = sizeof gLongText - 1;  // never: texts are shorter
    memcpy(gLongText, digits, n);
    gLongText[n] = '\0';
    mpz_set_str(gLong, gLongText, 10);
    SetFromMpz(z, gLong);
    TrimKept(gLong);
    return;
  }
  mp_size_t size = 0;
  size_t chunk = n % kChunkDigits == 0 ? kChunkDigits : n % kChunkDigits;
  for (const char* p = digits; p < digits + n; p += chunk, chunk = kChunkDigits) {
    mp_limb_t value = 0, scale = 1;
    for (size_t i = 0; i < chunk; ++i) {
      value = value * 10 + static_cast<mp_limb_t>(p[i] - '0');
      scale *= 10;
    }
    // {gLimbs, size} := {gLimbs, size} * scale + value
    mp_limb_t carry = size > 0 ? mpn_mul_1(gLimbs, gLimbs, size, scale) : 0;
    if (size > 0) carry += mpn_add_1(gLimbs, gLimbs, size, value);  // no overflow: the sum < scale * 2^(64 size)
    else carry = value;
    if (carry != 0) gLimbs[size++] = carry;
  }
  NTL::ZZ_limbs_set(z, reinterpret_cast<const NTL::ZZ_limb_t*>(gLimbs), static_cast<long>(size));
}

size_t WriteDigits(char* out, const mpz_t v) {
  mp_size_t n = static_cast<mp_size_t>(mpz_size(v));
  if (n > kChunkedLimbs) {
    mpz_t magnitude;
    mpz_roinit_n(magnitude, v->_mp_d, n);
    mpz_get_str(out, 10, magnitude);
    return strlen(out);
  }
  if (n == 0) {
    strcpy(out, "0");
    return 1;
  }
  memcpy(gLimbs, v->_mp_d, static_cast<size_t>(n) * sizeof(mp_limb_t));
  char* const end = gChunkText + sizeof gChunkText;
  char* p = end;
  while (n > 0) {
    mp_limb_t chunk = mpn_divrem_1(gLimbs, 0, gLimbs, n, kChunkBase);
    if (gLimbs[n - 1] == 0) --n;
    for (size_t i = 0; i < kChunkDigits; ++i) {
      *--p = static_cast<char>('0' + chunk % 10);
      chunk /= 10;
    }
  }
  while (*p == '0') ++p;  // v is not zero: a digit other than 0 ends the run
  const size_t length = static_cast<size_t>(end - p);
  memcpy(out, p, length);
  out[length] = '\0';
  return length;
}

}  // namespace arq
