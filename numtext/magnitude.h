// Cheap size estimates that guard every library call which could leave the
// exponent range of RR (NTL stops the process when a binary exponent passes
// 2^28 on a 32-bit build).
#ifndef ARQ_NUMTEXT_MAGNITUDE_H
#define ARQ_NUMTEXT_MAGNITUDE_H

#include <NTL/RR.h>

namespace arq {

// Bound on the estimated binary magnitude of a result; below 2^28 = 268435456.
constexpr long MagnitudeLimit = 266000000;

// The m with 2^(m-1) <= |x| < 2^m; 0 for zero.
inline long BinaryMagnitude(const NTL::RR& x) {
  if (NTL::IsZero(x)) return 0;
  return NTL::NumBits(x.mantissa()) + x.exponent();
}

// Largest binary magnitude of an operand of the integer methods: four fifths
// of the working precision in bits, truncated.
inline long IntegerMagnitudeLimit() {
  return static_cast<long>(static_cast<double>(NTL::RR::precision()) * 0.8);
}

}  // namespace arq

#endif
