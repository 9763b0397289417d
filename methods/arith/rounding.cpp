// SPDX-License-Identifier: LGPL-3.0-or-later
// Floor, ceiling, rounding and modulus: full-length integer results. An
// operand must be held exactly at the working precision, so its binary
// magnitude may not pass IntegerMagnitudeLimit.
#include <stdint.h>

#include <gmp.h>

#include <NTL/ZZ_limbs.h>

#include "methods/guards.h"
#include "methods/handlers.h"
#include "methods/method_shape.h"
#include "numeric/limb_words.h"
#include "numeric/rr_kept.h"
#include "numtext/errors.h"

namespace arq {

namespace {

bool TooLarge(const RR& x) { return BinaryMagnitude(x) > IntegerMagnitudeLimit(); }

// |x| = whole + a fraction, for |x| below 2^kSmallBits: the whole part as a
// 64-bit machine integer (on every build), whether the fraction is nonzero
// and whether it is at least one half. False for larger |x| (the general
// steps on ZZ then).
constexpr long kSmallBits = 61;

struct SmallParts {
  int64_t whole;
  bool fraction;
  bool half;
};

bool SmallMagnitude(const RR& x, SmallParts& parts) {
  using namespace limb_words;
  parts = SmallParts{0, false, false};
  if (NTL::IsZero(x)) return true;
  const NTL::ZZ& m = x.mantissa();
  const long e = x.exponent();
  const Limb* d = NTL::ZZ_limbs_get(m);
  const long n = m.size();
  const long bits = BitLength(d, n);  // NumBits(m), without the call
  if (e >= 0) {
    if (bits + e > kSmallBits) return false;
    parts.whole = static_cast<int64_t>(WordAt(d, n, 0) << e);
    return true;
  }
  // The mantissa is odd: with e < 0 the fraction is never zero.
  const long s = -e;
  parts.fraction = true;
  if (bits <= s) {
    parts.half = bits == s;
    return true;
  }
  if (bits - s > kSmallBits) return false;
  parts.whole = static_cast<int64_t>(WordAt(d, n, s));
  parts.half = Bit(d, s - 1);
  return true;
}

int64_t SmallFloor(const RR& x, const SmallParts& parts) {
  return NTL::sign(x) < 0 ? -(parts.whole + (parts.fraction ? 1 : 0)) : parts.whole;
}

// The bits of |v|.
long SmallBits(int64_t v) { return limb_words::WordBits(v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v)); }

// Nearest integer, halves away from zero, judged on every bit of x (a "last"
// value may carry more than the working precision, and 2.5 - 1e-25 must not
// be carried up by a fraction that rounds to a half). With x = m 2^e and
// e < 0, |x| = (|m| >> -e) + the bits below, which reach one half exactly
// when bit -e-1 of |m| is set.
void RoundHalfAway(ZZ& z, const RR& x) {
  const long e = x.exponent();
  NTL::abs(z, x.mantissa());
  if (e >= 0) {
    z <<= e;
  } else {
    const bool halfOrMore = NTL::bit(z, -e - 1) != 0;
    z >>= -e;
    if (halfOrMore) z += 1;
  }
  if (NTL::sign(x) < 0) NTL::negate(z, z);
}

// z := floor(x) when its binary magnitude is within IntegerMagnitudeLimit.
// An x with a non-negative exponent is an integer already: a huge one is
// refused before a full-length copy is made.
bool FloorWithinLimit(ZZ& z, const RR& x) {
  if (x.exponent() >= 0 && TooLarge(x)) return false;
  NTL::conv(z, x);
  return NTL::NumBits(z) <= IntegerMagnitudeLimit();
}

ErrorOrNull Floor(ZZ& z, const RR& x) {
  if (TooLarge(x)) return ErrNeedsPrecision;
  SmallParts parts;
  if (SmallMagnitude(x, parts)) {
    limb_words::SetInteger(z, SmallFloor(x, parts));
  } else {
    NTL::conv(z, x);
  }
  return nullptr;
}

// floor(x) for an integer x, floor(x) + 1 otherwise. The sum is formed on the
// integer: x + 1 could round (-1e-50 + 1 is 1 at the working precision). The
// mantissa is kept odd, so x is an integer exactly when its exponent is not
// negative.
ErrorOrNull Ceiling(ZZ& z, const RR& x) {
  if (TooLarge(x)) return ErrNeedsPrecision;
  SmallParts parts;
  if (SmallMagnitude(x, parts)) {
    limb_words::SetInteger(z, SmallFloor(x, parts) + (x.exponent() < 0 ? 1 : 0));
    return nullptr;
  }
  NTL::conv(z, x);
  if (x.exponent() < 0) z += 1;
  return nullptr;
}

ErrorOrNull Round(ZZ& z, const RR& x) {
  if (TooLarge(x)) return ErrNeedsPrecision;
  SmallParts parts;
  if (SmallMagnitude(x, parts)) {
    const int64_t nearest = parts.whole + (parts.half ? 1 : 0);
    limb_words::SetInteger(z, NTL::sign(x) < 0 ? -nearest : nearest);
  } else {
    RoundHalfAway(z, x);
  }
  return nullptr;
}

// The floored operands of the modulus, kept from call to call.
ZZ gFlooredA, gFlooredN;
const KeptNumbers kKept{gFlooredA, gFlooredN};

// floor(a) - floor(N) * floor(floor(a) / floor(N)): zero or of the sign of the
// divisor, exact on the integers (both are held exactly within the size limit).
// The floor of a value within the limit has at most four fifths of the
// working precision's bits, so its RR is exact and has the same magnitude.
ErrorOrNull Modulus(ZZ& z, const RR& a, const RR& n) {
  SmallParts aParts, nParts;
  if (SmallMagnitude(a, aParts) && SmallMagnitude(n, nParts)) {
    const int64_t fa = SmallFloor(a, aParts);
    const int64_t fn = SmallFloor(n, nParts);
    // Both floors have at most kSmallBits + 1 bits (-2^kSmallBits at the
    // most negative): above that limit they fit.
    const long limit = IntegerMagnitudeLimit();
    if (limit <= kSmallBits && (SmallBits(fa) > limit || SmallBits(fn) > limit)) return ErrNeedsPrecision;
    if (fn == 0) return ErrDivisionByZero;
    int64_t r = fa % fn;
    if (r != 0 && (r < 0) != (fn < 0)) r += fn;  // the sign of the divisor
    limb_words::SetInteger(z, r);
    return nullptr;
  }
  // Both floors are taken, as the check reads both operands.
  const bool aFits = FloorWithinLimit(gFlooredA, a);
  const bool nFits = FloorWithinLimit(gFlooredN, n);
  const bool fits = aFits && nFits;
  ErrorOrNull error = nullptr;
  if (!fits) {
    error = ErrNeedsPrecision;
  } else if (NTL::IsZero(gFlooredN)) {
    error = ErrDivisionByZero;
  } else {
    NTL::rem(z, gFlooredA, gFlooredN);  // a - n floor(a / n): the sign of n
  }
  return error;
}

}  // namespace

HostString Arqfloor(HostString xRStr) { return IntegerMethod(xRStr, Floor); }
HostString Arqceil(HostString xRStr) { return IntegerMethod(xRStr, Ceiling); }
HostString Arqround(HostString xRStr) { return IntegerMethod(xRStr, Round); }
HostString Arqmod(HostString aRStr, HostString NRStr) { return IntegerMethod(aRStr, NRStr, Modulus); }

}  // namespace arq
