// SPDX-License-Identifier: LGPL-3.0-or-later
// Times the benchmark's cases through the stand-in host with nothing but the
// standard library, so that one program measures the 64-bit, i386 and Win32
// builds alike (Google Benchmark is not cross-built). The plug-in is loaded
// as arq loads it; each (case, digits) gets one untimed call first (it fills
// what is cached per precision), then calls repeated until they took the
// minimum time.
//
//   arq_timer [--plugin=PATH] [--methods=...] [--digits=...] [--min-time=S]
//   arq_timer --serve [--plugin=PATH]
//   arq_timer --list-cases [--methods=...] [--digits=...]
//   arq_timer --version
//
// Prints "label<TAB>digits<TAB>seconds-per-call<TAB>calls<TAB>answer-hash"
// per case; the hash (FNV-1a, 64 bits, of the answer's bytes) lets builds be
// compared answer for answer. "error" replaces the time when the case answers
// an error text or no String.
//
// --serve reads lines "LABEL DIGITS MIN-TIME" from standard input and answers
// each with one such line, so that a driver can interleave several builds
// case by case without starting a process (or Wine) for each; an empty line
// or end of input ends it.
//
// Built with the allocation counter (the target arq_timer_counting; not on
// Windows), each line has two more fields: the heap allocations a call makes
// in the plug-in's own code and in the host's entry points it calls, in the
// steady state: after the untimed first call and the timed ones, a run of
// kCountRuns[0] calls and one of kCountRuns[1], the difference of their
// counts over the difference of their calls (what a run makes once drops
// out). The plain arq_timer has no counter, so its times carry none of its
// cost.
#include <gmp.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/cases.h"
#include "bench/host_arguments.h"
#include "rbhost/host.h"
#ifdef ARQ_COUNT_ALLOCATIONS
#include "rbhost/alloc_count.h"
#endif

#ifndef ARQ_PLUGIN_PATH
#define ARQ_PLUGIN_PATH "ArqPlugin.so"
#endif

namespace {

uint64_t Fnv1a(const std::string& s) {
  uint64_t h = 14695981039346656037ULL;
  for (unsigned char ch : s) {
    h ^= ch;
    h *= 1099511628211ULL;
  }
  return h;
}

// (case label, digits) pairs that had their untimed first call.
std::set<std::pair<std::string, int>> warmed;

#ifdef ARQ_COUNT_ALLOCATIONS
// The two runs whose difference gives the allocations of one call; slower
// calls (over kSlowCall seconds) use the second pair.
constexpr long kCountRuns[2] = {2, 10};
constexpr long kSlowCountRuns[2] = {1, 3};
constexpr double kSlowCall = 0.01;

// "\tplugin\thost": allocations per call in the steady state.
std::string CountAllocations(rbhost::Host& host, const bench::Case& c, const std::vector<rbhost::Value>& args,
                             double secondsPerCall) {
  const long* runs = secondsPerCall > kSlowCall ? kSlowCountRuns : kCountRuns;
  rbhost::AllocationCounts made[2];
  for (int k = 0; k < 2; ++k) {
    const rbhost::AllocationCounts before = rbhost::CurrentAllocations();
    for (long i = 0; i < runs[k]; ++i) host.call(c.method, args);
    made[k] = rbhost::AllocationsBetween(before, rbhost::CurrentAllocations());
  }
  const double calls = static_cast<double>(runs[1] - runs[0]);
  char text[64];
  std::snprintf(text, sizeof text, "\t%.4g\t%.4g",
                (static_cast<double>(made[1].plugin) - static_cast<double>(made[0].plugin)) / calls,
                (static_cast<double>(made[1].host) - static_cast<double>(made[0].host)) / calls);
  return text;
}
#endif

// One line for a case at a precision.
std::string Time(rbhost::Host& host, const bench::Case& c, int digits, double minTime) {
  char line[512];
  if (!host.find(c.method)) {
    std::snprintf(line, sizeof line, "%s\t%d\tmissing\t0\t-", c.label.c_str(), digits);
    return line;
  }
  if (host.call("ArqgetPrecision").integer != digits) host.call("ArqsetPrecision", {digits});
  const std::vector<rbhost::Value> args = bench::HostArguments(c, digits);
  rbhost::Value r;
  if (warmed.insert({c.label, digits}).second) r = host.call(c.method, args);
  long calls = 0;
  double total = 0;
  auto start = std::chrono::steady_clock::now();
  do {
    r = host.call(c.method, args);
    ++calls;
    total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  } while (total < minTime);
  const bool bad = r.type != rbhost::Type::String || r.text.compare(0, 4, "Err#") == 0;
  const uint64_t hash = Fnv1a(r.type == rbhost::Type::String ? r.text : "?");
  if (bad)
    std::snprintf(line, sizeof line, "%s\t%d\terror\t%ld\t%016llx", c.label.c_str(), digits, calls,
                  static_cast<unsigned long long>(hash));
  else
    std::snprintf(line, sizeof line, "%s\t%d\t%.6g\t%ld\t%016llx", c.label.c_str(), digits, total / calls, calls,
                  static_cast<unsigned long long>(hash));
#ifdef ARQ_COUNT_ALLOCATIONS
  return line + CountAllocations(host, c, args, total / calls);
#else
  return line;
#endif
}

int Serve(rbhost::Host& host) {
  std::string text;
  while (std::getline(std::cin, text)) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.empty()) break;
    std::istringstream in(text);
    std::string label;
    int digits = 0;
    double minTime = 0;
    in >> label >> digits >> minTime;
    const bench::Case* c = bench::FindCase(label);
    if (!in || c == nullptr || digits < 1 || digits > 30000) {
      std::printf("%s\t%d\tbad-request\t0\t-\n", label.c_str(), digits);
    } else {
      try {
        std::printf("%s\n", Time(host, *c, digits, minTime).c_str());
      } catch (const std::exception& e) {
        std::printf("%s\t%d\tfailed\t0\t-\n", label.c_str(), digits);
        std::fprintf(stderr, "arq_timer: %s\n", e.what());
      }
    }
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string plugin = bench::TakeFlag(argc, argv, "plugin", ARQ_PLUGIN_PATH);
  double minTime = std::atof(bench::TakeFlag(argc, argv, "min-time", "0.2").c_str());
  bool serve = bench::TakeSwitch(argc, argv, "serve");
  bool version = bench::TakeSwitch(argc, argv, "version");
  bool list = bench::TakeSwitch(argc, argv, "list-cases");
  bench::Selection sel = bench::Select(argc, argv);
  if (!sel.ok || argc > 1) {
    std::fprintf(stderr, "arq_timer: %s\n", sel.ok ? ("unknown argument " + std::string(argv[1])).c_str()
                                                    : sel.error.c_str());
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
  if (list) {
    bench::ListCases(sel);
    return 0;
  }
  std::unique_ptr<rbhost::Host> host;
  try {
    host = std::make_unique<rbhost::Host>(plugin);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "arq_timer: cannot load %s: %s\n", plugin.c_str(), e.what());
    return 1;
  }
#ifdef ARQ_COUNT_ALLOCATIONS
  if (!rbhost::AllocationCountingActive()) {
    std::fprintf(stderr, "arq_timer: the allocation counter is not in place\n");
    return 1;
  }
#endif
  if (serve) return Serve(*host);
  for (const bench::Case* c : sel.cases) {
    for (int d : sel.digits) {
      try {
        std::printf("%s\n", Time(*host, *c, d, minTime).c_str());
      } catch (const std::exception& e) {
        std::printf("%s\t%d\tfailed\t0\t-\n", c->label.c_str(), d);
        std::fprintf(stderr, "arq_timer: %s\n", e.what());
      }
      std::fflush(stdout);
    }
  }
  return 0;
}
