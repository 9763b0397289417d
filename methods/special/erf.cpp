// SPDX-License-Identifier: LGPL-3.0-or-later
// Arqerf and Arqerfc: the error function and its complement, correctly
// rounded by the kernels; beyond the saturation bound the limit values.
#include <math.h>

#include "methods/guards.h"
#include "methods/handlers.h"
#include "methods/kernels/kernels.h"
#include "methods/method_shape.h"
#include "numtext/errors.h"

namespace arq {

namespace {

ErrorOrNull ErrorFunction(RR& r, const RR& x, bool complement) {
  const double saturation = pow(2.0, 13.0) * 0.6931;
  // x is compared whole with +-L (abs would round a wide "last" value first
  // and could carry it onto L).
  if (AbsAbove(x, saturation)) {
    const bool positive = NTL::sign(x) > 0;
    NTL::conv(r, complement ? (positive ? 0.0 : 2.0) : (positive ? 1.0 : -1.0));
    return nullptr;
  }
  // Up to L, e^(-x^2) stays above 2^-46500000: every value lies in the range.
  const bool ok = complement ? kernels::Erfc(r, x) : kernels::Erf(r, x);
  return ok ? nullptr : ErrNoConvergence;
}

ErrorOrNull Erf(RR& r, const RR& x) { return ErrorFunction(r, x, false); }
ErrorOrNull Erfc(RR& r, const RR& x) { return ErrorFunction(r, x, true); }

}  // namespace

HostString Arqerf(HostString xRStr) { return ValueOfOne(xRStr, Erf); }
HostString Arqerfc(HostString xRStr) { return ValueOfOne(xRStr, Erfc); }

}  // namespace arq
