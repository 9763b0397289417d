// SPDX-License-Identifier: LGPL-3.0-or-later
// The prime test's random rounds on threads: the same answers as NTL's
// ProbPrime with the same bases, NTL's random stream left where ProbPrime
// leaves it, and the core count taken from the affinity mask.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <NTL/ZZ.h>

#include "methods/special/prime_rounds.h"

#ifdef __linux__
#include <sched.h>
#endif

namespace {

NTL::ZZ PowerOfTwoPlus(long e, long add) {
  NTL::ZZ z;
  NTL::power2(z, e);
  return z + add;
}

NTL::ZZ Decimal(const char* text) { return NTL::conv<NTL::ZZ>(text); }

// p (2p - 1) with p and 2p - 1 prime, p = 1 mod 4, and a strong pseudoprime
// to base 2: about a fifth of all bases are strong liars, so which bases are
// drawn decides the answer of a few rounds.
NTL::ZZ LiarRich200() { return Decimal("908668540816858553202988893145437716110104510149717925107653"); }
NTL::ZZ LiarRich1028() {
  const NTL::ZZ p = Decimal(
      "27218764014563241316663265961303647126491429376953247470508068934374856057582292293245449"
      "143137273476438095059071126393885689971627965964760145377933966197");
  return p * (2 * p - 1);
}

struct Outcome {
  bool prime;
  unsigned long nextWord;  // NTL's next random word after the test
  bool operator==(const Outcome& o) const { return prime == o.prime && nextWord == o.nextWord; }
};

Outcome NtlOutcome(const NTL::ZZ& n, long trials, long seed) {
  NTL::SetSeed(NTL::ZZ(seed));
  const bool prime = NTL::ProbPrime(n, trials) != 0;
  return {prime, NTL::RandomWord()};
}

Outcome ThreadedOutcome(const NTL::ZZ& n, long trials, long seed, int threads) {
  NTL::SetSeed(NTL::ZZ(seed));
  const bool prime = NTL::ProbPrime(n, 0) != 0 && arq::RandomRoundsPass(n, trials, threads);
  return {prime, NTL::RandomWord()};
}

TEST(PrimeRounds, SameAnswersAndRandomStreamAsProbPrime) {
  struct Row {
    const char* label;
    NTL::ZZ n;
    bool answersVary;  // strong liars common enough that both answers occur
  };
  const std::vector<Row> rows = {
      {"liar-rich spsp(2), 200 bits", LiarRich200(), true},
      {"liar-rich spsp(2), 1028 bits", LiarRich1028(), true},
      {"2^1277 - 1 (composite, spsp(2))", PowerOfTwoPlus(1277, -1), false},
      {"2^2048 + 1 (composite, spsp(2), 2048 squarings a round)", PowerOfTwoPlus(2048, 1), false},
      {"2^521 - 1 (prime)", PowerOfTwoPlus(521, -1), false},
      {"2^607 - 1 (prime)", PowerOfTwoPlus(607, -1), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ASSERT_TRUE(NTL::ProbPrime(row.n, 0)) << "passes trial division and base 2";
    bool seen[2] = {false, false};
    for (long trials : {1L, 2L, 3L, 5L, 10L}) {
      for (long seed = 1; seed <= 8; ++seed) {
        const Outcome want = NtlOutcome(row.n, trials, seed);
        seen[want.prime] = true;
        for (int threads : {2, 3, 5}) {
          SCOPED_TRACE("trials " + std::to_string(trials) + ", seed " + std::to_string(seed) +
                       ", threads " + std::to_string(threads));
          const Outcome got = ThreadedOutcome(row.n, trials, seed, threads);
          EXPECT_EQ(got.prime, want.prime);
          EXPECT_EQ(got.nextWord, want.nextWord) << "NTL's stream goes on where ProbPrime leaves it";
        }
      }
    }
    if (row.answersVary) {
      EXPECT_TRUE(seen[0] && seen[1]) << "the bases drawn decide some answers";
    }
  }
}

TEST(PrimeRounds, OnCoresIsProbPrimeOnBothSidesOfTheThreshold) {
  const NTL::ZZ rows[] = {
      NTL::ZZ(2047), Decimal("3825123056546413051"), PowerOfTwoPlus(1023, -1),
      PowerOfTwoPlus(1031, -1),  // composite, 2063 divides it: trial division
      PowerOfTwoPlus(1279, -1), LiarRich1028(), NTL::ZZ(0), NTL::ZZ(1), NTL::ZZ(2),
  };
  for (const NTL::ZZ& n : rows) {
    for (long trials : {1L, 2L, 4L, 40L}) {
      SCOPED_TRACE("n of " + std::to_string(NTL::NumBits(n)) + " bits, trials " + std::to_string(trials));
      const Outcome want = NtlOutcome(n, trials, 7);
      NTL::SetSeed(NTL::ZZ(7));
      const bool prime = arq::ProbPrimeOnCores(n, trials);
      EXPECT_EQ((Outcome{prime, NTL::RandomWord()}), want);
    }
  }
}

#ifdef __linux__
TEST(PrimeRounds, UsableCoresFollowTheAffinityMask) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(arq::UsableCores(), CPU_COUNT(&all));
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(arq::UsableCores(), 1);
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(arq::UsableCores(), CPU_COUNT(&all));
}
#endif

}  // namespace
