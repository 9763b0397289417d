// Circular functions: Arqsin, Arqcos, Arqtan, in the current angle unit.
// The values come from the correctly rounded kernels, which reduce the
// argument modulo pi themselves; the handlers bound the argument and answer
// the smallest arguments themselves.
#include <stdlib.h>

#include <NTL/RR.h>

#include "methods/elementary/tiny.h"
#include "methods/guards.h"
#include "methods/handlers.h"
#include "methods/kernels/kernels.h"
#include "methods/method_shape.h"
#include "numtext/errors.h"
#include "settings/state.h"

namespace arq {

namespace {

// The argument in radians, or the error for one beyond the bound 1e300.
// Degrees are converted as x times pi, then divided by 180. A degree value
// whose binary magnitude passes the limit either way is refused before the
// product is formed (a large one fails the 1e300 bound anyway, a tiny one's
// radian value lies beyond the limit too), so the conversion stays far from
// the ends of the exponent range. In radians x keeps all its bits.
ErrorOrNull Radians(RR& a, const RR& x) {
  a = x;
  if (!PluginState::AngleInRadians) {
    const RR& pi = ValidPi();
    if (labs(BinaryMagnitude(x)) > MagnitudeLimit) return ErrOverflow;
    NTL::mul(a, x, pi);
    NTL::div(a, a, 180.0);
  }
  if (AbsAbove(a, LimitAt(kCircularArgumentLimit))) return ErrOverflow;
  return nullptr;
}

ErrorOrNull Sine(RR& r, const RR& x) {
  RR a;
  if (ErrorOrNull error = Radians(a, x)) return error;
  if (BelowResolution(a)) {
    RoundTiny(r, a, true);
    return nullptr;
  }
  return Sin(r, a) ? nullptr : ErrOverflow;
}

ErrorOrNull Cosine(RR& r, const RR& x) {
  RR a;
  if (ErrorOrNull error = Radians(a, x)) return error;
  if (BelowResolution(a)) {
    r = 1.0;
    return nullptr;
  }
  return Cos(r, a) ? nullptr : ErrOverflow;
}

// The cosine of a, rounded to nearest, is zero at every precision or at none,
// so the zero test is made on the cosine at 53 bits.
bool CosineIsZero(const RR& a) {
  NTL::RRPush keep;
  RR::SetPrecision(53);
  RR c;
  return Cos(c, a) && c == 0.0;
}

ErrorOrNull Tangent(RR& r, const RR& x) {
  RR a;
  if (ErrorOrNull error = Radians(a, x)) return error;
  if (BelowResolution(a)) {
    RoundTiny(r, a, false);
    return nullptr;
  }
  if (CosineIsZero(a)) return ErrInfinity;
  return Tan(r, a) ? nullptr : ErrOverflow;
}

}  // namespace

HostString Arqsin(HostString xRStr) { return ValueMethod(xRStr, Sine); }
HostString Arqcos(HostString xRStr) { return ValueMethod(xRStr, Cosine); }
HostString Arqtan(HostString xRStr) { return ValueMethod(xRStr, Tangent); }

}  // namespace arq
