// SPDX-License-Identifier: LGPL-3.0-or-later
// ArqisItPrime through the stand-in host: its answers against GMP's own test
// and against NTL's ProbPrime with the same random bases, and its threads,
// which start with every signal blocked and are all gone when it answers.
//
// The plug-in's private copy uses the libntl.so this test links, so seeding
// NTL here seeds the plug-in's bases too: a call through the host and
// NTL::ProbPrime here can be given the same stream and compared.
#include <gmp.h>
#include <gtest/gtest.h>
#include <stdint.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <NTL/ZZ.h>

#include "rbhost/host.h"

#ifdef __linux__
#include <sched.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace {

using rbhost::Host;
using rbhost::Value;

NTL::ZZ PowerOfTwoPlus(long e, long add) {
  NTL::ZZ z;
  NTL::power2(z, e);
  return z + add;
}

NTL::ZZ Decimal(const char* text) { return NTL::conv<NTL::ZZ>(text); }

std::string Text(const NTL::ZZ& z) {
  std::ostringstream out;
  out << z;
  return out.str();
}

// p (2p - 1), p = 1 mod 4, both prime, a strong pseudoprime to base 2 with
// about a fifth of all bases strong liars; 1028 bits.
NTL::ZZ LiarRich1028() {
  const NTL::ZZ p = Decimal(
      "27218764014563241316663265961303647126491429376953247470508068934374856057582292293245449"
      "143137273476438095059071126393885689971627965964760145377933966197");
  return p * (2 * p - 1);
}

// GMP's own test (Baillie-PSW and 50 Miller-Rabin rounds) on |n|.
bool GmpSaysPrime(const NTL::ZZ& n) {
  mpz_t m;
  mpz_init_set_str(m, Text(NTL::abs(n)).c_str(), 10);
  const bool prime = mpz_probab_prime_p(m, 50) > 0;
  mpz_clear(m);
  return prime;
}

struct Row {
  const char* label;
  NTL::ZZ n;
};

std::vector<Row> DifferentialRows() {
  const NTL::ZZ m521 = PowerOfTwoPlus(521, -1), m607 = PowerOfTwoPlus(607, -1);
  const NTL::ZZ p514 = Decimal(
      "27218764014563241316663265961303647126491429376953247470508068934374856057582292293245449"
      "143137273476438095059071126393885689971627965964760145377933966197");
  return {
      // primes
      {"7", NTL::ZZ(7)},
      {"2^31 - 1", PowerOfTwoPlus(31, -1)},
      {"2^32 - 5", PowerOfTwoPlus(32, -5)},
      {"2^32 + 15", PowerOfTwoPlus(32, 15)},
      {"2^61 - 1", PowerOfTwoPlus(61, -1)},
      {"2^63 - 25", PowerOfTwoPlus(63, -25)},
      {"2^63 + 29", PowerOfTwoPlus(63, 29)},
      {"2^64 - 59", PowerOfTwoPlus(64, -59)},
      {"2^64 + 13", PowerOfTwoPlus(64, 13)},
      {"2^89 - 1", PowerOfTwoPlus(89, -1)},
      {"2^127 - 1", PowerOfTwoPlus(127, -1)},
      {"10^100 + 267", NTL::power(NTL::ZZ(10), 100) + 267},
      {"2^521 - 1", m521},
      {"2^607 - 1", m607},
      {"p of 514 bits", p514},
      {"2p - 1 of 515 bits", 2 * p514 - 1},
      {"2^1279 - 1", PowerOfTwoPlus(1279, -1)},
      {"2^2203 - 1", PowerOfTwoPlus(2203, -1)},
      {"-(2^127 - 1)", -PowerOfTwoPlus(127, -1)},
      {"-(2^1279 - 1)", -PowerOfTwoPlus(1279, -1)},
      // Carmichael numbers
      {"561", NTL::ZZ(561)},
      {"41041", NTL::ZZ(41041)},
      {"825265", NTL::ZZ(825265)},
      {"3215031751 (also spsp to bases 2, 3, 5, 7)", NTL::ZZ(3215031751L)},
      // strong pseudoprimes to base 2
      {"2047", NTL::ZZ(2047)},
      {"3277", NTL::ZZ(3277)},
      {"4033", NTL::ZZ(4033)},
      {"4681", NTL::ZZ(4681)},
      {"8321", NTL::ZZ(8321)},
      {"3825123056546413051 (spsp to bases 2 to 23)", Decimal("3825123056546413051")},
      {"318665857834031151167461 (spsp to bases 2 to 37)", Decimal("318665857834031151167461")},
      {"2^1277 - 1", PowerOfTwoPlus(1277, -1)},
      {"2^2048 + 1", PowerOfTwoPlus(2048, 1)},
      {"2^4096 + 1", PowerOfTwoPlus(4096, 1)},
      {"p (2p - 1), 1028 bits", LiarRich1028()},
      {"-2047", NTL::ZZ(-2047)},
      {"-(2^1277 - 1)", -PowerOfTwoPlus(1277, -1)},
      // products of two large primes, and other composites near word sizes
      {"(2^521 - 1)(2^607 - 1)", m521 * m607},
      {"(2^61 - 1)(2^89 - 1)", PowerOfTwoPlus(61, -1) * PowerOfTwoPlus(89, -1)},
      {"p (2^521 - 1)", p514 * m521},
      {"2^32 + 1", PowerOfTwoPlus(32, 1)},
      {"2^63 - 1", PowerOfTwoPlus(63, -1)},
      {"2^63 + 1", PowerOfTwoPlus(63, 1)},
      {"2^64 - 1", PowerOfTwoPlus(64, -1)},
      {"2^64 + 1", PowerOfTwoPlus(64, 1)},
      {"0", NTL::ZZ(0)},
      {"1", NTL::ZZ(1)},
      {"-1", NTL::ZZ(-1)},
  };
}

// Every row, for 1, 2, 10 and 40 trials: above 2^64 the answer is NTL's
// ProbPrime's with the same stream, and NTL's stream goes on from where
// ProbPrime leaves it; below 2^64 it is GMP's (certain there) and nothing is
// drawn. A prime is "1" for every trial count; a composite above 2^64 is "0"
// from 10 trials on (a strong pseudoprime to base 2 can pass one or two random
// rounds: about one base in four or five is a strong liar of some of them).
TEST(PrimeDifferential, AnswersAgreeWithGmpAndWithProbPrime) {
  Host h(ARQ_PLUGIN_PATH);
  long seed = 1;
  for (const Row& row : DifferentialRows()) {
    const bool prime = GmpSaysPrime(row.n);
    const std::string text = Text(row.n);
    for (int trials : {1, 2, 10, 40}) {
      SCOPED_TRACE(std::string(row.label) + ", " + std::to_string(trials) + " trials");
      ++seed;
      NTL::SetSeed(NTL::ZZ(seed));
      const bool certain = NTL::NumBits(row.n) <= 64;
      const bool want = certain ? prime : NTL::ProbPrime(NTL::abs(row.n), trials) != 0;
      const unsigned long wantNext = NTL::RandomWord();
      NTL::SetSeed(NTL::ZZ(seed));
      const Value got = h.call("ArqisItPrime", {text, trials});
      const unsigned long gotNext = NTL::RandomWord();
      EXPECT_EQ(got, Value(want ? "1" : "0"));
      EXPECT_EQ(gotNext, wantNext);
      if (prime || certain || trials >= 10) {
        EXPECT_EQ(got, Value(prime ? "1" : "0"));
      }
    }
  }
}

// A composite whose random rounds decide: with one or two trials it passes
// for some seeds and not for others, exactly where NTL's ProbPrime does.
TEST(PrimeDifferential, WhichBasesAreDrawnDecidesAsInProbPrime) {
  Host h(ARQ_PLUGIN_PATH);
  const NTL::ZZ n = LiarRich1028();
  const std::string text = Text(n);
  int passed = 0, failed = 0;
  for (int trials : {1, 2, 3}) {
    for (long seed = 100; seed < 124; ++seed) {
      SCOPED_TRACE("trials " + std::to_string(trials) + ", seed " + std::to_string(seed));
      NTL::SetSeed(NTL::ZZ(seed));
      const bool want = NTL::ProbPrime(n, trials) != 0;
      const unsigned long wantNext = NTL::RandomWord();
      NTL::SetSeed(NTL::ZZ(seed));
      EXPECT_EQ(h.call("ArqisItPrime", {text, trials}), Value(want ? "1" : "0"));
      EXPECT_EQ(NTL::RandomWord(), wantNext);
      (want ? passed : failed) += 1;
    }
  }
  EXPECT_GT(passed, 0);
  EXPECT_GT(failed, 0);
}

TEST(PrimeDifferential, LastIsTestedOnEveryCore) {
  Host h(ARQ_PLUGIN_PATH);
  h.call("ArqsetPrecision", {700});
  h.call("Arqpow", {"2", "2203"});
  h.call("Arqsub", {"last", "1"});
  EXPECT_EQ(h.call("ArqisItPrime", {"last", 10}), Value("1"));
  EXPECT_EQ(h.call("Arqadd", {"last", "1"}), Value("2"));
  h.call("Arqpow", {"2", "2203"});
  h.call("Arqsub", {"1", "last"});
  EXPECT_EQ(h.call("ArqisItPrime", {"last", 10}), Value("1")) << "the magnitude of 1 - 2^2203";
  h.call("Arqpow", {"2", "1277"});
  h.call("Arqsub", {"last", "1"});
  EXPECT_EQ(h.call("ArqisItPrime", {"last", 10}), Value("0"));
  EXPECT_EQ(h.call("Arqadd", {"last", "1"}), Value("1"));
}

#ifdef __linux__

std::set<long> Tasks() {
  std::set<long> ids;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) {
    ids.insert(std::stol(e.path().filename().string()));
  }
  return ids;
}

// The blocked-signal mask of a live thread; false once it is exiting or gone.
// The kernel reads the signal fields under the thread's signal lock, and an
// exiting thread that has lost it shows an empty mask and a SigQ limit of 0.
bool BlockedSignals(long tid, uint64_t& mask) {
  std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
  std::string line;
  bool locked = false;
  while (std::getline(status, line)) {
    if (line.rfind("SigQ:", 0) == 0) locked = line.substr(line.find('/') + 1) != "0";
    if (line.rfind("SigBlk:", 0) == 0) {
      mask = std::stoull(line.substr(7), nullptr, 16);
      return locked;
    }
  }
  return false;
}

int UsableCores() {
  cpu_set_t set;
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

bool Blocked(uint64_t mask, int signal) { return (mask >> (signal - 1)) & 1; }

// While a long test runs, a watcher sees its round threads, each with
// SIGINT and SIGALRM blocked; after every call, and after the plug-in is
// unloaded, the threads are the ones there were before.
TEST(PrimeThreads, RoundThreadsBlockSignalsAndNoneOutlivesACall) {
  if (UsableCores() < 2) GTEST_SKIP() << "one usable core: the rounds run on the calling thread";
  // A sanitizer's runtime starts a thread of its own with the first thread:
  // start one first, so that it is among the threads there were before.
  std::thread([] {}).join();
  const std::set<long> before = Tasks();
  {
    Host h(ARQ_PLUGIN_PATH);
    EXPECT_EQ(Tasks(), before);
    const std::string prime = Text(PowerOfTwoPlus(4423, -1));
    const std::string spsp = Text(PowerOfTwoPlus(4421, -1));  // composite, passes base 2
    size_t seenThreads = 0;
    bool allBlocked = true;
    for (int attempt = 0; attempt < 20 && seenThreads == 0; ++attempt) {
      std::atomic<bool> done{false};
      std::thread watcher([&] {
        const long self = static_cast<long>(gettid());
        std::set<long> seen;
        while (!done.load()) {
          for (long tid : Tasks()) {
            if (before.count(tid) != 0 || tid == self) continue;
            uint64_t mask = 0;
            if (!BlockedSignals(tid, mask)) continue;  // already gone
            seen.insert(tid);
            if (!Blocked(mask, SIGINT) || !Blocked(mask, SIGALRM)) allBlocked = false;
          }
        }
        seenThreads = seen.size();
      });
      EXPECT_EQ(h.call("ArqisItPrime", {prime, 60}), Value("1"));
      done = true;
      watcher.join();
      EXPECT_EQ(Tasks(), before) << "every round thread is joined before the answer";
    }
    EXPECT_GT(seenThreads, 0u) << "the rounds ran on threads of their own";
    EXPECT_TRUE(allBlocked) << "a round thread could take the host's SIGINT or SIGALRM";

    // The first witness ends the wave: a composite that passes trial division
    // and base 2, with many trials, answers at once and leaves no thread.
    EXPECT_EQ(h.call("ArqisItPrime", {spsp, 1000}), Value("0"));
    EXPECT_EQ(Tasks(), before);
    EXPECT_EQ(h.call("ArqisItPrime", {Text(PowerOfTwoPlus(4096, 1)), 64}), Value("0"));
    EXPECT_EQ(Tasks(), before);
  }
  EXPECT_EQ(Tasks(), before) << "nothing runs after the plug-in is unloaded";
}

#endif

}  // namespace
