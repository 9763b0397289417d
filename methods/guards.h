// SPDX-License-Identifier: LGPL-3.0-or-later
// The guards every family of methods shares: cheap size estimates that keep
// every library call inside the exponent range of RR (NTL stops the process
// when a binary exponent passes 2^28 on a 32-bit build), and tests that judge
// the whole of an argument (a "last" value can carry more bits than the
// working precision; NTL's abs would round it first).
#ifndef ARQ_METHODS_GUARDS_H
#define ARQ_METHODS_GUARDS_H

#include <stdint.h>

#include <NTL/RR.h>

#include "numeric/bounds.h"
#include "numeric/rr_kept.h"

namespace arq {

// MagnitudeLimit, the bound on the estimated binary magnitude of a result, is
// numeric/bounds.h's; BinaryMagnitude comes from numeric/rr_kept.h.

// Largest binary magnitude of an operand of the integer methods: four fifths
// of the working precision in bits, truncated.
inline long IntegerMagnitudeLimit() {
  return static_cast<long>(static_cast<double>(NTL::RR::precision()) * 0.8);
}

// log2 e = 1 / ln 2 as the nearest double, for estimates that must be close.
constexpr double Log2OfE = 1.4426950408889634;
// An upper estimate of log2 e, for bounds that may only err on the large side.
constexpr double Log2OfEUpperEstimate = 1.443;

// The size limits written as decimal texts, each the RR that NTL's conversion
// of its text gives at the working precision.
enum SizeLimit {
  kCircularArgumentLimit,  // "1e300": largest argument of sin, cos, tan
  kArcTangentLimit,        // "1e10000000": largest argument (or ratio) of atan
  kSizeLimitCount
};
// The limit at the working precision. Converting "1e300" costs more than a
// 16-digit sine, so each limit is converted once per precision and kept.
const NTL::RR& LimitAt(SizeLimit which);

// True exactly when y is an integer with |y| <= 2147483647; n is then y.
bool ToSmallInteger(const NTL::RR& y, int32_t& n);

// The sign of x - y on every bit of both (NTL's compare): by the binary
// magnitudes where they differ, on the mantissas where they tie.
int Compare(const NTL::RR& x, const NTL::RR& y);

// r := |x| with every bit of x.
void ExactAbs(NTL::RR& r, const NTL::RR& x);
// |x| > bound, |x| >= bound, judged on the whole x (bound >= 0): by the
// binary magnitudes where they differ, in full where they tie.
bool AbsAbove(const NTL::RR& x, const NTL::RR& bound);
// |x| > bound, |x| >= bound for a double bound > 0, judged on the whole x:
// by binary magnitudes where they decide, against the double where not.
bool AbsAbove(const NTL::RR& x, double bound);
bool AbsAtLeast(const NTL::RR& x, double bound);

}  // namespace arq

#endif
