// SPDX-License-Identifier: LGPL-3.0-or-later
// Hyperbolic sine, cosine, tangent and their inverses, from the correctly
// rounded kernels at every size of argument.
#include "methods/guards.h"
#include "methods/handlers.h"
#include "methods/kernels/kernels.h"
#include "methods/method_shape.h"
#include "numtext/errors.h"

namespace arq {

namespace {

// exp of anything of binary magnitude up to 27 (|x| < 2^27) stays far inside
// the range of RR: e^(2^27) is about 2^193635251.
constexpr long kExpMagnitudeBound = 27;

ErrorOrNull Answer(bool ok) { return ok ? nullptr : ErrOverflow; }

ErrorOrNull HyperbolicSine(RR& r, const RR& x) {
  if (BinaryMagnitude(x) > kExpMagnitudeBound) return ErrOverflow;
  return Answer(kernels::HyperbolicSine(r, x));
}

ErrorOrNull HyperbolicCosine(RR& r, const RR& x) {
  if (BinaryMagnitude(x) > kExpMagnitudeBound) return ErrOverflow;
  return Answer(kernels::HyperbolicCosine(r, x));
}

ErrorOrNull HyperbolicTangent(RR& r, const RR& x) {
  if (BinaryMagnitude(x) > kExpMagnitudeBound) return ErrOverflow;
  return Answer(kernels::HyperbolicTangent(r, x));
}

ErrorOrNull InverseHyperbolicSine(RR& r, const RR& x) {
  return Answer(kernels::InverseHyperbolicSine(r, x));
}

// x < 1 and |x| >= 1 are judged on the whole x: a "last" value a fraction of
// an ulp beyond the bound is not moved across it by rounding.
ErrorOrNull InverseHyperbolicCosine(RR& r, const RR& x) {
  if (x < 1.0) return ErrLessThanOne;
  return Answer(kernels::InverseHyperbolicCosine(r, x));
}

ErrorOrNull InverseHyperbolicTangent(RR& r, const RR& x) {
  if (AbsAtLeast(x, 1.0)) return ErrNotBelowOne;
  return Answer(kernels::InverseHyperbolicTangent(r, x));
}

}  // namespace

HostString Arqsinh(HostString xRStr) { return ValueOfOne(xRStr, HyperbolicSine); }
HostString Arqcosh(HostString xRStr) { return ValueOfOne(xRStr, HyperbolicCosine); }
HostString Arqtanh(HostString xRStr) { return ValueOfOne(xRStr, HyperbolicTangent); }
HostString Arqasinh(HostString xRStr) { return ValueOfOne(xRStr, InverseHyperbolicSine); }
HostString Arqacosh(HostString xRStr) { return ValueOfOne(xRStr, InverseHyperbolicCosine); }
HostString Arqatanh(HostString xRStr) { return ValueOfOne(xRStr, InverseHyperbolicTangent); }

}  // namespace arq
