// SPDX-License-Identifier: LGPL-3.0-or-later
#include "settings/random.h"

#include <math.h>
#include <time.h>

#include "settings/state.h"

namespace arq {

// Expands a 32-bit seed into a table of 55 words held in PluginState and draws from it by adding
// one entry to another. Seeding must come first, since a table of zeros yields nothing but zeros.
void SeedRandom(int32_t seed) {
  if (seed == 0) seed = static_cast<int32_t>(static_cast<uint32_t>(time(nullptr)));
  uint32_t s = static_cast<uint32_t>(seed);
  uint16_t half[220];
  for (int p = 0; p < 220; ++p) {
    for (int shift = 0; shift < 16; ++shift) {
      uint32_t b = ((s >> 27) ^ (s >> 30)) & 1u;
      s = (s << 1) | b;
    }
    half[p] = static_cast<uint16_t>(s >> 16);
  }
  for (int k = 0; k < 55; ++k) {
    // Word 0 takes, from the top, halves 1, 0, 3 and 2.
    PluginState::RandomLag[k] = (static_cast<uint64_t>(half[4 * k + 1]) << 48) |
              (static_cast<uint64_t>(half[4 * k]) << 32) |
              (static_cast<uint64_t>(half[4 * k + 3]) << 16) |
              static_cast<uint64_t>(half[4 * k + 2]);
  }
  PluginState::RandomLagPos = 23;
  PluginState::RandomUpdatePos = 54;
}

uint64_t NextRandomWord() {
  using PluginState::RandomLag;
  int& i = PluginState::RandomLagPos;
  int& j = PluginState::RandomUpdatePos;
  // Draw 1 adds entry 23 into entry 54; draw 25 reads entry 54 through i, giving the lag of 24.
  uint64_t word = RandomLag[j] += RandomLag[i];
  i = i == 0 ? 54 : i - 1;
  j = j == 0 ? 54 : j - 1;
  return word;
}

double NextRandom() {
  // One rounding to nearest; scaling by 2^-64 is exact.
  return ldexp(static_cast<double>(NextRandomWord()), -64);
}

}  // namespace arq
