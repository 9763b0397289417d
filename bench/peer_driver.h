// SPDX-License-Identifier: LGPL-3.0-or-later
// The three modes of a library peer's benchmark program (mpfr_bench,
// arb_bench), over the selected cases:
//   --run          `count` calls of each case (a driver for profilers);
//   --first-call   one call at 10 digits, then one timed call at the case's
//                  digits, printed as "label<TAB>digits<TAB>seconds";
//   otherwise      Google Benchmark, after one untimed call per case that
//                  fills the library's caches and writes the result text to
//                  `results` as "label<TAB>digits<TAB>seconds<TAB>text".
// A Workspace is built from (case, digits, option) and answers Call(peer)
// with the result text; peerOf answers null for a case the peer lacks.
#ifndef ARQ_BENCH_PEER_DRIVER_H
#define ARQ_BENCH_PEER_DRIVER_H

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/cases.h"

namespace bench {

inline double SecondsSince(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

enum class PeerMode { kBenchmark, kRun, kFirstCall };

template <typename Workspace, typename Option, typename PeerOf>
int RunPeer(const Selection& sel, PeerMode mode, long count, Option option, PeerOf peerOf,
            const std::string& resultsPath, int argc, char** argv) {
  if (mode != PeerMode::kBenchmark) {
    for (const Case* c : sel.cases) {
      const auto* p = peerOf(c);
      if (!p) continue;
      for (int d : sel.digits) {
        if (mode == PeerMode::kRun) {
          Workspace w(*c, d, option);
          for (long i = 0; i < count; ++i) w.Call(*p);
          continue;
        }
        {
          Workspace low(*c, d > 10 ? 10 : d, option);
          low.Call(*p);
        }
        Workspace w(*c, d, option);
        auto start = std::chrono::steady_clock::now();
        w.Call(*p);
        std::printf("%s\t%d\t%.9g\n", c->label.c_str(), d, SecondsSince(start));
        std::fflush(stdout);
      }
    }
    return 0;
  }
  FILE* results = resultsPath.empty() ? nullptr : std::fopen(resultsPath.c_str(), "w");
  for (const Case* c : sel.cases) {
    const auto* p = peerOf(c);
    if (!p) continue;
    for (int d : sel.digits) {
      auto w = std::make_shared<Workspace>(*c, d, option);
      auto warmed = std::make_shared<bool>(false);
      // One untimed call first: the library caches constants and Bernoulli
      // numbers per precision, and the call gives the result text.
      benchmark::RegisterBenchmark(
          (c->label + "/" + std::to_string(d)).c_str(),
          [c, d, w, warmed, p, results](benchmark::State& state) {
            if (!*warmed) {
              auto start = std::chrono::steady_clock::now();
              const char* text = w->Call(*p);
              if (results) {
                std::fprintf(results, "%s\t%d\t%.9g\t%s\n", c->label.c_str(), d, SecondsSince(start),
                             text);
                std::fflush(results);
              }
              *warmed = true;
            }
            for (auto _ : state) benchmark::DoNotOptimize(w->Call(*p));
            state.counters["digits"] = d;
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

}  // namespace bench

#endif
