// The plug-in's own inverse circular routines, and the test for arguments so
// small that squaring them would leave the exponent range of RR.
#ifndef ARQ_METHODS_ELEMENTARY_INVERSE_CIRCULAR_H
#define ARQ_METHODS_ELEMENTARY_INVERSE_CIRCULAR_H

#include <NTL/RR.h>

namespace arq {

// Non-zero values of binary magnitude below -2^26, that is |x| < 2^-67108865.
// Their square (and the cube NTL's sin forms) would come too close to the
// bottom of the exponent range, so the routines answer them directly: asin,
// atan, sinh, tanh, asinh and atanh of them equal the argument, and acos and
// cosh are pi/2 and 1, to far more than the 150000 bits of the highest
// working precision.
constexpr long kSquareMagnitudeFloor = -(1L << 26);
bool TooSmallToSquare(const NTL::RR& x);

// Each writes its result, at the working precision, into y or r; pi comes
// from PiCache, which they fill when they need it.
void ArcTangent(NTL::RR& y, const NTL::RR& x);
void ArcSine(NTL::RR& r, const NTL::RR& x);    // |x| <= 1
void ArcCosine(NTL::RR& r, const NTL::RR& x);  // |x| <= 1

}  // namespace arq

#endif
