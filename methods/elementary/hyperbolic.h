// The plug-in's own hyperbolic routines. Each writes its result, at the
// working precision, into r.
#ifndef ARQ_METHODS_ELEMENTARY_HYPERBOLIC_H
#define ARQ_METHODS_ELEMENTARY_HYPERBOLIC_H

#include <NTL/RR.h>

namespace arq {

// False (and r = 0) for |x| >= 2^27, whose exponential would come too close
// to the top of the exponent range.
bool HyperbolicSine(NTL::RR& r, const NTL::RR& x);
bool HyperbolicCosine(NTL::RR& r, const NTL::RR& x);
bool HyperbolicTangent(NTL::RR& r, const NTL::RR& x);

void InverseHyperbolicSine(NTL::RR& r, const NTL::RR& x);
void InverseHyperbolicCosine(NTL::RR& r, const NTL::RR& x);   // r untouched for x < 1
void InverseHyperbolicTangent(NTL::RR& r, const NTL::RR& x);  // r untouched for |x| >= 1

}  // namespace arq

#endif
