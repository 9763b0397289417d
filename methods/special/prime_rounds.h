// SPDX-License-Identifier: LGPL-3.0-or-later
// The prime test on every core the process may use: NTL's trial division and
// base-2 round, then its random-base Miller-Rabin rounds side by side on
// threads of their own, all joined before an answer is given.
#ifndef ARQ_METHODS_SPECIAL_PRIME_ROUNDS_H
#define ARQ_METHODS_SPECIAL_PRIME_ROUNDS_H

#include <NTL/ZZ.h>

namespace arq {

// At most this many threads at once (one wait covers them all on Windows).
constexpr int kMaxRoundThreads = 64;

// Below this many bits of n a round costs less than starting and joining a
// few threads (a modular power of 1024 bits takes about 0.3 ms on a 64-bit
// machine, as long as starting and joining four threads).
constexpr long kParallelPrimeBits = 1024;

// The processors this process may run on: its affinity mask, at least 1.
int UsableCores();

// NTL::ProbPrime(n, numTrials) for n >= 0, with the same answer and leaving
// NTL's random stream where ProbPrime leaves it. With one usable core, one
// trial or n under kParallelPrimeBits bits it is ProbPrime itself.
bool ProbPrimeOnCores(const NTL::ZZ& n, long numTrials);

// The random rounds of NTL::ProbPrime for odd n > 2^64 on up to `threads`
// threads: numTrials bases drawn on the calling thread from NTL's stream as
// ProbPrime draws them, tested in waves of `threads` rounds. False when a base
// is a witness; NTL's stream is then left as if the drawing had stopped at the
// first witness, as ProbPrime's does.
bool RandomRoundsPass(const NTL::ZZ& n, long numTrials, int threads);

}  // namespace arq

#endif
