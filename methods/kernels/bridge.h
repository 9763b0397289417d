// SPDX-License-Identifier: LGPL-3.0-or-later
// Exact hand-over of values between NTL's RR and Arb's arf/arb, which the
// kernels compute with: the mantissa's limbs and the exponent are copied,
// never decimal text. An RR wider than the working
// precision (a "last" value) goes over whole.
#ifndef ARQ_METHODS_KERNELS_BRIDGE_H
#define ARQ_METHODS_KERNELS_BRIDGE_H

#include <arb.h>

#include <NTL/RR.h>

namespace arq {
namespace kernels {

// Binary exponents an RR may carry on every build: NTL stops the process
// beyond 2^28 on 32-bit targets, so the same bound holds on 64-bit ones too.
constexpr long RRExponentBound = 1L << 28;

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
