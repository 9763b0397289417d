// SPDX-License-Identifier: LGPL-3.0-or-later
// ArqisItPrime: a probable-prime test on a decimal integer (trial division,
// a base-2 round, then numTrials Miller-Rabin rounds with random bases, side
// by side on the usable cores). Its argument is read as an integer; the
// answer 1 or 0 is written and stored like any value.
#include <NTL/ZZ.h>

#include "methods/handlers.h"
#include "methods/method_shape.h"
#include "methods/special/prime_rounds.h"
#include "numtext/errors.h"
#include "numeric/rr_kept.h"

namespace arq {

namespace {

// |n|, kept between calls (on the calling thread; the rounds' threads work
// on copies of their own).
ZZ gMagnitude;
const KeptNumbers kKept{gMagnitude};

ErrorOrNull ProbablyPrime(RR& r, const ZZ& n, int32_t numTrials) {
  if (numTrials <= 0) return ErrBadEntry;
  NTL::abs(gMagnitude, n);
  r = ProbPrimeOnCores(gMagnitude, numTrials) ? 1.0 : 0.0;
  return nullptr;
}

}  // namespace

HostString ArqisItPrime(HostString inputString, int32_t numTrials) {
  return ValueMethod(inputString, numTrials, ProbablyPrime);
}

}  // namespace arq
