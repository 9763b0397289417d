// SPDX-License-Identifier: LGPL-3.0-or-later
// Floor, ceiling, rounding and modulus: full-length integer results. An
// operand must be held exactly at the working precision, so its binary
// magnitude may not pass IntegerMagnitudeLimit.
#include "methods/guards.h"
#include "methods/handlers.h"
#include "methods/method_shape.h"
#include "numtext/errors.h"

namespace arq {

namespace {

bool TooLarge(const RR& x) { return BinaryMagnitude(x) > IntegerMagnitudeLimit(); }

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

// x := floor(x), as an RR. An RR with a non-negative exponent is already an
// integer; leaving it alone spares a huge operand a full-length ZZ copy.
void FloorInPlace(RR& x) {
  if (x.exponent() >= 0) return;
  ZZ z;
  NTL::conv(z, x);
  NTL::conv(x, z);
}

ErrorOrNull Floor(ZZ& z, const RR& x) {
  if (TooLarge(x)) return ErrNeedsPrecision;
  NTL::conv(z, x);
  return nullptr;
}

// floor(x) for an integer x, floor(x) + 1 otherwise. The sum is formed on the
// integer: x + 1 could round (-1e-50 + 1 is 1 at the working precision).
ErrorOrNull Ceiling(ZZ& z, const RR& x) {
  if (TooLarge(x)) return ErrNeedsPrecision;
  NTL::conv(z, x);
  RR floorOfX;
  NTL::conv(floorOfX, z);
  if (!(floorOfX == x)) z += 1;
  return nullptr;
}

ErrorOrNull Round(ZZ& z, const RR& x) {
  if (TooLarge(x)) return ErrNeedsPrecision;
  RoundHalfAway(z, x);
  return nullptr;
}

// floor(a) - floor(N) * floor(floor(a) / floor(N)): zero or of the sign of the
// divisor, exact on the integers (both are held exactly within the size limit).
ErrorOrNull Modulus(ZZ& z, const RR& aRead, const RR& nRead) {
  RR a = aRead, n = nRead;
  FloorInPlace(a);
  FloorInPlace(n);
  if (TooLarge(a) || TooLarge(n)) return ErrNeedsPrecision;
  if (n == 0.0) return ErrDivisionByZero;
  ZZ za, zn;
  NTL::conv(za, a);
  NTL::conv(zn, n);
  NTL::rem(z, za, zn);  // a - n floor(a / n): the sign of n
  return nullptr;
}

}  // namespace

HostString Arqfloor(HostString xRStr) { return IntegerMethod(xRStr, Floor); }
HostString Arqceil(HostString xRStr) { return IntegerMethod(xRStr, Ceiling); }
HostString Arqround(HostString xRStr) { return IntegerMethod(xRStr, Round); }
HostString Arqmod(HostString aRStr, HostString NRStr) { return IntegerMethod(aRStr, NRStr, Modulus); }

}  // namespace arq
