// SPDX-License-Identifier: LGPL-3.0-or-later
// The rounding loop every kernel runs its Arb function in: the ball is
// computed with 30 guard bits and widened until both of its ends round to the
// same p-bit value, so the answer is correctly rounded at p bits.
#ifndef ARQ_METHODS_KERNELS_ROUNDED_H
#define ARQ_METHODS_KERNELS_ROUNDED_H

#include <arb.h>

#include <functional>

#include <NTL/RR.h>

namespace arq {

using ArbUnary = void (*)(arb_t y, const arb_t x, slong prec);
using ArbBinary = void (*)(arb_t z, const arb_t x, const arb_t y, slong prec);
// Fills y with a ball holding the value, computed at `prec` bits.
using ArbEvaluation = std::function<void(arb_t y, slong prec)>;

// r := the value rounded to RR::precision() bits, to nearest. False, r
// untouched, when the value is not finite or leaves RR's exponent range.
bool RoundedArb(NTL::RR& r, const ArbEvaluation& evaluate);
bool RoundedUnary(NTL::RR& r, ArbUnary f, const NTL::RR& x);
bool RoundedBinary(NTL::RR& r, ArbBinary f, const NTL::RR& x, const NTL::RR& y);

}  // namespace arq

#endif
