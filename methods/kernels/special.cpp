// SPDX-License-Identifier: LGPL-3.0-or-later
// The special kernels (gamma, the factorial, erf, erfc), pi and the
// libraries' caches.
#include "methods/kernels/kernels.h"

#include <arb.h>
#include <arb_hypgeom.h>
#include <bernoulli.h>
#include <flint/flint.h>
#include <mpfr.h>

#include "methods/kernels/bridge.h"
#include "methods/kernels/rounded.h"
#include "numeric/rr_kept.h"

namespace arq {
namespace kernels {

namespace {

// Binary magnitudes between which x + 1 is formed exactly: it then takes at
// most the bits of x's mantissa and about 130 more.
constexpr long kExactSumLow = -64;
constexpr long kExactSumHigh = 64;

// The largest factorial multiplied out: its exact product has at most 8530
// bits.
constexpr long kProductBound = 1000;

// The exact product, kept between calls.
NTL::ZZ gProduct;
const KeptNumbers kKept{gProduct};

// n! for 0 <= n <= kProductBound: the exact product, rounded once.
void ExactFactorial(NTL::RR& r, long n) {
  NTL::set(gProduct);
  for (long i = 2; i <= n; ++i) NTL::mul(gProduct, gProduct, i);
  NTL::conv(r, gProduct);
}

}  // namespace

bool Factorial(NTL::RR& r, const NTL::RR& x) {
  // An integer's mantissa is odd with an exponent of 0 or more.
  if (NTL::IsZero(x) || (NTL::sign(x) > 0 && x.exponent() >= 0 && BinaryMagnitude(x) <= 10)) {
    const long n = NTL::IsZero(x) ? 0 : NTL::to_long(x.mantissa()) << x.exponent();
    if (n <= kProductBound) {
      ExactFactorial(r, n);
      return true;
    }
  }
  KernelScratch& s = EnterScratch();
  arb_struct* a = s.a;
  arb_struct* z = s.b;
  ToArb(a, x);
  // Next to a pole (x just beside a negative integer) Gamma is only as good
  // as its argument, so x + 1 is exact wherever that is cheap. Outside that
  // band x + 1 is far from every pole (|x| tiny) or refused by the method's
  // size guard long before; there x + 1 is a ball at the loop's bits.
  const long m = BinaryMagnitude(x);
  const bool exact = m > kExactSumLow && m <= kExactSumHigh;
  if (exact) arb_add_ui(z, a, 1, ARF_PREC_EXACT);
  const bool ok = Rounded(s, r, [&](arb_t y, slong prec) {
    if (!exact) arb_add_ui(z, a, 1, prec);
    arb_hypgeom_gamma(y, z, prec);
  });
  LeaveScratch();
  return ok;
}

bool Erf(NTL::RR& r, const NTL::RR& x) { return RoundedOf(r, arb_hypgeom_erf, x); }
bool Erfc(NTL::RR& r, const NTL::RR& x) { return RoundedOf(r, arb_hypgeom_erfc, x); }

void Pi(NTL::RR& r) {
  // pi lies far inside the range: the conversion cannot fail.
  Rounded(r, [](arb_t y, slong prec) { arb_const_pi(y, prec); });
}

namespace {

// Frees what the libraries keep for one precision: the Bernoulli numbers of
// gamma (about 55 MB after a gamma at 150000 bits) and MPFR's constants.
// FLINT's pool of integers and Arb's small constant caches stay: rebuilding
// the pool costs the next call about 0.3 ms, far more than a 16-digit
// function.
void ReleasePrecisionCaches() {
  // The cache's own release, as FLINT's cleanup does it; gamma refills it.
  for (slong i = 0; i < bernoulli_cache_num; ++i) fmpq_clear(bernoulli_cache + i);
  flint_free(bernoulli_cache);
  bernoulli_cache = nullptr;
  bernoulli_cache_num = 0;
  mpfr_free_cache();
}

// Frees every cache of the libraries (on unload); all are rebuilt on demand.
void ReleaseKernelCaches() { flint_cleanup(); }

const ReleaseHook kPrecisionCachesRelease{ReleasePrecisionCaches, ReleaseAt::PrecisionSwitch};
const ReleaseHook kKernelCachesRelease{ReleaseKernelCaches, ReleaseAt::UnloadOnly};
}  // namespace

}  // namespace kernels
}  // namespace arq
