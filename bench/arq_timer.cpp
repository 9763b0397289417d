// SPDX-License-Identifier: LGPL-3.0-or-later
// The plug-in's timer: the benchmark's cases through the stand-in host, so
// each figure covers what a program sees (argument intake, the computation,
// rendering and the host string handed back). Standard library and GMP
// only, so one program measures the 64-bit, i386 and Win32 builds alike. The
// plug-in is loaded as arq loads it, once a process; loading is not timed.
// The modes are bench/driver.h's, and:
//
//   arq_timer [--plugin=PATH] [--methods=...|--cases=...] [--digits=...] [--min-time=S]
//             [--results-out=FILE] [--host-overhead] [--minimal-host]
//   arq_timer --serve | --run [--count=N] | --first-call | --list-cases
//   arq_timer --prime-call --number=2^86243-1 [--trials=10] [--min-time=S] [--most=N]
//   arq_timer --gmp-mul [--digits=...] [--min-time=S]
//   arq_timer --version
//
// --host-overhead first prints the line of "host_call_overhead", calls of
// ArqgetPrecision: the host's own cost a call.
//
// --minimal-host calls the handlers through bench/minimal_host.h instead of
// the stand-in host (rbhost::Host): the plug-in's own time with the least a
// host can do around it, in every build alike; the stand-in host's figures
// minus these are its own cost. The modes of the table, --serve, --run and
// --first-call work the same way.
//
// --prime-call times ArqisItPrime on one number (bench::NumberText's form),
// for the prime test's measurement under taskset: it prints "cpus<TAB>N",
// the CPUs the process may run on, "digits<TAB>D", then
// "seconds<TAB>answer" per call, calls repeated until they took --min-time
// in all (one call by default), at most --most of them.
//
// --gmp-mul times GMP's own multiplication (mpz_mul) of two numbers of the
// plug-in's bits at each precision, the limit a build's GMP sets:
// "gmp-mul<TAB>digits<TAB>seconds-per-call<TAB>calls<TAB>bits".
//
// Built with the allocation counter (the target arq_timer_counting; not on
// Windows), each line has two more fields: the heap allocations a call makes
// in the plug-in's own code and in the host's entry points it calls, in the
// steady state: after the untimed first call and the timed ones, a run of
// kCountRuns[0] calls and one of kCountRuns[1], the difference of their
// counts over the difference of their calls (what a run makes once drops
// out). The plain arq_timer has no counter, so its times carry none of its
// cost.
#ifdef __linux__
#include <sched.h>
#endif
#include <gmp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/cases.h"
#include "bench/driver.h"
#include "bench/host_arguments.h"
#include "bench/minimal_host.h"
#include "methods/method_list.h"
#include "rbhost/host.h"
#ifdef ARQ_COUNT_ALLOCATIONS
#include "rbhost/alloc_count.h"
#endif

#ifndef ARQ_PLUGIN_PATH
#define ARQ_PLUGIN_PATH "ArqPlugin.so"
#endif

namespace {

using arq::method_list::MethodRow;

rbhost::Host* host = nullptr;

void UsePrecision(int digits) {
  if (host->call("ArqgetPrecision").integer != digits) host->call("ArqsetPrecision", {digits});
}

#ifdef ARQ_COUNT_ALLOCATIONS
// The two runs whose difference gives the allocations of one call; slower
// calls (over kSlowCall seconds) use the second pair.
constexpr long kCountRuns[2] = {2, 10};
constexpr long kSlowCountRuns[2] = {1, 3};
constexpr double kSlowCall = 0.01;
#endif

// One case at one precision through the host.
struct Workspace {
  const bench::Case& c;
  int digits;
  std::vector<rbhost::Value> args;
  rbhost::Value answer;

  Workspace(const bench::Case& kase, int d, int) : c(kase), digits(d), args(bench::HostArguments(kase, d)) {
    UsePrecision(d);
  }
  void Prepare() { UsePrecision(digits); }

  const char* Call(const MethodRow&) {
    answer = host->call(c.method, args);
    switch (answer.type) {
      case rbhost::Type::String: return answer.text.c_str();
      case rbhost::Type::Boolean: return answer.boolean ? "True" : "False";
      default: return "Err# answers no String or Boolean";
    }
  }

  std::string Extra(double secondsPerCall) {
#ifdef ARQ_COUNT_ALLOCATIONS
    const long* runs = secondsPerCall > kSlowCall ? kSlowCountRuns : kCountRuns;
    rbhost::AllocationCounts made[2];
    for (int k = 0; k < 2; ++k) {
      const rbhost::AllocationCounts before = rbhost::CurrentAllocations();
      for (long i = 0; i < runs[k]; ++i) host->call(c.method, args);
      made[k] = rbhost::AllocationsBetween(before, rbhost::CurrentAllocations());
    }
    const double calls = static_cast<double>(runs[1] - runs[0]);
    char text[64];
    std::snprintf(text, sizeof text, "\t%.4g\t%.4g",
                  (static_cast<double>(made[1].plugin) - static_cast<double>(made[0].plugin)) / calls,
                  (static_cast<double>(made[1].host) - static_cast<double>(made[0].host)) / calls);
    return text;
#else
    (void)secondsPerCall;
    return "";
#endif
  }
};

// One case at one precision through the minimal host (--minimal-host): the
// handler called by its pointer, the arguments made once.
bench::MinimalHost* minimal = nullptr;

void UseMinimalPrecision(int digits) {
  auto get = reinterpret_cast<int32_t (*)()>(minimal->Find("ArqgetPrecision")->handler);
  if (get() != digits) reinterpret_cast<void (*)(int32_t)>(minimal->Find("ArqsetPrecision")->handler)(digits);
}

struct MinimalWorkspace {
  const bench::Case& c;
  int digits;
  const bench::MinimalHost::Method* m;
  std::vector<HostString> strings;
  int32_t integer = 0;
  std::string answer;

  MinimalWorkspace(const bench::Case& kase, int d, int) : c(kase), digits(d), m(minimal->Find(kase.method)) {
    for (const rbhost::Value& v : bench::HostArguments(kase, d)) {
      if (v.type == rbhost::Type::Integer)
        integer = v.integer;
      else
        strings.push_back(minimal->Argument(v.text));
    }
    UseMinimalPrecision(d);
  }
  void Prepare() { UseMinimalPrecision(digits); }
  std::string Extra(double) { return ""; }

  const char* Call(const MethodRow&) {
    using S = bench::MinimalHost::Shape;
    minimal->BeginCall();
    void* f = m->handler;
    switch (m->shape) {
      case S::None: return Text(reinterpret_cast<HostString (*)()>(f)());
      case S::S_S: return Text(reinterpret_cast<HostString (*)(HostString)>(f)(strings[0]));
      case S::SS_S: return Text(reinterpret_cast<HostString (*)(HostString, HostString)>(f)(strings[0], strings[1]));
      case S::SI_S: return Text(reinterpret_cast<HostString (*)(HostString, int32_t)>(f)(strings[0], integer));
      case S::S_B: return reinterpret_cast<bool (*)(HostString)>(f)(strings[0]) ? "True" : "False";
      case S::SS_B:
        return reinterpret_cast<bool (*)(HostString, HostString)>(f)(strings[0], strings[1]) ? "True" : "False";
      default: return "Err# a shape the minimal host does not call";
    }
  }
  const char* Text(HostString s) {
    answer = bench::MinimalHost::TextOf(s);
    return answer.c_str();
  }
};

// The minimal host's own cost a call: ArqgetPrecision by its pointer, no
// strings, in batches between readings of the clock.
void MinimalHostOverhead(double minTime) {
  auto get = reinterpret_cast<int32_t (*)()>(minimal->Find("ArqgetPrecision")->handler);
  constexpr long kBatch = 1000;
  long calls = 0;
  double total = 0;
  volatile int32_t sink = 0;
  auto start = std::chrono::steady_clock::now();
  do {
    for (long i = 0; i < kBatch; ++i) {
      minimal->BeginCall();
      sink = sink + get();
    }
    calls += kBatch;
    total = bench::SecondsSince(start);
  } while (total < minTime);
  std::printf("host_call_overhead\t0\t%.6g\t%ld\t-\n", total / calls, calls);
  std::fflush(stdout);
}

int CpusAllowed() {
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
  return 0;
}

int PrimeCalls(const std::string& formula, int trials, double minTime, long most) {
  std::string text;
  if (!bench::NumberText(formula, text)) {
    std::fprintf(stderr, "arq_timer: --number=%s is not a product of 2^P[-C] or integer terms\n", formula.c_str());
    return 2;
  }
  host->call("ArqsetPrecision", {static_cast<int>(std::min<size_t>(text.size(), 30000))});
  std::vector<rbhost::Value> args = {rbhost::Value::String(text), rbhost::Value::Integer(trials)};
  std::printf("cpus\t%d\ndigits\t%zu\n", CpusAllowed(), text.size());
  std::fflush(stdout);
  double total = 0;
  for (long i = 0; i < std::max(most, 1L) && (i == 0 || total < minTime); ++i) {
    auto start = std::chrono::steady_clock::now();
    rbhost::Value r = host->call("ArqisItPrime", args);
    double s = bench::SecondsSince(start);
    total += s;
    std::printf("%.9g\t%s\n", s, r.type == rbhost::Type::String ? r.text.c_str() : "?");
    std::fflush(stdout);
  }
  return 0;
}

void HostOverhead(double minTime) {
  long calls = 0;
  double total = 0;
  auto start = std::chrono::steady_clock::now();
  // Batches of calls between readings of the clock, whose own cost (large
  // under Wine) would otherwise count as the host's.
  constexpr long kBatch = 1000;
  do {
    for (long i = 0; i < kBatch; ++i) host->call("ArqgetPrecision");
    calls += kBatch;
    total = bench::SecondsSince(start);
  } while (total < minTime);
  std::printf("host_call_overhead\t0\t%.6g\t%ld\t-\n", total / calls, calls);
  std::fflush(stdout);
}

// GMP's multiplication at the plug-in's bits: random operands (fixed seed),
// the product into a number made once.
int GmpMultiplications(const std::vector<int>& digits, double minTime) {
  gmp_randstate_t random;
  gmp_randinit_default(random);
  gmp_randseed_ui(random, 20261230);
  mpz_t a, b, p;
  mpz_inits(a, b, p, nullptr);
  for (int d : digits) {
    const unsigned long bits = static_cast<unsigned long>(bench::PluginBits(d));
    mpz_urandomb(a, random, bits);
    mpz_urandomb(b, random, bits);
    mpz_setbit(a, bits - 1);
    mpz_setbit(b, bits - 1);
    mpz_mul(p, a, b);
    long calls = 0;
    double total = 0;
    long batch = 1;
    auto start = std::chrono::steady_clock::now();
    do {
      for (long i = 0; i < batch; ++i) mpz_mul(p, a, b);
      calls += batch;
      total = bench::SecondsSince(start);
      if (total < 1e-4) batch *= 2;
    } while (total < minTime);
    std::printf("gmp-mul\t%d\t%.6g\t%ld\t%lu\n", d, total / calls, calls, bits);
    std::fflush(stdout);
  }
  mpz_clears(a, b, p, nullptr);
  gmp_randclear(random);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string plugin = bench::TakeFlag(argc, argv, "plugin", ARQ_PLUGIN_PATH);
  bool primeCall = bench::TakeSwitch(argc, argv, "prime-call");
  bench::DriverOptions o = bench::TakeDriverOptions(argc, argv, primeCall ? 0.0 : 0.2);
  bool version = bench::TakeSwitch(argc, argv, "version");
  bool overhead = bench::TakeSwitch(argc, argv, "host-overhead");
  bool minimalHost = bench::TakeSwitch(argc, argv, "minimal-host");
  bool gmpMul = bench::TakeSwitch(argc, argv, "gmp-mul");
  std::string number = bench::TakeFlag(argc, argv, "number", "");
  int trials = std::atoi(bench::TakeFlag(argc, argv, "trials", "10").c_str());
  long most = std::atol(bench::TakeFlag(argc, argv, "most", "100").c_str());
  bench::Selection sel = bench::Select(argc, argv);
  if (!sel.ok || argc > 1) {
    std::fprintf(stderr, "arq_timer: %s\n",
                 sel.ok ? ("unknown argument " + std::string(argv[1])).c_str() : sel.error.c_str());
    return 2;
  }
  if (version) {
#ifdef ARQ_COUNT_ALLOCATIONS
    std::printf("GMP %s, %d-bit limbs, allocations counted\n", gmp_version, GMP_LIMB_BITS);
#else
    std::printf("GMP %s, %d-bit limbs\n", gmp_version, GMP_LIMB_BITS);
#endif
    return 0;
  }
  if (gmpMul) return GmpMultiplications(sel.digits, o.minTime);
  if (o.mode == bench::DriverMode::kList) {
    bench::ListCases(sel);
    return 0;
  }
  if (minimalHost) {
    static bench::MinimalHost only;
    std::string error;
    if (!only.Load(plugin, error)) {
      std::fprintf(stderr, "arq_timer: cannot load %s: %s\n", plugin.c_str(), error.c_str());
      return 1;
    }
    minimal = &only;
    for (const bench::Case* c : sel.cases)
      if (!only.Find(c->method)) std::fprintf(stderr, "arq_timer: %s is not registered\n", c->method.c_str());
    if (overhead && o.mode == bench::DriverMode::kTable)
      MinimalHostOverhead(o.minTime > 0 ? o.minTime : 0.05);
    auto rowOf = [](const bench::Case* c) -> const MethodRow* {
      const bench::MinimalHost::Method* m = minimal->Find(c->method);
      return m != nullptr && m->shape != bench::MinimalHost::Shape::Unknown ? arq::method_list::Find(c->method.c_str())
                                                                            : nullptr;
    };
    return bench::RunDriver<MinimalWorkspace>("arq_timer", sel, o, 0, rowOf);
  }
  std::unique_ptr<rbhost::Host> loaded;
  try {
    loaded = std::make_unique<rbhost::Host>(plugin);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "arq_timer: cannot load %s: %s\n", plugin.c_str(), e.what());
    return 1;
  }
  host = loaded.get();
#ifdef ARQ_COUNT_ALLOCATIONS
  if (!rbhost::AllocationCountingActive()) {
    std::fprintf(stderr, "arq_timer: the allocation counter is not in place\n");
    return 1;
  }
#endif
  if (primeCall) return PrimeCalls(number, trials, o.minTime, most);
  // A method of the list the loaded plug-in does not register is named, and
  // its cases answer "missing".
  for (const bench::Case* c : sel.cases)
    if (!host->find(c->method)) std::fprintf(stderr, "arq_timer: %s is not registered\n", c->method.c_str());
  if (overhead && o.mode == bench::DriverMode::kTable) HostOverhead(o.minTime);
  auto rowOf = [](const bench::Case* c) -> const MethodRow* {
    return host->find(c->method) ? arq::method_list::Find(c->method.c_str()) : nullptr;
  };
  return bench::RunDriver<Workspace>("arq_timer", sel, o, 0, rowOf);
}
