// SPDX-License-Identifier: LGPL-3.0-or-later
// The generator against the stream fixed by its seeding rule.
#include <stdint.h>
#include <time.h>

#include <gtest/gtest.h>

#include "settings/random.h"

namespace {

TEST(Random, StartUpSeedGivesTheKnownWordsAndDoubles) {
  arq::SeedRandom(286464305);
  EXPECT_EQ(arq::NextRandomWord(), 0x8823B540624677C9ull);
  EXPECT_EQ(arq::NextRandomWord(), 0xA57CD36F1635D137ull);
  EXPECT_EQ(arq::NextRandomWord(), 0x692337910B1AE37Dull);
  // Seeding again restarts the stream, so these doubles come from the same three words: each is
  // its word divided by 2^64, as 0x8823B540624677C9 gives 0.5317....
  arq::SeedRandom(286464305);
  EXPECT_EQ(arq::NextRandom(), 0.5317948610484339);
  EXPECT_EQ(arq::NextRandom(), 0.6464359422881991);
  EXPECT_EQ(arq::NextRandom(), 0.41069361964319345);
}

TEST(Random, FollowsTheLaggedFibonacciRecurrence) {
  arq::SeedRandom(12345);
  uint64_t x[300];
  for (uint64_t& w : x) w = arq::NextRandomWord();
  // The sum wraps modulo 2^64. The check starts at n = 110, so the oldest word it reads is x[55].
  for (int n = 110; n < 300; ++n) ASSERT_EQ(x[n], x[n - 24] + x[n - 55]) << n;
}

// Sums of zeros stay zero, so this stream never recovers by itself; only a new seed brings it
// back, as the last check shows.
TEST(Random, OnlyBitThirtyOneSetGivesAnAllZeroStream) {
  arq::SeedRandom(INT32_MIN);
  for (int n = 0; n < 200; ++n) ASSERT_EQ(arq::NextRandom(), 0.0);
  arq::SeedRandom(286464305);
  EXPECT_EQ(arq::NextRandom(), 0.5317948610484339);
}

TEST(Random, ResultsStayWithinTheUnitInterval) {
  arq::SeedRandom(-1);
  for (int n = 0; n < 10000; ++n) {
    double r = arq::NextRandom();
    ASSERT_GE(r, 0.0);
    // 1.0 itself is allowed: a word such as 2^64 - 1 rounds up to 2^64 as a double.
    ASSERT_LE(r, 1.0);
  }
}

}  // namespace

namespace {

TEST(Random, SeedZeroTakesTheClockInSeconds) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const time_t before = time(nullptr);
    arq::SeedRandom(0);
    const uint64_t fromClock = arq::NextRandomWord();
    arq::SeedRandom(static_cast<int32_t>(static_cast<uint32_t>(before)));
    const uint64_t fromSeed = arq::NextRandomWord();
    // Only if the second has not changed since before was read did seed 0 surely see the same
    // time; otherwise the attempt is repeated.
    if (time(nullptr) == before) {
      EXPECT_EQ(fromClock, fromSeed);
      return;
    }
  }
  GTEST_SKIP() << "the clock kept moving to a new second";
}

}  // namespace
