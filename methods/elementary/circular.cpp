// SPDX-License-Identifier: LGPL-3.0-or-later
// Circular functions: Arqsin, Arqcos, Arqtan, in the current angle unit.
// The values come from the correctly rounded kernels, which reduce the
// argument themselves: in radians modulo pi, in degrees exactly modulo 360.
// The handlers bound the argument.
#include <stdlib.h>

#include <NTL/RR.h>

#include "methods/guards.h"
#include "methods/handlers.h"
#include "methods/kernels/kernels.h"
#include "methods/method_shape.h"
#include "methods/pi_cache.h"
#include "numeric/rr_kept.h"
#include "numtext/errors.h"
#include "settings/state.h"

namespace arq {

namespace {

// Kept between calls: the argument in radians of Circular and of Tangent,
// and the 53-bit cosine of the zero test.
RR gAngle, gTangentAngle, gCosine;
const KeptNumbers kKept{gAngle, gTangentAngle, gCosine};

// The argument in radians, or the error for one beyond the bound 1e300.
// Degrees are converted as x times pi, then divided by 180; that value only
// decides the bound, the degree kernels take the exact angle. A degree value
// whose binary magnitude passes the limit either way is refused before the
// product is formed (a large one fails the 1e300 bound anyway, a tiny one's
// radian value lies beyond the limit too), so the conversion stays far from
// the ends of the exponent range. In radians the angle is x itself, all its
// bits, not copied; in degrees it is formed in a.
ErrorOrNull Radians(const RR*& angle, RR& a, const RR& x) {
  angle = &x;
  if (!PluginState::AngleInRadians) {
    const RR& pi = ValidPi();
    if (labs(BinaryMagnitude(x)) > MagnitudeLimit) return ErrOverflow;
    NTL::mul(a, x, pi);
    NTL::div(a, a, 180.0);
    angle = &a;
  }
  if (AbsAbove(*angle, LimitAt(kCircularArgumentLimit))) return ErrOverflow;
  return nullptr;
}

using Kernel = bool (*)(RR& r, const RR& x);

// f of the argument after the size bound: in radians of the argument itself,
// in degrees of the exact angle of x degrees (the radian value only decides
// the bound).
ErrorOrNull InAngleUnit(RR& r, const RR& x, Kernel inRadians, Kernel inDegrees) {
  const RR* a;
  if (ErrorOrNull error = Radians(a, gAngle, x)) return error;
  const bool ok = PluginState::AngleInRadians ? inRadians(r, *a) : inDegrees(r, x);
  return ok ? nullptr : ErrOverflow;
}

ErrorOrNull Sine(RR& r, const RR& x) { return InAngleUnit(r, x, kernels::Sine, kernels::SineDegrees); }
ErrorOrNull Cosine(RR& r, const RR& x) { return InAngleUnit(r, x, kernels::Cosine, kernels::CosineDegrees); }

// The cosine of a, rounded to nearest, is zero at every precision or at none,
// so the zero test is made on the cosine at 53 bits. In degrees it is zero
// exactly at the odd multiples of 90, which the degree kernel tells without
// computing the cosine. In radians it is never zero (a is a binary number,
// pi/2 is irrational), so the test is made only after the tangent's kernel
// has found no finite value: it then tells the pole's error from the range's.
bool CosineIsZero(const RR& a) {
  NTL::RRPush keep;
  RR::SetPrecision(53);
  return kernels::AtAnotherPrecision(kernels::Cosine, gCosine, a) && gCosine == 0.0;
}

ErrorOrNull Tangent(RR& r, const RR& x) {
  const RR* angle;
  if (ErrorOrNull error = Radians(angle, gTangentAngle, x)) return error;
  const RR& a = *angle;
  if (!PluginState::AngleInRadians) {
    if (kernels::CosineDegreesIsZero(x)) return ErrInfinity;
    return kernels::TangentDegrees(r, x) ? nullptr : ErrOverflow;
  }
  if (kernels::Tangent(r, a)) return nullptr;
  return CosineIsZero(a) ? ErrInfinity : ErrOverflow;
}

}  // namespace

HostString Arqsin(HostString xRStr) { return ValueOfOne(xRStr, Sine); }
HostString Arqcos(HostString xRStr) { return ValueOfOne(xRStr, Cosine); }
HostString Arqtan(HostString xRStr) { return ValueOfOne(xRStr, Tangent); }

}  // namespace arq
