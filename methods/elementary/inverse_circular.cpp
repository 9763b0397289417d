// SPDX-License-Identifier: LGPL-3.0-or-later
// Arcsine, arccosine, arctangent and the two-argument arctangent, in the
// current angle unit. The angles come from the correctly rounded kernels:
// in degrees from kernels answering degrees (exact angles such as 30, 45, 90
// exactly). In radians the exact angles pi/4, pi/2 and pi (arguments 0 and
// ±1, the axes of Arqatan2) are taken from PiCache.
#include "methods/elementary/tiny.h"
#include "methods/guards.h"
#include "methods/handlers.h"
#include "methods/kernels/kernels.h"
#include "methods/method_shape.h"
#include "methods/pi_cache.h"
#include "numtext/errors.h"
#include "numeric/rr_kept.h"
#include "settings/state.h"

namespace arq {

namespace {

// Kept between calls: the quotient and the magnitudes of Arqatan2's checks,
// and the exact quotient of PointAngle with its mantissa.
RR gRatio, gAbsY, gAbsX, gExactRatio;
ZZ gRatioMantissa;
const KeptNumbers kKept{gRatio, gAbsY, gAbsX, gExactRatio, gRatioMantissa};

void HalfPi(RR& r) { NTL::div(r, ValidPi(), 2.0); }

using Kernel = bool (*)(RR& r, const RR& x);

// The angle in the current unit: in radians the routine's, in degrees the
// degree kernel's. Every angle in degrees makes PiCache valid, as the
// conversion of a radian angle always has.
ErrorOrNull Angle(RR& r, const RR& x, Kernel inRadians, Kernel inDegrees) {
  bool ok;
  if (PluginState::AngleInRadians) {
    ok = inRadians(r, x);
  } else {
    ValidPi();
    ok = inDegrees(r, x);
  }
  return ok ? nullptr : ErrOverflow;
}

// Largest argument of Arqatan, and largest ratio |y|/|x| of Arqatan2.
const RR& ArcTangentLimit() { return LimitAt(kArcTangentLimit); }

// atan x; ±pi/4 for ±1.
bool ArcTangent(RR& r, const RR& x) {
  if (x == 0.0) {
    NTL::clear(r);
    return true;
  }
  if (x == 1.0 || x == -1.0) {
    NTL::div(r, ValidPi(), 4.0);
    if (x < 0.0) NTL::negate(r, r);
    return true;
  }
  if (BelowResolution(x)) {  // atan x = x - x^3/3 + ...
    RoundTiny(r, x, true);
    return true;
  }
  // An argument beyond one makes PiCache valid, as the angle pi/2 - atan(1/x)
  // of such an argument always has.
  if (x > 1.0 || x < -1.0) ValidPi();
  return ArcTan(r, x);
}

// asin x for |x| <= 1; ±pi/2 for ±1.
bool ArcSine(RR& r, const RR& x) {
  if (x == 0.0) {
    NTL::clear(r);
    return true;
  }
  if (x == 1.0 || x == -1.0) {
    HalfPi(r);
    if (x < 0.0) NTL::negate(r, r);
    return true;
  }
  if (BelowResolution(x)) {  // asin x = x + x^3/6 + ...
    RoundTiny(r, x, false);
    return true;
  }
  return ArcSin(r, x);
}

// acos x for |x| <= 1; pi/2 for 0 and the tiniest arguments, 0 for 1, pi
// for -1.
bool ArcCosine(RR& r, const RR& x) {
  if (x == 0.0 || TooSmallToSquare(x)) {  // acos x = pi/2 - x - ...
    HalfPi(r);
    return true;
  }
  if (x == 1.0) {
    NTL::clear(r);
    return true;
  }
  if (x == -1.0) {
    r = ValidPi();
    return true;
  }
  // A negative argument makes PiCache valid, as the angle pi - acos|x| of
  // such an argument always has.
  if (x < 0.0) ValidPi();
  return ArcCos(r, x);
}

// q := y / x when that quotient is a binary number (x's odd mantissa divides
// y's). For x > 0 the angle is then atan q, whose tiny-argument answer puts
// a q that lies exactly halfway between two neighbours (a "last" value
// carrying one bit more) on the side the angle lies on; the ball of the
// two-argument kernel cannot tell such an angle from the tie.
bool ExactQuotient(RR& q, const RR& y, const RR& x) {
  ZZ& m = gRatioMantissa;
  if (!NTL::divide(m, y.mantissa(), x.mantissa())) return false;
  NTL::RRPush keep;
  RR::SetPrecision(NTL::NumBits(m));
  NTL::MakeRR(q, m, y.exponent() - x.exponent());
  return true;
}

// |x| > 1 is judged on the whole x: a "last" value a fraction of an ulp
// above 1 is outside the domain, although it rounds to 1.
ErrorOrNull Asin(RR& r, const RR& x) {
  if (x > 1.0 || x < -1.0) return ErrSineAboveOne;
  return Angle(r, x, ArcSine, ArcSinDegrees);
}

ErrorOrNull Acos(RR& r, const RR& x) {
  if (x > 1.0 || x < -1.0) return ErrCosineAboveOne;
  return Angle(r, x, ArcCosine, ArcCosDegrees);
}

ErrorOrNull Atan(RR& r, const RR& x) {
  if (AbsAbove(x, ArcTangentLimit())) return ErrOverflow;
  return Angle(r, x, ArcTangent, ArcTanDegrees);
}

// The angle of the point (x, y) in (-pi, pi], in radians.
bool PointAngle(RR& r, const RR& y, const RR& x) {
  if (x == 0.0) {
    HalfPi(r);
    if (!(y > 0.0)) NTL::negate(r, r);
  } else if (y == 0.0) {
    if (x > 0.0) NTL::clear(r);
    else r = ValidPi();
  } else {
    if (x > 0.0 && ExactQuotient(gExactRatio, y, x)) return ArcTangent(r, gExactRatio);
    return ArcTan2(r, y, x);
  }
  return true;
}

ErrorOrNull Atan2(RR& r, const RR& x, const RR& y) {
  if (x == 0.0 && y == 0.0) return ErrUndefined;
  ValidPi();
  if (!(x == 0.0) && !(y == 0.0)) {
    long apart = BinaryMagnitude(y) - BinaryMagnitude(x);
    if (apart > MagnitudeLimit || apart < -MagnitudeLimit) return ErrOverflow;
    ExactAbs(gAbsY, y);
    ExactAbs(gAbsX, x);
    NTL::div(gRatio, gAbsY, gAbsX);
    if (gRatio > ArcTangentLimit()) return ErrOverflow;
  }
  const bool ok = PluginState::AngleInRadians ? PointAngle(r, y, x) : ArcTan2Degrees(r, y, x);
  return ok ? nullptr : ErrOverflow;
}

}  // namespace

HostString Arqasin(HostString xRStr) { return ValueMethod(xRStr, Asin); }
HostString Arqacos(HostString xRStr) { return ValueMethod(xRStr, Acos); }
HostString Arqatan(HostString xRStr) { return ValueMethod(xRStr, Atan); }
HostString Arqatan2(HostString yRStr, HostString xRStr) { return ValueMethod(xRStr, yRStr, Atan2); }

}  // namespace arq
