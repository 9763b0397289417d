// SPDX-License-Identifier: LGPL-3.0-or-later
// e^x, ln x, x^y, sin x, cos x, tan x, cosh x, sinh x and tanh x at working
// precisions of 24 to kTwoLimbMostBits bits, in fixed point on machine words
// (numeric/fixed_words.h): a table, a short series and a stated error bound,
// then the rounding loop's own test, that every point of the error interval
// rounds to one p-bit value. Each sets r to that correctly rounded value, or answers
// false (r untouched) when it cannot decide: an argument of more than 128
// bits, outside the kernel's range, a value whose interval holds a rounding
// boundary (exact values such as e^0 among them), or one whose binary
// magnitude leaves RR's range. The caller then takes the Arb path, so the
// answer is the same either way. The ranges noted below are the arguments
// each takes; beyond them it declines.
#ifndef ARQ_METHODS_KERNELS_TWO_LIMB_H
#define ARQ_METHODS_KERNELS_TWO_LIMB_H

#include <NTL/RR.h>

namespace arq {
namespace kernels {

constexpr long kTwoLimbMostBits = 120;

bool TwoLimbExponential(NTL::RR& r, const NTL::RR& x);  // |x| < 2^27
bool TwoLimbLog(NTL::RR& r, const NTL::RR& x);          // x > 0
bool TwoLimbPower(NTL::RR& r, const NTL::RR& x, const NTL::RR& y);  // x > 0, |y ln x| < 2^27
bool TwoLimbSine(NTL::RR& r, const NTL::RR& x);         // |x| < 2^40
bool TwoLimbCosine(NTL::RR& r, const NTL::RR& x);       // |x| < 2^40
bool TwoLimbTangent(NTL::RR& r, const NTL::RR& x);      // |x| < 2^40
bool TwoLimbHyperbolicCosine(NTL::RR& r, const NTL::RR& x);  // |x| < 2^27
bool TwoLimbHyperbolicSine(NTL::RR& r, const NTL::RR& x);    // |x| < 2^27
bool TwoLimbHyperbolicTangent(NTL::RR& r, const NTL::RR& x); // |x| < 2^27

}  // namespace kernels
}  // namespace arq

#endif
