// SPDX-License-Identifier: LGPL-3.0-or-later
// Exact hand-over of values between NTL's RR and Arb's arf/arb, which the
// kernels compute with: the mantissa's limbs and the exponent are copied,
// never decimal text. An RR wider than the working
// precision (a "last" value) goes over whole.
#ifndef ARQ_METHODS_KERNELS_BRIDGE_H
#define ARQ_METHODS_KERNELS_BRIDGE_H

#include <arb.h>

#include <NTL/RR.h>

#include "numeric/bounds.h"

namespace arq {
namespace kernels {

// y := x exactly.
void ToArf(arf_t y, const NTL::RR& x);
void ToArb(arb_t y, const NTL::RR& x);  // a ball of radius 0

// r := y exactly (y should already be rounded to the bits wanted). False,
// r untouched, when y is NaN or infinite or its binary magnitude lies outside
// (-RRExponentBound, RRExponentBound). A negative zero becomes 0.
bool FromArf(NTL::RR& r, const arf_t y);

}  // namespace kernels
}  // namespace arq

#endif
