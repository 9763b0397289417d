// The special kernels (gamma, erf, erfc), pi and the libraries' caches.
#include "methods/kernels/kernels.h"

#include <arb.h>
#include <arb_hypgeom.h>
#include <flint/flint.h>

#include "methods/kernels/rounded.h"

namespace arq {

bool Gamma(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, arb_hypgeom_gamma, x); }
bool Erf(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, arb_hypgeom_erf, x); }
bool Erfc(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, arb_hypgeom_erfc, x); }

void Pi(NTL::RR& r) {
  // pi lies far inside the range: the conversion cannot fail.
  RoundedArb(r, [](arb_t y, slong prec) { arb_const_pi(y, prec); });
}

void ReleaseKernelCaches() { flint_cleanup(); }

}  // namespace arq
