// SPDX-License-Identifier: LGPL-3.0-or-later
// Exact hand-over between NTL's RR and MPFR for the tests, which take MPFR
// as the reference: through Arb's arf, whose conversions with both are exact.
#ifndef ARQ_TESTS_UNIT_MPFR_BRIDGE_H
#define ARQ_TESTS_UNIT_MPFR_BRIDGE_H

#include <arb.h>
#include <mpfr.h>

#include <NTL/RR.h>

#include "methods/kernels/bridge.h"

namespace arqtest {

// y := x exactly; y's precision becomes the bits of x's mantissa (at least
// MPFR's least precision).
inline void ToMpfr(mpfr_t y, const NTL::RR& x) {
  long bits = NTL::NumBits(x.mantissa());
  if (bits < MPFR_PREC_MIN) bits = MPFR_PREC_MIN;
  mpfr_set_prec(y, bits);
  arf_t a;
  arf_init(a);
  arq::kernels::ToArf(a, x);
  arf_get_mpfr(y, a, MPFR_RNDN);  // exact: y has the bits
  arf_clear(a);
}

// r := y exactly; false, r untouched, for NaN, an infinity or a value
// outside RR's range (as kernels::FromArf).
inline bool FromMpfr(NTL::RR& r, const mpfr_t y) {
  arf_t a;
  arf_init(a);
  arf_set_mpfr(a, y);
  const bool ok = arq::kernels::FromArf(r, a);
  arf_clear(a);
  return ok;
}

}  // namespace arqtest

#endif
