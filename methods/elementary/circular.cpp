// Circular functions: Arqsin, Arqcos, Arqtan, in the current angle unit.
// NTL's sin and cos do their own reduction modulo pi; the handlers bound the
// argument so that the library accepts it, and answer the smallest arguments
// themselves.
#include <stdlib.h>

#include <algorithm>

#include <NTL/RR.h>

#include "methods/handlers.h"
#include "methods/method_shape.h"
#include "numtext/errors.h"
#include "numtext/magnitude.h"
#include "settings/state.h"

namespace arq {

namespace {

// The argument in radians, or the error for one the library must not get.
// Degrees are converted as x times pi, then divided by 180. A degree value
// whose binary magnitude passes the limit either way is refused before the
// product is formed (a large one fails the 1e300 bound anyway, a tiny one's
// radian value lies beyond the limit too), so the conversion stays far from
// the ends of the exponent range.
ErrorOrNull Radians(RR& a, const RR& x) {
  a = x;
  if (!AngleInRadians) {
    const RR& pi = ValidPi();
    if (labs(BinaryMagnitude(x)) > MagnitudeLimit) return ErrOverflow;
    NTL::mul(a, x, pi);
    NTL::div(a, a, 180.0);
  }
  RR limit;
  NTL::conv(limit, "1e300");
  if (NTL::abs(a) > limit) return ErrOverflow;
  return nullptr;
}

// True for a non-zero a below 2^-(q/2+2), q the working precision or a's own
// bit count if larger: then a^2 < 2^-(q+3), so sin a and tan a differ from a
// by less than a's last bit and cos a from 1 by less than half an ulp, and
// the results are a (rounded) and 1. NTL is not asked for these: its sine
// forms a^3, which leaves the exponent range of a 32-bit build below about
// 2^-89478485, and its cosine of tiny arguments is slow.
bool BelowResolution(const RR& a) {
  if (NTL::IsZero(a)) return false;
  const long q = std::max(RR::precision(), NTL::NumBits(a.mantissa()));
  return BinaryMagnitude(a) < -(q / 2) - 1;
}

// sin a (towardZero) or tan a (away from zero) for a BelowResolution
// argument: a rounded to the working precision. Only an a that lies exactly
// halfway between two neighbours (an odd mantissa of one bit more than the
// precision) can round otherwise than the function value, which lies just
// inside resp. outside a; one step of the mantissa inward or outward makes it
// even, and so exactly representable.
void RoundTiny(RR& r, const RR& a, bool towardZero) {
  const ZZ& m = a.mantissa();
  if (NTL::NumBits(m) != RR::precision() + 1) {
    NTL::conv(r, a);
    return;
  }
  const long step = (NTL::sign(m) > 0) == towardZero ? -1 : 1;
  NTL::MakeRR(r, m + step, a.exponent());
}

ErrorOrNull Sine(RR& r, const RR& x) {
  RR a;
  if (ErrorOrNull error = Radians(a, x)) return error;
  if (BelowResolution(a)) {
    RoundTiny(r, a, true);
  } else {
    NTL::sin(r, a);
  }
  return nullptr;
}

ErrorOrNull Cosine(RR& r, const RR& x) {
  RR a;
  if (ErrorOrNull error = Radians(a, x)) return error;
  if (BelowResolution(a)) {
    r = 1.0;
  } else {
    NTL::cos(r, a);
  }
  return nullptr;
}

ErrorOrNull Tangent(RR& r, const RR& x) {
  RR a;
  if (ErrorOrNull error = Radians(a, x)) return error;
  if (BelowResolution(a)) {
    RoundTiny(r, a, false);
    return nullptr;
  }
  RR s, c;
  NTL::sin(s, a);
  NTL::cos(c, a);
  if (c == 0.0) return ErrInfinity;
  NTL::div(r, s, c);
  return nullptr;
}

}  // namespace

HostString Arqsin(HostString xRStr) { return ValueMethod(xRStr, Sine); }
HostString Arqcos(HostString xRStr) { return ValueMethod(xRStr, Cosine); }
HostString Arqtan(HostString xRStr) { return ValueMethod(xRStr, Tangent); }

}  // namespace arq
