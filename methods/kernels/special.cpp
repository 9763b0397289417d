// SPDX-License-Identifier: LGPL-3.0-or-later
// The special kernels (gamma, the factorial, erf, erfc), pi and the
// libraries' caches.
#include "methods/kernels/kernels.h"

#include <arb.h>
#include <arb_hypgeom.h>
#include <bernoulli.h>
#include <mpfr.h>
#include <flint/flint.h>

#include "methods/kernels/bridge.h"
#include "methods/kernels/rounded.h"
#include "numeric/release_registry.h"

namespace arq {

namespace {

// Binary magnitudes between which x + 1 is formed exactly: it then takes at
// most the bits of x's mantissa and about 130 more.
constexpr long kExactSumLow = -64;
constexpr long kExactSumHigh = 64;

long Magnitude(const NTL::RR& x) {
  return NTL::IsZero(x) ? 0 : NTL::NumBits(x.mantissa()) + x.exponent();
}

}  // namespace

bool Gamma(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, arb_hypgeom_gamma, x); }

bool Factorial(NTL::RR& r, const NTL::RR& x) {
  KernelScratch& s = EnterScratch();
  arb_struct* a = s.a;
  arb_struct* z = s.b;
  ToArb(a, x);
  // Next to a pole (x just beside a negative integer) Gamma is only as good
  // as its argument, so x + 1 is exact wherever that is cheap. Outside that
  // band x + 1 is far from every pole (|x| tiny) or refused by the method's
  // size guard long before; there x + 1 is a ball at the loop's bits.
  const long m = Magnitude(x);
  const bool exact = m > kExactSumLow && m <= kExactSumHigh;
  if (exact) arb_add_ui(z, a, 1, ARF_PREC_EXACT);
  const bool ok = RoundedArb(s, r, [&](arb_t y, slong prec) {
    if (!exact) arb_add_ui(z, a, 1, prec);
    arb_hypgeom_gamma(y, z, prec);
  });
  LeaveScratch();
  return ok;
}

bool Erf(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, arb_hypgeom_erf, x); }
bool Erfc(NTL::RR& r, const NTL::RR& x) { return RoundedUnary(r, arb_hypgeom_erfc, x); }

void Pi(NTL::RR& r) {
  // pi lies far inside the range: the conversion cannot fail.
  RoundedArb(r, [](arb_t y, slong prec) { arb_const_pi(y, prec); });
}

// Frees Arb's cached constants and Bernoulli numbers and MPFR's caches.
void ReleasePrecisionCaches() {
  // The cache's own release, as FLINT's cleanup does it; gamma refills it.
  for (slong i = 0; i < bernoulli_cache_num; ++i) fmpq_clear(bernoulli_cache + i);
  flint_free(bernoulli_cache);
  bernoulli_cache = nullptr;
  bernoulli_cache_num = 0;
  mpfr_free_cache();
}

void ReleaseKernelCaches() { flint_cleanup(); }

namespace {
const ReleaseHook kPrecisionCachesRelease{ReleasePrecisionCaches, ReleaseAt::PrecisionSwitch};
const ReleaseHook kKernelCachesRelease{ReleaseKernelCaches, ReleaseAt::UnloadOnly};
}  // namespace

}  // namespace arq
