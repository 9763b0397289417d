// SPDX-License-Identifier: LGPL-3.0-or-later
// The steady state of the arithmetic, comparison, rounding, parsing and
// settings methods: a call made again at the same precision takes nothing
// from the heap in the plug-in's own code (the host's strings are the
// host's). And what the plug-in keeps between calls never leaks one call's
// values into another's answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rbhost/alloc_count.h"
#include "rbhost/host.h"

namespace {

using rbhost::Host;
using rbhost::Value;

// n significant digits, the point after the first `point` of them.
std::string Digits(int n, int point, unsigned seed) {
  std::string s;
  unsigned v = seed;
  for (int i = 0; i < n; ++i) {
    v = v * 1103515245u + 12345u;
    char c = static_cast<char>('0' + (v >> 16) % 10);
    if (i == 0 && c == '0') c = '7';
    s += c;
    if (i + 1 == point && i + 1 < n) s += '.';
  }
  return s;
}

struct Call {
  std::string method;
  std::vector<Value> args;
};

std::string Show(const Call& c) {
  std::string s = c.method + "(";
  for (size_t i = 0; i < c.args.size(); ++i) {
    if (i > 0) s += ", ";
    const Value& v = c.args[i];
    s += v.type == rbhost::Type::String ? "\"" + v.text.substr(0, 24) + (v.text.size() > 24 ? "..." : "") + "\""
                                        : std::to_string(v.integer);
  }
  return s + ")";
}

// Every case of the methods held to zero, with literal, "last" and
// erroneous arguments, at `digits` significant digits.
std::vector<Call> SteadyCases(int digits) {
  const std::string a = Digits(digits, 6, 1);                  // 123456.78...
  const std::string b = "-" + Digits(digits, 1, 2) + "e-7";    // -9.87...e-7
  const std::string c = Digits(digits, 2, 3) + "E+12";         // 98.7...E+12
  const std::string n = "1000003." + Digits(digits > 8 ? digits - 8 : 1, digits, 4);
  const std::string tooWide = digits < 100 ? "1e400" : "1e2000";  // beyond 4/5 of the bits
  const Value last("last");
  return {
      {"Arqadd", {a, b}},          {"Arqadd", {last, c}},       {"Arqadd", {a, last}},
      {"Arqadd", {last, last}},    {"Arqsub", {a, c}},          {"Arqsub", {last, b}},
      {"Arqsub", {last, last}},    {"Arqmul", {a, b}},          {"Arqmul", {last, last}},
      {"Arqmul", {"1e40000000", "1e40100000"}},                 {"Arqdiv", {a, b}},
      {"Arqdiv", {last, c}},       {"Arqdiv", {last, last}},    {"Arqdiv", {a, "0"}},
      {"Arqsqrt", {a}},            {"Arqsqrt", {last}},         {"Arqsqrt", {b}},
      {"Arqsqr", {c}},             {"Arqsqr", {last}},          {"Arqrec", {b}},
      {"Arqrec", {last}},          {"Arqrec", {"0"}},           {"Arqabs", {b}},
      {"Arqabs", {last}},          {"Arqmax", {a, c}},          {"Arqmax", {last, b}},
      {"Arqmin", {a, b}},          {"Arqmin", {last, last}},    {"Arqadd", {"abc", a}},
      {"Arqadd", {a, "1.5.3x"}},   {"Arqfloor", {a}},           {"Arqfloor", {b}},
      {"Arqfloor", {last}},        {"Arqfloor", {tooWide}},     {"Arqceil", {a}},
      {"Arqceil", {b}},            {"Arqceil", {last}},         {"Arqround", {a}},
      {"Arqround", {b}},           {"Arqround", {last}},        {"Arqround", {"-2.5"}},
      {"Arqmod", {n, "97.2"}},     {"Arqmod", {last, "-13"}},   {"Arqmod", {last, last}},
      {"Arqmod", {a, "0.5"}},      {"Arqnz", {a}},              {"Arqnz", {last}},
      {"Arqeq", {a, a}},           {"Arqeq", {last, b}},        {"Arqgt", {a, b}},
      {"Arqlt", {last, c}},        {"ArqgtEq", {a, last}},      {"ArqltEq", {b, c}},
      {"Arqgt", {"x1", a}},        {"Arqparse", {a}},           {"Arqparse", {b}},
      {"Arqparse", {c}},           {"Arqparse", {last}},        {"Arqparse", {"  -.5"}},
      {"Arqparse", {"1e-67108864"}},                            {"Arqpi", {}},
      {"ArqsetPrecision", {digits}},                            {"ArqgetPrecision", {}},
      {"ArqsetDegreeMode", {}},    {"ArqisItRadianMode", {}},   {"ArqsetRadianMode", {}},
      {"Arqreseed", {7}},          {"Arqrnd", {}},
  };
}

class SteadyState : public ::testing::TestWithParam<int> {};

TEST_P(SteadyState, AWarmCallTakesNothingFromTheHeap) {
  const int digits = GetParam();
  Host host(ARQ_PLUGIN_PATH);
  host.call("ArqsetPrecision", {digits});
  // The same "last" before the warm call and before the counted one.
  const Call setup{"Arqadd", {Digits(digits, 3, 9), "0"}};
  for (const Call& c : SteadyCases(digits)) {
    host.call(setup.method, setup.args);
    host.call(c.method, c.args);
    host.call(setup.method, setup.args);
    const rbhost::AllocationCounts before = rbhost::CurrentAllocations();
    host.call(c.method, c.args);
    const rbhost::AllocationCounts d = rbhost::AllocationsBetween(before, rbhost::CurrentAllocations());
    EXPECT_EQ(d.plugin, 0u) << Show(c) << " at " << digits << " digits";
  }
  // Zeros prove nothing unless the counter is in place.
  ASSERT_TRUE(rbhost::AllocationCountingActive());
}

INSTANTIATE_TEST_SUITE_P(Precision, SteadyState, ::testing::Values(16, 100, 1000),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "Digits";
                         });

}  // namespace
