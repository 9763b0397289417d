// SPDX-License-Identifier: LGPL-3.0-or-later
// The one timing loop of the benchmark programs (arq_timer for the plug-in,
// mpfr_bench, arb_bench, limit_bench), with nothing but the standard library
// so that it cross-builds for i386 and Windows. Over the selected cases:
//
//   (default)      per case and precision a line
//                    "label<TAB>digits<TAB>seconds-per-call<TAB>calls<TAB>hash[<TAB>extra...]"
//                  after one untimed call; calls repeat until they took
//                  --min-time (one call at least). "error" replaces the time
//                  when the answer is an error text. The hash (FNV-1a, 64
//                  bits, of the answer's text) lets programs and builds be
//                  compared answer for answer. --results-out=FILE writes
//                  "label<TAB>digits<TAB>first-call-seconds<TAB>answer".
//   --serve        reads lines "LABEL DIGITS MIN-TIME" from standard input
//                  and answers each with such a line, so that a driver can
//                  interleave programs or builds case by case without a
//                  process (or Wine) each; an empty line or end of input
//                  ends it.
//   --run          --count calls of each case, untimed (for profilers: the
//                  instruction counts run this under callgrind).
//   --first-call   one call at 10 digits, then one timed call at the case's
//                  digits: "label<TAB>digits<TAB>seconds" (a fresh process
//                  per case).
//   --list-cases   "label<TAB>method<TAB>digits<TAB>arg..." per case.
//
// A program gives a Workspace type, built from (case, digits, option) and
// ready to call, whose Call(row) answers the result text (kept until the next
// call), Prepare() makes it ready again after other workspaces ran (the
// plug-in's precision), and Extra(secondsPerCall) gives more fields for the
// line ("" for none); rowOf(case)
// answers the program's row for a case, or null when it has no such work.
#ifndef ARQ_BENCH_DRIVER_H
#define ARQ_BENCH_DRIVER_H

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "bench/cases.h"

namespace bench {

inline double SecondsSince(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

inline uint64_t Fnv1a(const char* s) {
  uint64_t h = 14695981039346656037ULL;
  for (; *s != '\0'; ++s) {
    h ^= static_cast<unsigned char>(*s);
    h *= 1099511628211ULL;
  }
  return h;
}

inline bool IsErrorText(const char* text) { return text[0] == 'E' && text[1] == 'r' && text[2] == 'r' && text[3] == '#'; }

enum class DriverMode { kTable, kServe, kRun, kFirstCall, kList };

struct DriverOptions {
  DriverMode mode = DriverMode::kTable;
  double minTime = 0.2;
  long count = 1;
  std::string resultsPath;
};

// Takes the driver's own flags out of argv.
inline DriverOptions TakeDriverOptions(int& argc, char** argv, double defaultMinTime = 0.2) {
  DriverOptions o;
  o.minTime = std::atof(TakeFlag(argc, argv, "min-time", std::to_string(defaultMinTime)).c_str());
  o.count = std::atol(TakeFlag(argc, argv, "count", "1").c_str());
  o.resultsPath = TakeFlag(argc, argv, "results-out", "");
  if (TakeSwitch(argc, argv, "serve")) o.mode = DriverMode::kServe;
  if (TakeSwitch(argc, argv, "run")) o.mode = DriverMode::kRun;
  if (TakeSwitch(argc, argv, "first-call")) o.mode = DriverMode::kFirstCall;
  if (TakeSwitch(argc, argv, "list-cases")) o.mode = DriverMode::kList;
  return o;
}

template <typename Workspace, typename Option, typename RowOf>
class Driver {
 public:
  Driver(const char* program, Option option, RowOf rowOf) : program_(program), option_(option), rowOf_(rowOf) {}

  int Run(const Selection& sel, const DriverOptions& o) {
    switch (o.mode) {
      case DriverMode::kList: ListCases(sel); return 0;
      case DriverMode::kServe: return Serve();
      case DriverMode::kRun:
        for (const Case* c : sel.cases)
          if (const auto* row = rowOf_(c))
            for (int d : sel.digits) {
              Workspace w(*c, d, option_);
              for (long i = 0; i < o.count; ++i) w.Call(*row);
            }
        return 0;
      case DriverMode::kFirstCall:
        for (const Case* c : sel.cases)
          if (const auto* row = rowOf_(c))
            for (int d : sel.digits) {
              {
                Workspace low(*c, d > 10 ? 10 : (d > 1 ? d - 1 : 1), option_);
                low.Call(*row);
              }
              Workspace w(*c, d, option_);
              auto start = std::chrono::steady_clock::now();
              const char* text = w.Call(*row);
              const double s = SecondsSince(start);
              if (IsErrorText(text))
                std::printf("%s\t%d\terror\n", c->label.c_str(), d);
              else
                std::printf("%s\t%d\t%.9g\n", c->label.c_str(), d, s);
              std::fflush(stdout);
            }
        return 0;
      case DriverMode::kTable: break;
    }
    FILE* results = o.resultsPath.empty() ? nullptr : std::fopen(o.resultsPath.c_str(), "w");
    for (const Case* c : sel.cases) {
      const auto* row = rowOf_(c);
      for (int d : sel.digits) {
        std::printf("%s\n", row ? Time(*c, *row, d, o.minTime, results).c_str() : Missing(*c, d).c_str());
        std::fflush(stdout);
      }
    }
    if (results) std::fclose(results);
    return 0;
  }

 private:
  std::string Missing(const Case& c, int digits) {
    return c.label + "\t" + std::to_string(digits) + "\tmissing\t0\t-";
  }

  // One line for a case at a precision; its workspace is made once and kept.
  template <typename Row>
  std::string Time(const Case& c, const Row& row, int digits, double minTime, FILE* results) {
    std::unique_ptr<Workspace>& w = made_[{c.label, digits}];
    const bool first = !w;
    if (first)
      w.reset(new Workspace(c, digits, option_));
    else
      w->Prepare();
    // One untimed call: it fills what is cached per precision (also after
    // another case switched the precision) and, the first time, gives the
    // answer's text and its time.
    auto start = std::chrono::steady_clock::now();
    const char* text = w->Call(row);
    if (first && results) {
      std::fprintf(results, "%s\t%d\t%.9g\t%s\n", c.label.c_str(), digits, SecondsSince(start), text);
      std::fflush(results);
    }
    long calls = 0;
    double total = 0;
    start = std::chrono::steady_clock::now();
    do {
      text = w->Call(row);
      ++calls;
      total = SecondsSince(start);
    } while (total < minTime);
    char line[256];
    const unsigned long long hash = Fnv1a(text);
    if (IsErrorText(text))
      std::snprintf(line, sizeof line, "%s\t%d\terror\t%ld\t%016llx", c.label.c_str(), digits, calls, hash);
    else
      std::snprintf(line, sizeof line, "%s\t%d\t%.6g\t%ld\t%016llx", c.label.c_str(), digits, total / calls, calls,
                    hash);
    return line + w->Extra(total / calls);
  }

  int Serve() {
    std::string text;
    while (std::getline(std::cin, text)) {
      if (!text.empty() && text.back() == '\r') text.pop_back();
      if (text.empty()) break;
      std::istringstream in(text);
      std::string label;
      int digits = 0;
      double minTime = 0;
      in >> label >> digits >> minTime;
      const Case* c = FindCase(label);
      if (!in || c == nullptr || digits < 1 || digits > 30000) {
        std::printf("%s\t%d\tbad-request\t0\t-\n", label.c_str(), digits);
      } else if (const auto* row = rowOf_(c)) {
        try {
          std::printf("%s\n", Time(*c, *row, digits, minTime, nullptr).c_str());
        } catch (const std::exception& e) {
          std::printf("%s\t%d\tfailed\t0\t-\n", label.c_str(), digits);
          std::fprintf(stderr, "%s: %s\n", program_, e.what());
        }
      } else {
        std::printf("%s\n", Missing(*c, digits).c_str());
      }
      std::fflush(stdout);
    }
    return 0;
  }

  const char* program_;
  Option option_;
  RowOf rowOf_;
  std::map<std::pair<std::string, int>, std::unique_ptr<Workspace>> made_;
};

template <typename Workspace, typename Option, typename RowOf>
int RunDriver(const char* program, const Selection& sel, const DriverOptions& o, Option option, RowOf rowOf) {
  return Driver<Workspace, Option, RowOf>(program, option, rowOf).Run(sel, o);
}

}  // namespace bench

#endif
