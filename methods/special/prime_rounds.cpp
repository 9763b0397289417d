// SPDX-License-Identifier: LGPL-3.0-or-later
#include "methods/special/prime_rounds.h"

#include <limits.h>

#include <algorithm>
#include <atomic>

#include <gmp.h>

#include "numeric/zz_mpz.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace arq {

namespace {

// What the rounds of one call share. The threads only read n, nMinus1, m
// and k; firstWitness is the lowest index in the wave of a round that found
// a witness (LONG_MAX while none has).
struct Modulus {
  mpz_t n, nMinus1, m;  // n - 1 = 2^k m, m odd
  mp_bitcnt_t k;
  std::atomic<long> firstWitness;
};

// One round of a wave. The calling thread sets it up and frees it; the
// thread that runs the round writes only z and y.
struct Round {
  Modulus* modulus;
  long index;
  mpz_t base, z, y;
};

// A witness was found by an earlier round of the wave: this one cannot
// change the answer, and NTL would not have drawn its base.
bool Superseded(const Round& r) {
  return r.modulus->firstWitness.load(std::memory_order_relaxed) < r.index;
}

void FoundWitness(Round& r) {
  long seen = r.modulus->firstWitness.load(std::memory_order_relaxed);
  while (r.index < seen &&
         !r.modulus->firstWitness.compare_exchange_weak(seen, r.index, std::memory_order_relaxed)) {
  }
}

// NTL's MillerWitness(n, base) on GMP's integers, stopping between steps once
// an earlier round of the wave has found a witness.
void RunRound(Round& r) {
  const Modulus& s = *r.modulus;
  if (Superseded(r)) return;
  mpz_powm(r.z, r.base, s.m, s.n);
  if (mpz_cmp_ui(r.z, 1) == 0) return;
  mp_bitcnt_t j = 0;
  do {
    if (Superseded(r)) return;
    mpz_swap(r.y, r.z);
    mpz_mul(r.z, r.y, r.y);
    mpz_mod(r.z, r.z, s.n);
    ++j;
  } while (j != s.k && mpz_cmp_ui(r.z, 1) != 0);
  if (mpz_cmp_ui(r.z, 1) != 0 || mpz_cmp(r.y, s.nMinus1) != 0) FoundWitness(r);
}

#ifdef _WIN32
DWORD WINAPI RoundThread(LPVOID round) {
  RunRound(*static_cast<Round*>(round));
  return 0;
}
#else
void* RoundThread(void* round) {
  RunRound(*static_cast<Round*>(round));
  return nullptr;
}
#endif

// Runs rounds[0..count) each on a thread of its own and joins them all. A
// round whose thread cannot be started runs on the calling thread.
void RunWave(Round* rounds, int count) {
#ifdef _WIN32
  HANDLE threads[kMaxRoundThreads];
  for (int i = 0; i < count; ++i) threads[i] = CreateThread(nullptr, 0, RoundThread, &rounds[i], 0, nullptr);
  for (int i = 0; i < count; ++i) {
    if (threads[i] == nullptr) RunRound(rounds[i]);
  }
  for (int i = 0; i < count; ++i) {
    if (threads[i] == nullptr) continue;
    WaitForSingleObject(threads[i], INFINITE);
    CloseHandle(threads[i]);
  }
#else
  // The threads start with every signal blocked, so that the host's signals
  // (an interrupt, a timer) still reach the calling thread alone.
  pthread_t threads[kMaxRoundThreads];
  bool started[kMaxRoundThreads];
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  for (int i = 0; i < count; ++i) started[i] = pthread_create(&threads[i], nullptr, RoundThread, &rounds[i]) == 0;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  for (int i = 0; i < count; ++i) {
    if (!started[i]) RunRound(rounds[i]);
  }
  for (int i = 0; i < count; ++i) {
    if (started[i]) pthread_join(threads[i], nullptr);
  }
#endif
}

// One base as ProbPrime draws it: uniform in [1, n).
void DrawBase(NTL::ZZ& w, const NTL::ZZ& n) {
  do {
    NTL::RandomBnd(w, n);
  } while (NTL::IsZero(w));
}

}  // namespace

int UsableCores() {
#ifdef _WIN32
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 1;
  int count = 0;
  for (; process != 0; process &= process - 1) ++count;
  return std::max(count, 1);
#elif defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
  return static_cast<int>(std::max(sysconf(_SC_NPROCESSORS_ONLN), 1L));
#else
  return static_cast<int>(std::max(sysconf(_SC_NPROCESSORS_ONLN), 1L));
#endif
}

bool RandomRoundsPass(const NTL::ZZ& n, long numTrials, int threads) {
  threads = std::min(std::max(threads, 1), kMaxRoundThreads);
  Modulus s;
  mpz_t view;
  ViewAsMpz(view, n, true);
  mpz_init_set(s.n, view);
  mpz_init(s.nMinus1);
  mpz_sub_ui(s.nMinus1, s.n, 1);
  s.k = mpz_scan1(s.nMinus1, 0);
  mpz_init(s.m);
  mpz_tdiv_q_2exp(s.m, s.nMinus1, s.k);

  Round rounds[kMaxRoundThreads];
  for (int i = 0; i < threads; ++i) {
    rounds[i].modulus = &s;
    rounds[i].index = i;
    mpz_init(rounds[i].base);
    mpz_init(rounds[i].z);
    mpz_init(rounds[i].y);
  }

  NTL::ZZ w;
  bool witness = false;
  for (long done = 0; done < numTrials && !witness;) {
    const int count = static_cast<int>(std::min<long>(threads, numTrials - done));
    const NTL::RandomStream before = NTL::GetCurrentRandomStream();
    for (int i = 0; i < count; ++i) {
      DrawBase(w, n);
      ViewAsMpz(view, w);
      mpz_set(rounds[i].base, view);
    }
    s.firstWitness.store(LONG_MAX, std::memory_order_relaxed);
    RunWave(rounds, count);
    const long first = s.firstWitness.load(std::memory_order_relaxed);
    if (first != LONG_MAX) {
      // ProbPrime stops drawing at its first witness: draw the wave again up
      // to that base, so that the stream goes on from where it would.
      NTL::SetSeed(before);
      for (long i = 0; i <= first; ++i) DrawBase(w, n);
      witness = true;
    }
    done += count;
  }

  for (int i = 0; i < threads; ++i) {
    mpz_clear(rounds[i].base);
    mpz_clear(rounds[i].z);
    mpz_clear(rounds[i].y);
  }
  mpz_clear(s.n);
  mpz_clear(s.nMinus1);
  mpz_clear(s.m);
  return !witness;
}

bool ProbPrimeOnCores(const NTL::ZZ& n, long numTrials) {
  // The bit count first: a small n never asks the system for its cores.
  if (numTrials < 2 || NTL::NumBits(n) < kParallelPrimeBits) return NTL::ProbPrime(n, numTrials) != 0;
  const long threads = std::min<long>({static_cast<long>(UsableCores()), numTrials,
                                       static_cast<long>(kMaxRoundThreads)});
  if (threads < 2) return NTL::ProbPrime(n, numTrials) != 0;
  // ProbPrime(n, 0) is ProbPrime's trial division and base-2 round alone, and
  // draws nothing from the stream.
  return NTL::ProbPrime(n, 0) != 0 && RandomRoundsPass(n, numTrials, static_cast<int>(threads));
}

}  // namespace arq
