// SPDX-License-Identifier: LGPL-3.0-or-later
// Arqerf and Arqerfc: the error function and its complement, correctly
// rounded by the kernels; beyond the saturation bound the limit values (for
// erfc of a positive argument, beyond the bound where it leaves exp's range).
#include <math.h>

#include "methods/guards.h"
#include "methods/handlers.h"
#include "methods/kernels/kernels.h"
#include "methods/method_shape.h"
#include "numtext/errors.h"

namespace arq {

namespace {

// The largest x whose erfc is computed. erfc(x) falls to e^(-2^27), the
// infimum of what Arqexp answers (it takes exponents of magnitude below
// 2^27), at x = 11585.2370744041380960...; this is the double just above
// that point, so every erfc in exp's range is computed. Past it erfc(x) <
// e^(-2^27) (about 2^-193635250.6) and the answer is 0. Up to it the value
// stays far inside RR's exponent range (2^28).
constexpr double kErfcZeroBound = 11585.237074404138;

ErrorOrNull ErrorFunction(RR& r, const RR& x, bool complement) {
  const double saturation = pow(2.0, 13.0) * 0.6931;
  // x is compared whole with the bounds (abs would round a wide "last" value
  // first and could carry it onto a bound).
  const bool positive = NTL::sign(x) > 0;
  // Beyond the saturation bound erf rounds to +-1 and erfc of a negative x
  // to 2 at every precision; erfc of a positive x is computed up to
  // kErfcZeroBound.
  const bool limit = complement && positive ? AbsAbove(x, kErfcZeroBound) : AbsAbove(x, saturation);
  if (limit) {
    NTL::conv(r, complement ? (positive ? 0.0 : 2.0) : (positive ? 1.0 : -1.0));
    return nullptr;
  }
  const bool ok = complement ? kernels::Erfc(r, x) : kernels::Erf(r, x);
  return ok ? nullptr : ErrNoConvergence;
}

ErrorOrNull Erf(RR& r, const RR& x) { return ErrorFunction(r, x, false); }
ErrorOrNull Erfc(RR& r, const RR& x) { return ErrorFunction(r, x, true); }

}  // namespace

HostString Arqerf(HostString xRStr) { return ValueOfOne(xRStr, Erf); }
HostString Arqerfc(HostString xRStr) { return ValueOfOne(xRStr, Erfc); }

}  // namespace arq
