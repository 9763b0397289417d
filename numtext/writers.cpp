// SPDX-License-Identifier: LGPL-3.0-or-later
#include "numtext/writers.h"

#include <math.h>
#include <string.h>

#include <arb.h>
#include <gmp.h>

#include "numeric/kept.h"
#include "numeric/release_registry.h"
#include "numeric/rr_kept.h"
#include "numeric/zz_mpz.h"
#include "numtext/digits.h"
#include "numtext/short_path.h"
#include "numtext/text_limits.h"

using NTL::RR;
using NTL::ZZ;

namespace arq {

static_assert(LongestDecimalText < kTextBufferSize,
              "every decimal result fits the TextBuffer with its NUL");

namespace {

// The writers' temporaries, kept from call to call on the calling thread:
// the scaled value (and its upper bound on the enclosure path), the power of
// five, and the digit areas. A scaled value has at most D + 4 digits.
constexpr size_t kDigitArea = MaxDigits + 8;
mpz_t gScaled, gScaledHigh, gFive;
char gDigits[kDigitArea], gOtherDigits[kDigitArea];
char gIntegerText[kTextBufferSize + 2];

const KeptNumbers kKept{gScaled, gScaledHigh, gFive};

// B := floor(M * F / 2^k) for M > 0, F > 0, from the high part of M alone
// when that decides it. With M = Mh * 2^t + Ml (Ml < 2^t) and 2^t * F <=
// 2^(k - g): M * F / 2^k = A + d, A = Mh * F / 2^(k - t) and 0 <= d < 2^-g,
// so the floor is floor(A) unless the fraction of A is above 1 - 2^-g (its
// top g bits all ones; a value next to a whole number, as a sum of texts
// often is): then Ml * F is added to Mh * F * 2^t, the exact product in two
// parts. `low` is a temporary.
void ScaledFloorByParts(mpz_t B, mpz_t low, const mpz_t M, mpz_srcptr F, mp_bitcnt_t k) {
  constexpr mp_bitcnt_t kGuard = 64;
  constexpr mp_bitcnt_t kWorthwhile = 512;  // fewer dropped bits save little
  const mp_bitcnt_t fBits = mpz_sizeinbase(F, 2);  // F < 2^fBits
  if (k < fBits + kGuard + kWorthwhile || mpz_sizeinbase(M, 2) <= k - fBits - kGuard + kWorthwhile) {
    mpz_mul(B, M, F);
    mpz_fdiv_q_2exp(B, B, k);
    return;
  }
  const mp_bitcnt_t t = k - fBits - kGuard;
  mpz_tdiv_q_2exp(B, M, t);
  mpz_mul(B, B, F);
  const mp_bitcnt_t point = k - t;  // the bits of A's fraction
  if (mpz_scan0(B, point - kGuard) < point) {
    mpz_tdiv_q_2exp(B, B, point);
    return;
  }
  mpz_tdiv_r_2exp(low, M, t);
  mpz_mul(low, low, F);
  mpz_mul_2exp(B, B, t);
  mpz_add(B, B, low);
  mpz_tdiv_q_2exp(B, B, k);
}

// B := floor(M * 2^E / 10^q) exactly, for M > 0.
void ExactScaledFloor(mpz_t B, const mpz_t M, long E, long q) {
  mpz_t& five = gFive;
  if (q >= 0) {
    // M * 2^E / (5^q * 2^q): shift by E - q, then divide by 5^q
    // (floor(floor(x / 2^j) / 5^q) = floor(x / (2^j * 5^q))).
    mpz_srcptr fivePower = SmallBasePower(five, 5, static_cast<unsigned long>(q));
    if (E >= q) {
      mpz_mul_2exp(B, M, static_cast<mp_bitcnt_t>(E - q));
    } else {
      mpz_fdiv_q_2exp(B, M, static_cast<mp_bitcnt_t>(q - E));
    }
    mpz_fdiv_q(B, B, fivePower);
  } else {
    // M * 5^s * 2^(E + s), s = -q.
    const long s = -q;
    mpz_srcptr fivePower = SmallBasePower(five, 5, static_cast<unsigned long>(s));
    if (E + s >= 0) {
      mpz_mul(B, M, fivePower);
      mpz_mul_2exp(B, B, static_cast<mp_bitcnt_t>(E + s));
    } else {
      ScaledFloorByParts(B, gScaledHigh, M, fivePower, static_cast<mp_bitcnt_t>(-(E + s)));
    }
  }
}

// Lower and upper bounds of floor(M * 2^E / 10^q), from a ball computed at
// `bits` of precision.
void ScaledFloorBounds(mpz_t lo, mpz_t hi, const mpz_t M, long E, long q, slong bits) {
  arb_t x, scale;
  arb_init(x);
  arb_init(scale);
  arf_t bound;
  arf_init(bound);
  fmpz_t z;
  fmpz_init(z);

  arf_set_mpz(arb_midref(x), M);  // exact, as is the shift
  arf_mul_2exp_si(arb_midref(x), arb_midref(x), E);
  mag_zero(arb_radref(x));
  arb_ui_pow_ui(scale, 10, static_cast<ulong>(q >= 0 ? q : -q), bits);
  if (q >= 0) {
    arb_div(x, x, scale, bits);
  } else {
    arb_mul(x, x, scale, bits);
  }
  arb_get_lbound_arf(bound, x, bits);
  arf_get_fmpz(z, bound, ARF_RND_FLOOR);
  fmpz_get_mpz(lo, z);
  arb_get_ubound_arf(bound, x, bits);
  arf_get_fmpz(z, bound, ARF_RND_FLOOR);
  fmpz_get_mpz(hi, z);

  fmpz_clear(z);
  arf_clear(bound);
  arb_clear(scale);
  arb_clear(x);
}

// The D significant digits of a whole number B of at least D + 1 digits,
// rounded at the first dropped digit (halves away from zero), with the
// decimal exponent of their first digit, given that of B's first digit.
// Answers false when B has fewer than D + 1 digits.
// `digits` has kDigitArea characters; B has at most D + 4 digits.
bool RoundDigits(char* digits, long& leadExponent, const mpz_t B, long D,
                 long bLeadExponentBase) {
  if (mpz_sizeinbase(B, 10) + 2 > kDigitArea) return false;
  const long len = static_cast<long>(WriteDigits(digits, B));
  if (len < D + 1) return false;
  leadExponent = bLeadExponentBase + len - 1;
  const bool up = digits[static_cast<size_t>(D)] >= '5';
  if (up) {
    long i = D - 1;
    while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++digits[static_cast<size_t>(i)];
    } else {  // 99...9 became 100...0
      digits[0] = '1';
      ++leadExponent;
    }
  }
  return true;
}

// The correctly rounded D significant digits of |a| = M * 2^E, halves away
// from zero, and the decimal exponent of the first one.
void RoundedDecimal(char* digits, long& leadExponent, const mpz_t M, long E, long D) {
  // Take one guard digit or more: q is chosen so that 10^D <= |a| / 10^q <
  // 10^(D + 3). The first dropped digit alone then decides the rounding.
  // log10 |a| >= (bits + E - 1) * log10(2); the small margin absorbs the
  // error of the double product.
  const long bits = static_cast<long>(mpz_sizeinbase(M, 2));
  const double lead = floor(static_cast<double>(bits + E - 1) * 0.30102999566398119521 - 1e-6);
  const long q = static_cast<long>(lead) - D;

  mpz_t& B = gScaled;
  // An exact tie, or a value on a power of ten, needs |q| below about
  // bits / log2(5) or 1.44 D + 2; there, and a good way beyond it, the exact
  // quotient is cheap. Far outside (magnitudes towards 2^(+-2^28)) it would
  // take numbers of hundreds of millions of bits, so the digits come from
  // enclosures of rising precision instead; no value there lies on a rounding
  // boundary, so the enclosures soon agree.
  const double qBits = 2.33 * static_cast<double>(q >= 0 ? q : -q);
  bool done = false;
  if (qBits > 2.0 * (static_cast<double>(bits) + 3.33 * static_cast<double>(D)) + 256.0) {
    mpz_t& hi = gScaledHigh;
    long otherExponent = 0;
    const slong start = static_cast<slong>(3.33 * static_cast<double>(D)) + 64;
    for (slong prec = start; prec <= 64 * start && !done; prec *= 2) {
      ScaledFloorBounds(B, hi, M, E, q, prec);
      done = RoundDigits(digits, leadExponent, B, D, q) &&
             RoundDigits(gOtherDigits, otherExponent, hi, D, q) &&
             memcmp(gOtherDigits, digits, static_cast<size_t>(D)) == 0 &&
             otherExponent == leadExponent;
    }
  }
  if (!done) {
    ExactScaledFloor(B, M, E, q);
    RoundDigits(digits, leadExponent, B, D, q);
  }
}

}  // namespace

namespace {

void WriteDecimalBy(char* out, const RR& a, bool shortPath) {
  if (NTL::IsZero(a)) {
    strcpy(out, "0");
    return;
  }
  const long D = RR::OutputPrecision();
  char* const digits = gDigits;
  long leadExponent = 0;
  if (!shortPath || !ShortDecimalDigits(digits, leadExponent, a, D)) {
    // The working precision is the caller's on every path out.
    NTL::RRPush keep;
    mpz_t M;
    ViewAsMpz(M, a.mantissa(), true);
    RoundedDecimal(digits, leadExponent, M, a.exponent(), D);
  }

  // The value is digits * 10^k; drop trailing zeros.
  long len = D;
  while (digits[static_cast<size_t>(len - 1)] == '0') --len;
  long k = leadExponent - len + 1;
  const char* d = digits;

  char* o = out;
  if (NTL::sign(a) < 0) *o++ = '-';
  if (k > 3 || k < -len - 3) {
    *o++ = d[0];
    *o++ = '.';
    memcpy(o, d + 1, static_cast<size_t>(len - 1));
    o += len - 1;
    *o++ = 'e';
    long exponent = k + len - 1;
    if (exponent < 0) {
      *o++ = '-';
      exponent = -exponent;
    }
    char scratch[24];
    char* s = scratch + sizeof scratch;
    do {
      *--s = static_cast<char>('0' + exponent % 10);
      exponent /= 10;
    } while (exponent != 0);
    const size_t n = static_cast<size_t>(scratch + sizeof scratch - s);
    memcpy(o, s, n);
    o += n;
  } else if (k >= 0) {
    memcpy(o, d, static_cast<size_t>(len));
    o += len;
    memset(o, '0', static_cast<size_t>(k));
    o += k;
  } else if (k <= -len) {
    *o++ = '0';
    *o++ = '.';
    memset(o, '0', static_cast<size_t>(-len - k));
    o += -len - k;
    memcpy(o, d, static_cast<size_t>(len));
    o += len;
  } else {
    memcpy(o, d, static_cast<size_t>(len + k));
    o += len + k;
    *o++ = '.';
    memcpy(o, d + len + k, static_cast<size_t>(-k));
    o += -k;
  }
  *o = '\0';
}

}  // namespace

void WriteDecimal(char* out, const RR& a) { WriteDecimalBy(out, a, true); }

// The general steps alone, for the tests that hold the short path to them
// (declared in tests/unit/test_support.h).
void WriteDecimalGeneral(char* out, const RR& a) { WriteDecimalBy(out, a, false); }

bool WriteInteger(char* out, size_t capacity, const ZZ& z) {
  mpz_t view;
  ViewAsMpz(view, z);
  // Room for GMP's digit count, which may be one too many, a sign and the
  // NUL: the text goes straight to `out` when that room is there, through
  // the kept area when only the exact count can tell.
  if (capacity > kTextBufferSize) capacity = kTextBufferSize;
  // One limb has at most 20 digits: no need to ask GMP (the exact count
  // then decides below).
  const bool oneLimb = mpz_size(view) <= 1;
  const size_t room = oneLimb ? 22 : mpz_sizeinbase(view, 10) + 2;
  if (!oneLimb && room > capacity + 2) return false;  // at least capacity digits
  char* const text = room <= capacity ? out : gIntegerText;
  size_t length = 0;
  if (mpz_sgn(view) < 0) text[length++] = '-';
  length += WriteDigits(text + length, view);
  if (text != out) {
    if (length + 1 > capacity) return false;
    memcpy(out, text, length + 1);
  }
  return true;
}

}  // namespace arq
