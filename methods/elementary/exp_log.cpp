// SPDX-License-Identifier: LGPL-3.0-or-later
// Exponentials, logarithms and powers: Arqexp, Arqlog, Arqlog10, Arqexp10,
// Arqpow. The values come from the correctly rounded kernels; the checks in
// front of them keep every argument and result inside the exponent range of
// RR (NTL stops the process beyond it).
#include <stdint.h>

#include <NTL/RR.h>

#include "methods/guards.h"
#include "methods/handlers.h"
#include "methods/kernels/kernels.h"
#include "methods/method_shape.h"
#include "numeric/rr_kept.h"
#include "numtext/errors.h"

namespace arq {

namespace {

// Kept between calls: x ln 10 of the size test of the power of ten, the
// logarithm of the small-base test, the size estimate of the power.
RR gTenExponent, gBaseLog, gPowerSize;
const KeptNumbers kKept{gTenExponent, gBaseLog, gPowerSize};

// e^t at the working precision. Arguments of magnitude 2^27 or more are
// refused: their exponential would approach the top of the exponent range.
ErrorOrNull Exponential(RR& r, const RR& t) {
  if (BinaryMagnitude(t) > 27) return ErrOverflow;
  return kernels::Exponential(r, t) ? nullptr : ErrOverflow;
}

ErrorOrNull NaturalLog(RR& r, const RR& x) {
  if (x <= 0.0) return ErrNegativeOrZero;
  return kernels::NaturalLog(r, x) ? nullptr : ErrOverflow;
}

ErrorOrNull DecimalLog(RR& r, const RR& x) {
  if (x <= 0.0) return ErrNegativeOrZero;
  return kernels::DecimalLog(r, x) ? nullptr : ErrOverflow;
}

// 10^x, worked out with 16 more bits than the working precision and kept with
// them; the working precision is back in force on every exit. The size test
// judges t = x ln 10 formed at those bits; the value is 10^x of the whole x,
// rounded once.
ErrorOrNull TenToThe(RR& r, const RR& x) {
  NTL::RRPush keep;
  RR::SetPrecision(RR::precision() + 16);
  const long m = BinaryMagnitude(x);
  // |x| >= 2^27 makes |x ln 10| larger still: refused before the product
  // is formed. Below 2^24, |x ln 10| < 2^25.3 passes without it.
  if (m > 27) return ErrOverflow;
  if (m > 24) {
    RR& t = gTenExponent;
    kernels::Ln10(t);
    NTL::mul(t, x, t);
    if (BinaryMagnitude(t) > 27) return ErrOverflow;
  }
  return kernels::TenToThe(r, x) ? nullptr : ErrOverflow;
}

// Whether |x|^y, for 0 < |x| < 1, stays inside the magnitude limit:
// y log2|x| from a 64-bit logarithm of the exact |x| (its relative error is
// far below 2^-50, so the estimate misjudges only results within a
// millionth of a bit of the limit). Bases of 1 or more need no such test:
// there 0 <= log2|x| < BinaryMagnitude(x), so the product of y with the
// magnitude already bounds |y log2|x|| for either sign of y.
bool SmallBasePowerFits(const RR& x, const RR& y) {
  NTL::RRPush keep;
  RR::SetPrecision(NTL::NumBits(x.mantissa()));
  RR& e = gBaseLog;
  NTL::abs(e, x);
  RR::SetPrecision(64);
  kernels::AtAnotherPrecision(kernels::NaturalLog, e, e);
  NTL::mul(e, e, y);
  NTL::mul(e, e, Log2OfE);
  return !(e > MagnitudeLimit || e < -MagnitudeLimit);
}

ErrorOrNull Power(RR& r, const RR& x, const RR& y) {
  if (x == 0.0 && y > 0.0) {
    r = 0.0;
    return nullptr;
  }
  // Size estimate: y times the base's binary magnitude. An exponent of 2^30
  // or more already puts the product past the limit when the magnitude is
  // not 0, so the product is formed only for smaller ones.
  const long m = BinaryMagnitude(x);
  if (m != 0) {
    if (BinaryMagnitude(y) > 30) return ErrOverflow;
    RR& s = gPowerSize;
    NTL::mul(s, y, static_cast<double>(m));
    if (s > MagnitudeLimit || s < -MagnitudeLimit) return ErrOverflow;  // |s| > limit
  }
  const bool smallBase = x != 0.0 && m <= 0;
  int32_t n;
  if (ToSmallInteger(y, n)) {
    if (x == 0.0) return ErrUndefined;  // n <= 0 here
    if (smallBase && !SmallBasePowerFits(x, y)) return ErrOverflow;
    return kernels::Power(r, x, y) ? nullptr : ErrOverflow;
  }
  if (x < 0.0) return ErrNegativeToNonInteger;
  if (x == 0.0) return ErrUndefined;  // y <= 0 here
  if (smallBase && !SmallBasePowerFits(x, y)) return ErrOverflow;
  return kernels::Power(r, x, y) ? nullptr : ErrOverflow;
}

}  // namespace

HostString Arqexp(HostString xRStr) { return ValueOfOne(xRStr, Exponential); }
HostString Arqlog(HostString xRStr) { return ValueOfOne(xRStr, NaturalLog); }
HostString Arqlog10(HostString xRStr) { return ValueOfOne(xRStr, DecimalLog); }
HostString Arqexp10(HostString xRStr) { return ValueOfOne(xRStr, TenToThe); }
HostString Arqpow(HostString xRStr, HostString yRStr) { return ValueOfTwo(xRStr, yRStr, Power); }

}  // namespace arq
