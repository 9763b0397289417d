// SPDX-License-Identifier: LGPL-3.0-or-later
// Arcsine, arccosine, arctangent and the two-argument arctangent, in the
// current angle unit. The angles come from the correctly rounded kernels:
// in degrees from kernels answering degrees (exact angles such as 30, 45, 90
// exactly), in radians from the radian kernels (exact angles such as pi/4 at
// the arguments 0 and ±1 and on the axes). PiCache is filled wherever the
// angle involves pi: by every angle in degrees, by Arqatan2 past its origin
// test, and in radians by asin ±1, acos of 0, of a negative argument or of
// one too small to square (pi/2), and atan of an argument of magnitude one
// or more.
#include "methods/guards.h"
#include "methods/handlers.h"
#include "methods/kernels/kernels.h"
#include "methods/kernels/tiny.h"
#include "methods/method_shape.h"
#include "methods/pi_cache.h"
#include "numeric/kept.h"
#include "numtext/errors.h"
#include "settings/state.h"

namespace arq {

namespace {

// Kept between calls: the quotient and the magnitudes of Arqatan2's checks.
RR gRatio, gAbsY, gAbsX;
const KeptNumbers kKept{gRatio, gAbsY, gAbsX};

using Kernel = bool (*)(RR& r, const RR& x);

// The angle in the current unit, from the radian or the degree kernel; in
// radians PiCache is filled when `needsPi`, in degrees always.
ErrorOrNull Angle(RR& r, const RR& x, Kernel inRadians, Kernel inDegrees, bool needsPi) {
  bool ok;
  if (PluginState::AngleInRadians) {
    if (needsPi) ValidPi();
    ok = inRadians(r, x);
  } else {
    ValidPi();
    ok = inDegrees(r, x);
  }
  return ok ? nullptr : ErrOverflow;
}

// Largest argument of Arqatan, and largest ratio |y|/|x| of Arqatan2.
const RR& ArcTangentLimit() { return LimitAt(kArcTangentLimit); }

// |x| > 1 is judged on the whole x: a "last" value a fraction of an ulp
// above 1 is outside the domain, although it rounds to 1.
ErrorOrNull ArcSine(RR& r, const RR& x) {
  if (x > 1.0 || x < -1.0) return ErrSineAboveOne;
  return Angle(r, x, kernels::ArcSine, kernels::ArcSineDegrees, x == 1.0 || x == -1.0);
}

ErrorOrNull ArcCosine(RR& r, const RR& x) {
  if (x > 1.0 || x < -1.0) return ErrCosineAboveOne;
  return Angle(r, x, kernels::ArcCosine, kernels::ArcCosineDegrees, x <= 0.0 || kernels::TooSmallToSquare(x));
}

ErrorOrNull ArcTangent(RR& r, const RR& x) {
  if (AbsAbove(x, ArcTangentLimit())) return ErrOverflow;
  return Angle(r, x, kernels::ArcTangent, kernels::ArcTangentDegrees, AbsAtLeast(x, 1.0));
}

// The angle of the point (x, y); x is read first.
ErrorOrNull ArcTangent2(RR& r, const RR& y, const RR& x) {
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
  const bool ok = PluginState::AngleInRadians ? kernels::ArcTangent2(r, y, x) : kernels::ArcTangent2Degrees(r, y, x);
  return ok ? nullptr : ErrOverflow;
}

}  // namespace

HostString Arqasin(HostString xRStr) { return ValueOfOne(xRStr, ArcSine); }
HostString Arqacos(HostString xRStr) { return ValueOfOne(xRStr, ArcCosine); }
HostString Arqatan(HostString xRStr) { return ValueOfOne(xRStr, ArcTangent); }
HostString Arqatan2(HostString yRStr, HostString xRStr) { return ValueOfTwo(yRStr, xRStr, ArcTangent2, ReadOrder::SecondFirst); }

}  // namespace arq
