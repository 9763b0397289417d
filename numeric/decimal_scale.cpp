// SPDX-License-Identifier: LGPL-3.0-or-later
#include "numeric/decimal_scale.h"

#include "numeric/kept.h"
#include "numeric/limb_words.h"
#include "numeric/release_registry.h"
#include "numeric/rr_kept.h"

namespace arq {

namespace {

// The quotient by 10^q = 5^q * 2^q through R = floor(2^S / 5^q).
//
// Let N be the whole number (la bits, N >= 1), D = 5^q (lb bits, q >= 1, so
// D is odd and above 1), p the precision and S >= lb + p + G with the guard
// G = GMP_NUMB_BITS + 1 bits. D never divides 2^S, so the reciprocal's
// error is 0 < 2^S / D - R < 1, and with X = N * 2^S / D (the quotient
// scaled, not an integer) and P = N * R (the full product: nothing of it is
// dropped)
//     0 < X - P = N * (2^S / D - R) < N < 2^la,   so   P < X < P + 2^la.
// Since 2^S / D > 2^(S - lb), R >= 2^(S - lb) and P >= 2^(la - 1 + S - lb):
// P has L >= la + S - lb >= la + p + G bits.
//
// Rounding a value of [2^(L-1), 2^L) to p bits is decided by its place
// among the multiples of the half unit h = 2^(L - p - 1): between two of
// them it rounds down when the lower multiple is an even one and up when
// it is odd; on one of them it is exact or a tie. Write P mod h = r. The
// window is the GMP_NUMB_BITS bits of P just below bit L - p - 1, which lie
// at or above bit la (L - p - 1 - GMP_NUMB_BITS >= la + G - 1 - GMP_NUMB_BITS
// = la). When they are not all ones, r <= h - 2^la - 1, so
//     P - r <= P < X < P + 2^la <= P - r + h - 1:
// X lies strictly between the multiples P - r and P - r + h of h (which is
// at most 2^L, itself a multiple of h, so X < 2^L and its rounding unit is
// 2^(L - p)). Then X rounds as the open interval does: to P's top p bits,
// plus one when P's bit L - p - 1 is set. That is the correctly rounded
// quotient, the one NTL's div gives (its quotient has at least one bit
// beyond p and its remainder breaks the ties). When the window is all ones
// the product cannot decide and the caller divides: every exact quotient
// and every tie lands there (X on a multiple of h puts r above h - 2^la),
// so those stay exact; any other quotient lands there with a chance of
// about 2^-GMP_NUMB_BITS.
constexpr long kGuardBits = GMP_NUMB_BITS + 1;

// The reciprocals kept, one slot for each q modulo kSlots: texts of up to
// kSlots fraction digits never evict one another.
constexpr unsigned long kSlots = 64;
struct Reciprocal {
  mpz_t r;               // floor(2^shift / 5^q)
  unsigned long q;
  long precision;        // it serves this precision and every lower one
  long shift;            // S
  bool made;
};
Reciprocal gReciprocal[kSlots];

// NTL's powers of ten kept, one slot for each exponent modulo kPowerSlots.
constexpr unsigned long kPowerSlots = 16;
struct TenPower {
  NTL::RR value;
  long e;
  long precision;
  bool made;
};
TenPower gTenPower[kPowerSlots];

// The product N * R and, while a reciprocal is made, 5^q and 2^S: used
// within one call of the functions below.
mpz_t gProduct, gFive, gTwoPower;
const KeptNumbers kKept{gProduct, gFive, gTwoPower};

NTL::RR gTen;

void InitKept() {
  for (Reciprocal& slot : gReciprocal) mpz_init(slot.r);
  NTL::conv(gTen, 10L);
}
const bool kInitialized = (InitKept(), true);

void ReleaseKept() {
  for (Reciprocal& slot : gReciprocal) {
    if (slot.made) FreeKept(slot.r);
    slot.made = false;
  }
  for (TenPower& slot : gTenPower) {
    if (slot.made) FreeKept(slot.value);
    slot.made = false;
  }
}
const ReleaseHook kRelease{ReleaseKept, ReleaseAt::PrecisionSwitch};

const Reciprocal& ReciprocalOf(unsigned long q, long precision) {
  Reciprocal& slot = gReciprocal[q % kSlots];
  if (slot.made && slot.q == q && slot.precision >= precision) return slot;
  mpz_ui_pow_ui(gFive, 5, q);
  const long lb = static_cast<long>(mpz_sizeinbase(gFive, 2));
  slot.q = q;
  slot.precision = precision;
  slot.shift = lb + slot.precision + kGuardBits;
  mpz_set_ui(gTwoPower, 0);
  mpz_setbit(gTwoPower, static_cast<mp_bitcnt_t>(slot.shift));
  mpz_tdiv_q(slot.r, gTwoPower, gFive);
  slot.made = true;
  return slot;
}

}  // namespace

bool DivideByTenPower(NTL::RR& z, const mp_limb_t* whole, mp_size_t n, unsigned long q, long precision) {
  if (q == 0 || n == 0) return false;
  const Reciprocal& reciprocal = ReciprocalOf(q, precision);
  const mp_limb_t* r = mpz_limbs_read(reciprocal.r);
  const mp_size_t rn = static_cast<mp_size_t>(mpz_size(reciprocal.r));

  // P := N * R in full.
  mp_limb_t* product = mpz_limbs_write(gProduct, n + rn);
  mp_size_t pn = limb_words::MultiplyLimbs(product, whole, n, r, rn);
  if (product[pn - 1] == 0) --pn;
  const long length = limb_words::BitLength(product, pn);  // L

  // The window: bits L - p - 1 - GMP_NUMB_BITS to L - p - 2.
  const long half = length - precision - 1;
  const long low = half - GMP_NUMB_BITS;
  const mp_size_t at = low / GMP_NUMB_BITS;
  const unsigned offset = static_cast<unsigned>(low % GMP_NUMB_BITS);
  mp_limb_t window = product[at] >> offset;
  if (offset != 0) window |= product[at + 1] << (GMP_NUMB_BITS - offset);
  if (window == GMP_NUMB_MAX) return false;
  const bool up = limb_words::Bit(product, half);

  // M := P's top p bits, plus one when rounded up; in place (the bits
  // dropped are more than a limb, so the carry has room).
  const long drop = half + 1;
  mp_size_t mn = limb_words::ShiftRight(product, product, pn, drop);
  if (up) {
    const mp_limb_t carry = mpn_add_1(product, product, mn, 1);
    if (carry != 0) product[mn++] = carry;
  }
  // N / 10^q = X * 2^(-S - q), rounded to M * 2^(drop - S - q); the
  // mantissa made odd, as NTL keeps it.
  const long zeros = limb_words::TrailingZeroBits(product);
  if (zeros != 0) mn = limb_words::ShiftRight(product, product, mn, zeros);
  limb_words::StoreLimbs(z, product, mn, drop - reciprocal.shift - static_cast<long>(q) + zeros, false);
  return true;
}

const NTL::RR& KeptTenPower(long e, long precision) {
  TenPower& slot = gTenPower[static_cast<unsigned long>(e) % kPowerSlots];
  if (!slot.made || slot.e != e || slot.precision != precision) {
    NTL::RRPush keep;
    NTL::RR::SetPrecision(precision);
    PowerKept(slot.value, gTen, e);
    slot.e = e;
    slot.precision = precision;
    slot.made = true;
  }
  return slot.value;
}

}  // namespace arq
