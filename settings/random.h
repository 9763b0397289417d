// SPDX-License-Identifier: LGPL-3.0-or-later
// The seedable uniform generator: additive lagged Fibonacci, lags 24 and 55,
// on 64-bit words, seeded through a 32-bit shift register (taps 27 and 30).
#ifndef ARQ_SETTINGS_RANDOM_H
#define ARQ_SETTINGS_RANDOM_H

#include <stdint.h>

namespace arq {

// Restarts the stream; seed 0 takes the current time in seconds.
void SeedRandom(int32_t seed);

// The next word X(n) = X(n-24) + X(n-55) mod 2^64.
uint64_t NextRandomWord();

// The next word as the nearest double to X(n) / 2^64, in [0, 1].
double NextRandom();

}  // namespace arq

#endif
