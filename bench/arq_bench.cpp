// SPDX-License-Identifier: LGPL-3.0-or-later
// Times the plug-in's value-returning methods through the stand-in host, so
// each figure covers what a program sees: argument intake, the computation,
// rendering and the host string handed back. One Host for the whole process;
// loading is not measured.
//
//   arq_bench [--methods=Arqsin,...] [--digits=16,100] [--plugin=PATH]
//             [--results-out=FILE] [--host-overhead] [benchmark flags]
//   arq_bench --list-cases [--methods=...] [--digits=...]
//   arq_bench --first-call --methods=M --digits=D   (one timed call, see below)
//   arq_bench --run --methods=M --digits=D [--count=N]   (driver for profilers)
//   arq_bench --prime-call --number=2^86243-1 [--trials=10] [--min-time=S] [--most=N]
//   arq_bench --version
//
// --first-call times the first call at a new precision, cache fills and all:
// one untimed call of the case at 10 digits (the code paths, the libraries'
// start-up), then ArqsetPrecision(D) and one timed call. It prints
// "label<TAB>digits<TAB>seconds" per case; run it in a fresh process.
//
// --prime-call times ArqisItPrime on one number (bench::NumberText's form),
// for the prime test's measurement under taskset: it prints "cpus<TAB>N",
// the CPUs the process may run on, "digits<TAB>D", then "seconds<TAB>answer" per call, calls
// repeated until they took --min-time in all (one call by default), at most
// --most of them.
#include <benchmark/benchmark.h>
#ifdef __linux__
#include <sched.h>
#endif
#include <chrono>
#include <gmp.h>
#include <NTL/version.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/cases.h"
#include "bench/host_arguments.h"
#include "rbhost/host.h"

#ifndef ARQ_PLUGIN_PATH
#define ARQ_PLUGIN_PATH "ArqPlugin.so"
#endif

namespace {

void UsePrecision(rbhost::Host& host, int digits) {
  if (host.call("ArqgetPrecision").integer != digits) host.call("ArqsetPrecision", {digits});
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Writes the time and text of a case's warm-up call for bench/compare.
// Empty on success; otherwise why the case cannot be measured.
std::string Record(const bench::Case& c, int digits, double seconds, const rbhost::Value& r, FILE* results) {
  if (r.type != rbhost::Type::String) return "answers no String";
  if (results) {
    std::fprintf(results, "%s\t%d\t%.9g\t%s\n", c.label.c_str(), digits, seconds, r.text.c_str());
    std::fflush(results);
  }
  if (r.text.compare(0, 4, "Err#") == 0) return r.text;
  return "";
}

int Drive(rbhost::Host& host, const bench::Selection& sel, long count) {
  for (const bench::Case* c : sel.cases) {
    if (!host.find(c->method)) continue;
    for (int d : sel.digits) {
      UsePrecision(host, d);
      std::vector<rbhost::Value> args = bench::HostArguments(*c, d);
      for (long i = 0; i < count; ++i) host.call(c->method, args);
    }
  }
  return 0;
}

int FirstCalls(rbhost::Host& host, const bench::Selection& sel) {
  for (const bench::Case* c : sel.cases) {
    if (!host.find(c->method)) continue;
    for (int d : sel.digits) {
      const int low = d > 10 ? 10 : (d > 1 ? d - 1 : 1);
      host.call("ArqsetPrecision", {low});
      host.call(c->method, bench::HostArguments(*c, low));
      std::vector<rbhost::Value> args = bench::HostArguments(*c, d);
      host.call("ArqsetPrecision", {d});
      auto start = std::chrono::steady_clock::now();
      rbhost::Value r = host.call(c->method, args);
      double s = Seconds(start);
      if (r.type != rbhost::Type::String || r.text.compare(0, 4, "Err#") == 0)
        std::printf("%s\t%d\terror\n", c->label.c_str(), d);
      else
        std::printf("%s\t%d\t%.9g\n", c->label.c_str(), d, s);
      std::fflush(stdout);
    }
  }
  return 0;
}

int CpusAllowed() {
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
  return 0;
}

int PrimeCalls(rbhost::Host& host, const std::string& formula, int trials, double minTime, long most) {
  std::string text;
  if (!bench::NumberText(formula, text)) {
    std::fprintf(stderr, "arq_bench: --number=%s is not a product of 2^P[-C] or integer terms\n", formula.c_str());
    return 2;
  }
  host.call("ArqsetPrecision", {static_cast<int>(std::min<size_t>(text.size(), 30000))});
  std::vector<rbhost::Value> args = {rbhost::Value::String(text), rbhost::Value::Integer(trials)};
  std::printf("cpus\t%d\ndigits\t%zu\n", CpusAllowed(), text.size());
  std::fflush(stdout);
  double total = 0;
  for (long i = 0; i < std::max(most, 1L) && (i == 0 || total < minTime); ++i) {
    auto start = std::chrono::steady_clock::now();
    rbhost::Value r = host.call("ArqisItPrime", args);
    double s = Seconds(start);
    total += s;
    std::printf("%.9g\t%s\n", s, r.type == rbhost::Type::String ? r.text.c_str() : "?");
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string plugin = bench::TakeFlag(argc, argv, "plugin", ARQ_PLUGIN_PATH);
  std::string resultsPath = bench::TakeFlag(argc, argv, "results-out", "");
  long count = std::atol(bench::TakeFlag(argc, argv, "count", "1").c_str());
  bool list = bench::TakeSwitch(argc, argv, "list-cases");
  bool run = bench::TakeSwitch(argc, argv, "run");
  bool first = bench::TakeSwitch(argc, argv, "first-call");
  bool version = bench::TakeSwitch(argc, argv, "version");
  bool overhead = bench::TakeSwitch(argc, argv, "host-overhead");
  bool primeCall = bench::TakeSwitch(argc, argv, "prime-call");
  std::string number = bench::TakeFlag(argc, argv, "number", "");
  int trials = std::atoi(bench::TakeFlag(argc, argv, "trials", "10").c_str());
  double minTime = std::atof(bench::TakeFlag(argc, argv, "min-time", "0").c_str());
  long most = std::atol(bench::TakeFlag(argc, argv, "most", "100").c_str());
  bench::Selection sel = bench::Select(argc, argv);
  if (!sel.ok) {
    std::fprintf(stderr, "arq_bench: %s\n", sel.error.c_str());
    return 2;
  }
  if (version) {
    std::printf("NTL %s, GMP %s\n", NTL_VERSION, gmp_version);
    return 0;
  }
  if (list) {
    bench::ListCases(sel);
    return 0;
  }

  std::unique_ptr<rbhost::Host> host;
  try {
    host.reset(new rbhost::Host(plugin));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "arq_bench: cannot load %s: %s\n", plugin.c_str(), e.what());
    return 1;
  }
  for (const bench::Case* c : sel.cases)
    if (!host->find(c->method)) std::fprintf(stderr, "arq_bench: %s not registered, skipped\n", c->method.c_str());
  if (primeCall) return PrimeCalls(*host, number, trials, minTime, most);
  if (run) return Drive(*host, sel, count);
  if (first) return FirstCalls(*host, sel);

  FILE* results = resultsPath.empty() ? nullptr : std::fopen(resultsPath.c_str(), "w");
  rbhost::Host& h = *host;

  // The stand-in host's own cost per call, for reading the 16-digit figures.
  if (overhead && h.find("ArqgetPrecision")) {
    benchmark::RegisterBenchmark("host_call_overhead", [&h](benchmark::State& state) {
      for (auto _ : state) benchmark::DoNotOptimize(h.call("ArqgetPrecision"));
    });
  }
  for (const bench::Case* c : sel.cases) {
    if (!h.find(c->method)) continue;
    for (int d : sel.digits) {
      auto warmed = std::make_shared<std::optional<std::string>>();
      std::vector<rbhost::Value> args = bench::HostArguments(*c, d);
      // One untimed call first, as in every peer: it fills what is cached
      // per precision (the plug-in's pi, NTL's ln 2) and gives the result
      // text. Without it a case whose single call outlasts the minimum time
      // would report the cache fill as well.
      benchmark::RegisterBenchmark(
          (c->label + "/" + std::to_string(d)).c_str(),
          [&h, c, d, args, warmed, results](benchmark::State& state) {
            try {
              UsePrecision(h, d);
              if (!*warmed) {
                auto start = std::chrono::steady_clock::now();
                rbhost::Value r = h.call(c->method, args);
                *warmed = Record(*c, d, Seconds(start), r, results);
              }
              if (!(*warmed)->empty()) {
                state.SkipWithError((*warmed)->c_str());
                return;
              }
              for (auto _ : state) benchmark::DoNotOptimize(h.call(c->method, args));
              state.counters["digits"] = d;
            } catch (const std::exception& e) {
              state.SkipWithError(e.what());
            }
          })
          ->Unit(benchmark::kMicrosecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (results) std::fclose(results);
  return 0;
}
