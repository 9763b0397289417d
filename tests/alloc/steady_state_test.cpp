// SPDX-License-Identifier: LGPL-3.0-or-later
// The steady state of the arithmetic, comparison, rounding, parsing and
// settings methods: a call made again at the same precision takes nothing
// from the heap in the plug-in's own code (the host's strings are the
// host's). And what the plug-in keeps between calls never leaks one call's
// values into another's answers. The methods held to zero come from the
// method list: one without a case fails, named.
#include <algorithm>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rbhost/alloc_count.h"
#include "rbhost/host.h"
#include "tests/alloc/alloc_methods.h"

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

TEST(SteadyStateCases, EveryMethodHeldToZeroHasACase) {
  const std::vector<Call> cases = SteadyCases(16);
  const std::string missing = alloc_methods::MissingRows(alloc_methods::Table::SteadyState, [&](const char* name) {
    return std::any_of(cases.begin(), cases.end(), [&](const Call& c) { return c.method == name; });
  });
  EXPECT_EQ(missing, "") << "methods of the list without a case in SteadyCases()";
  for (const Call& c : cases)
    EXPECT_NE(arq::method_list::Find(c.method.c_str()), nullptr) << c.method << " is not in the method list";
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
    EXPECT_EQ(d.plugin, 0u) << Show(c) << " at " << digits << " digits (the methods of the settings, "
                            << "arithmetic, rounding and comparison families are held to none; a method "
                            << "whose library allocates belongs to a function family of methods.def)";
  }
  // Zeros prove nothing unless the counter is in place.
  ASSERT_TRUE(rbhost::AllocationCountingActive());
}

std::vector<Value> Answers(Host& host, const std::vector<Call>& calls) {
  std::vector<Value> answers;
  for (const Call& c : calls) answers.push_back(host.call(c.method, c.args));
  return answers;
}

// A run that sets its own starting state (LastValue, angle mode, random
// stream) without a precision switch, then chains through "last", reads
// both arguments from it, mixes in the other families, errors and integer
// results of many digits.
std::vector<Call> IndependentRun(int digits) {
  const Value last("last");
  const std::string wide = Digits(digits + digits / 5, digits, 5);  // an integer of 1.2 D digits
  return {
      {"Arqadd", {"12.5", "0"}},   {"ArqsetRadianMode", {}},   {"Arqreseed", {11}},
      {"Arqadd", {"1.5", last}},   {"Arqsub", {last, "0.25"}}, {"Arqmul", {last, last}},
      {"Arqdiv", {last, "7"}},     {"Arqsqrt", {last}},        {"Arqrec", {last}},
      {"Arqsub", {"10", last}},    {"Arqsqr", {"3.3"}},        {"Arqabs", {"-2"}},
      {"Arqmax", {last, "2"}},     {"Arqmin", {last, last}},   {"Arqadd", {last, last}},
      {"Arqceil", {"-7.5"}},       {"Arqround", {last}},       {"Arqmod", {last, "7"}},
      {"Arqfloor", {wide}},        {"Arqmod", {last, "97"}},   {"Arqparse", {last}},
      {"Arqparse", {"0.1"}},       {"Arqparse", {"-1.5e-20"}}, {"Arqpi", {}},
      {"Arqdiv", {"2", "3"}},      {"Arqgt", {last, "0.5"}},   {"Arqlt", {last, "0.5"}},
      {"Arqeq", {last, "0.6666666666666666"}},                 {"Arqnz", {last}},
      {"Arqparse", {"abc"}},       {"Arqdiv", {"1", "0"}},     {"Arqsin", {last}},
      {"Arqexp", {last}},          {"Arqpow", {last, "2.5"}},  {"Arqfact", {"7.5"}},
      {"ArqisItPrime", {"1000000007", 3}},                     {"Arqmul", {last, "1e-100000"}},
      {"Arqparse", {last}},        {"Arqsub", {last, last}},   {"Arqrnd", {}},
  };
}

// Calls that leave every kind of kept scratch dirty at `digits`: a wide
// "last" from a higher precision, a long literal, far magnitudes, the other
// families.
std::vector<Call> DirtyingRun(int digits) {
  const Value last("last");
  return {
      {"ArqsetPrecision", {3 * digits}}, {"Arqdiv", {"1", "3"}},     {"ArqsetPrecision", {digits}},
      {"Arqparse", {last}},              {"Arqadd", {last, "1"}},    {"Arqsqrt", {last}},
      {"Arqadd", {"-" + Digits(6000, 3000, 6), "1"}},                {"Arqfloor", {"1e9000"}},
      {"Arqparse", {"1e-60000000"}},     {"Arqmul", {"7e40000000", "3"}},
      {"Arqmod", {Digits(digits, digits, 7), "-" + Digits(digits / 2 + 1, digits, 8)}},
      {"Arqsin", {"1e299"}},             {"Arqexp", {"100.5"}},      {"Arqfact", {"20.5"}},
      {"ArqsetDegreeMode", {}},          {"Arqatan2", {"1", "-2"}},  {"Arqerf", {"0.3"}},
      {"ArqisItPrime", {"1000000009", 4}}, {"Arqpow", {"2.5", "-3.5"}}, {"Arqrnd", {}},
  };
}

class KeptScratch : public ::testing::TestWithParam<int> {};

TEST_P(KeptScratch, WarmAnswersAreAFreshHostsAnswers) {
  const int digits = GetParam();
  const std::vector<Call> run = IndependentRun(digits);
  Host fresh(ARQ_PLUGIN_PATH);
  fresh.call("ArqsetPrecision", {digits});
  const std::vector<Value> expected = Answers(fresh, run);

  Host warm(ARQ_PLUGIN_PATH);
  warm.call("ArqsetPrecision", {digits});
  for (int round = 0; round < 2; ++round) {
    Answers(warm, DirtyingRun(digits));
    const std::vector<Value> dirty = Answers(warm, run);
    const std::vector<Value> again = Answers(warm, run);  // after itself
    for (size_t i = 0; i < run.size(); ++i) {
      EXPECT_TRUE(dirty[i] == expected[i]) << Show(run[i]) << " after other calls: " << dirty[i].text;
      EXPECT_TRUE(again[i] == expected[i]) << Show(run[i]) << " run again: " << again[i].text;
    }
  }
}

// The two arguments of a method never share a scratch, nor a "last"
// argument with the result being written.
TEST_P(KeptScratch, BothArgumentsKeepTheirOwnValues) {
  Host host(ARQ_PLUGIN_PATH);
  host.call("ArqsetPrecision", {GetParam()});
  const Value last("last");
  const struct {
    Call call;
    const char* answer;
  } kRows[] = {
      {{"Arqsub", {"5", "3"}}, "2"},         {{"Arqsub", {"3", "5"}}, "-2"},
      {{"Arqdiv", {"1", "4"}}, "0.25"},      {{"Arqmod", {"17", "5"}}, "2"},
      {{"Arqadd", {"7", "0"}}, "7"},         {{"Arqsub", {last, "3"}}, "4"},
      {{"Arqsub", {"10", last}}, "6"},       {{"Arqadd", {last, last}}, "12"},
      {{"Arqmul", {last, "0.5"}}, "6"},      {{"Arqdiv", {"3", last}}, "0.5"},
      {{"Arqmod", {"7", "-3"}}, "-2"},       {{"Arqmod", {last, last}}, "0"},
      {{"Arqsub", {"9", "2"}}, "7"},         {{"Arqsub", {last, last}}, "0"},
  };
  for (const auto& row : kRows) {
    EXPECT_EQ(host.call(row.call.method, row.call.args).text, row.answer) << Show(row.call);
  }
  host.call("Arqadd", {"5", "0"});
  EXPECT_TRUE(host.call("Arqgt", {last, "3"}).boolean);
  EXPECT_FALSE(host.call("Arqgt", {"3", last}).boolean);
  EXPECT_TRUE(host.call("ArqltEq", {"3", last}).boolean);
}

// What is kept stays sized by the precision: the scratch that a long literal
// widened is freed after its call (the next plain call takes memory again),
// and a precision switch frees the rest.
TEST_P(KeptScratch, WhatIsKeptFollowsThePrecision) {
  const int digits = GetParam();
  Host host(ARQ_PLUGIN_PATH);
  host.call("ArqsetPrecision", {digits});
  auto count = [&](const Call& c) {
    const rbhost::AllocationCounts before = rbhost::CurrentAllocations();
    host.call(c.method, c.args);
    return rbhost::AllocationsBetween(before, rbhost::CurrentAllocations()).plugin;
  };
  // Literals of at least 80 digits: their powers of ten come from the
  // scratch a long literal widens, not from the table of small powers.
  const int literal = std::max(digits, 80);
  const Call plain{"Arqadd", {Digits(literal, 4, 11), Digits(literal, 2, 12)}};
  count(plain);
  EXPECT_EQ(count(plain), 0u);
  host.call("Arqadd", {Digits(31000, 3, 10), "1"});
  EXPECT_GT(count(plain), 0u) << "a 31000-digit literal's scratch is kept at " << digits << " digits";
  EXPECT_EQ(count(plain), 0u);
  host.call("ArqsetPrecision", {digits});
  EXPECT_GT(count(plain), 0u) << "nothing was freed at the precision switch";
  EXPECT_EQ(count(plain), 0u);
  ASSERT_TRUE(rbhost::AllocationCountingActive());
}

INSTANTIATE_TEST_SUITE_P(Precision, KeptScratch, ::testing::Values(16, 1000),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "Digits";
                         });

INSTANTIATE_TEST_SUITE_P(Precision, SteadyState, ::testing::Values(16, 100, 1000),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "Digits";
                         });

}  // namespace
