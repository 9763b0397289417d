// ArqisItPrime: a probable-prime test on a decimal integer (trial division,
// then numTrials Miller-Rabin rounds). Its argument is read as an integer;
// the answer 1 or 0 is written and stored like any value.
#include <NTL/ZZ.h>

#include "methods/handlers.h"
#include "methods/method_shape.h"
#include "numtext/errors.h"

namespace arq {

namespace {

ErrorOrNull ProbablyPrime(RR& r, const ZZ& n, int32_t numTrials) {
  if (numTrials <= 0) return ErrBadEntry;
  r = NTL::ProbPrime(NTL::abs(n), numTrials) != 0 ? 1.0 : 0.0;
  return nullptr;
}

}  // namespace

HostString ArqisItPrime(HostString inputString, int32_t numTrials) {
  return ValueMethod(inputString, numTrials, ProbablyPrime);
}

}  // namespace arq
