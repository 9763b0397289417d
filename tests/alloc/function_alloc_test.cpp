// SPDX-License-Identifier: LGPL-3.0-or-later
// What the kernels keep warm between calls. Heap allocations of a warm call
// of every function method, made with the plug-in's code on the stack, at 16,
// 100 and 1000 digits: once a method has run at a precision, the kernels'
// balls, integers and constants are kept, so the next call allocates only
// what the libraries allocate inside themselves; the table holds that
// number, and a second warm call must make exactly as many (nothing kept
// grows from call to call). And the answers of a host that has run every
// method before are those of a freshly loaded one. The methods come from the
// method list: one the tables have no row for fails, named.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "rbhost/alloc_count.h"
#include "rbhost/host.h"
#include "tests/alloc/alloc_methods.h"

namespace {

enum Mode { kRadians, kDegrees };

// Plug-in allocations of one warm call at 16, 100 and 1000 digits, on a
// 64-bit build and on a 32-bit one: with 32-bit limbs an 80-bit mantissa no
// longer fits the two limbs an Arb number holds without the heap, and the
// libraries' own temporaries allocate where the 64-bit build's do not.
struct Row {
  const char* method;
  std::vector<rbhost::Value> args;
  Mode mode;
  uint64_t bits64[3], bits32[3];
};

// clang-format off
const Row kRows[] = {
    {"Arqexp",   {"0.7"},        kRadians, {0, 0, 60}, {0, 0, 61}},
    {"Arqexp10", {"0.7"},        kRadians, {0, 0, 50}, {0, 0, 52}},
    {"Arqlog",   {"0.7"},        kRadians, {0, 0, 63}, {0, 0, 65}},
    {"Arqlog10", {"0.7"},        kRadians, {0, 0, 63}, {0, 0, 64}},
    {"Arqpow",   {"0.7", "2.5"}, kRadians, {0, 1, 1}, {0, 1, 1}},
    {"Arqpow",   {"0.7", "3"},   kRadians, {0, 0, 0}, {0, 0, 0}},
    {"Arqsin",   {"0.7"},        kRadians, {0, 0, 92}, {0, 0, 97}},
    {"Arqcos",   {"0.7"},        kRadians, {0, 0, 92}, {0, 0, 97}},
    {"Arqtan",   {"0.7"},        kRadians, {0, 1, 92}, {0, 1, 98}},
    {"Arqsin",   {"37.5"},       kDegrees, {0, 2, 64}, {2, 2, 96}},
    {"Arqcos",   {"37.5"},       kDegrees, {0, 2, 64}, {2, 2, 96}},
    {"Arqtan",   {"37.5"},       kDegrees, {0, 3, 65}, {4, 3, 99}},
    {"Arqasin",  {"0.7"},        kRadians, {0, 1, 76}, {1, 1, 111}},
    {"Arqacos",  {"0.7"},        kRadians, {0, 2, 77}, {2, 2, 112}},
    {"Arqatan",  {"0.7"},        kRadians, {0, 0, 94}, {0, 0, 93}},
    {"Arqatan2", {"0.7", "0.3"}, kRadians, {0, 0, 89}, {0, 0, 123}},
    {"Arqasin",  {"0.7"},        kDegrees, {0, 1, 76}, {1, 1, 111}},
    {"Arqacos",  {"0.7"},        kDegrees, {0, 2, 77}, {2, 2, 112}},
    {"Arqatan",  {"0.7"},        kDegrees, {0, 0, 94}, {0, 0, 93}},
    {"Arqatan2", {"0.7", "0.3"}, kDegrees, {0, 0, 89}, {0, 0, 121}},
    {"Arqsinh",  {"0.7"},        kRadians, {0, 1, 61}, {0, 1, 62}},
    {"Arqcosh",  {"0.7"},        kRadians, {0, 1, 61}, {0, 1, 62}},
    {"Arqtanh",  {"0.7"},        kRadians, {0, 2, 58}, {0, 2, 58}},
    {"Arqasinh", {"0.7"},        kRadians, {0, 1, 71}, {1, 1, 71}},
    {"Arqacosh", {"1.7"},        kRadians, {0, 0, 63}, {0, 0, 64}},
    {"Arqatanh", {"0.7"},        kRadians, {0, 2, 66}, {2, 2, 68}},
    {"Arqfact",  {"7.5"},        kRadians, {0, 1, 1}, {1, 1, 1}},
    {"Arqfact",  {"20"},         kRadians, {0, 0, 0}, {0, 0, 0}},
    {"Arqerf",   {"0.7"},        kRadians, {2, 20, 158}, {10, 28, 237}},
    {"Arqerfc",  {"0.7"},        kRadians, {2, 20, 158}, {10, 28, 239}},
    {"ArqisItPrime", {"1000000007", 10}, kRadians, {0, 0, 0}, {0, 0, 0}},
};
// clang-format on

const int kDigits[] = {16, 100, 1000};
constexpr int kWarmUpCalls = 8;

uint64_t Expected(const Row& row, int digits) {
  const uint64_t* counts = sizeof(void*) == 8 ? row.bits64 : row.bits32;
  return counts[digits == 16 ? 0 : digits == 100 ? 1 : 2];
}

// One call after its setup (the angle mode, the calls that make the "last"
// value it reads).
struct Step {
  std::string method;
  std::vector<rbhost::Value> args;
};

struct Case {
  std::vector<Step> setup;
  Step call;
};

std::string Describe(const Case& c) {
  std::string out;
  for (const Step& s : c.setup) out += s.method + "; ";
  out += c.call.method + "(";
  for (size_t i = 0; i < c.call.args.size(); ++i) {
    if (i > 0) out += ", ";
    out += c.call.args[i].type == rbhost::Type::String ? c.call.args[i].text : std::to_string(c.call.args[i].integer);
  }
  return out + ")";
}

uint64_t PluginAllocations(rbhost::Host& host, const Row& row) {
  const rbhost::AllocationCounts before = rbhost::CurrentAllocations();
  host.call(row.method, row.args);
  return rbhost::AllocationsBetween(before, rbhost::CurrentAllocations()).plugin;
}

TEST(FunctionAllocations, EveryFunctionMethodHasARow) {
  const std::string missing = alloc_methods::MissingRows(alloc_methods::Table::FunctionCounts, [](const char* name) {
    for (const Row& row : kRows)
      if (strcmp(row.method, name) == 0) return true;
    return false;
  });
  EXPECT_EQ(missing, "") << "methods of the list without a row in kRows (their warm calls' counts)";
  for (const Row& row : kRows)
    EXPECT_NE(arq::method_list::Find(row.method), nullptr) << row.method << " is not in the method list";
}

TEST(FunctionAllocations, WarmCallsMakeTheTablesCount) {
  ASSERT_TRUE(rbhost::AllocationCountingActive());
  const bool print = getenv("ARQ_ALLOC_PRINT") != nullptr;
  for (int digits : kDigits) {
    rbhost::Host host(ARQ_PLUGIN_PATH);
    host.call("ArqsetPrecision", {digits});
    for (const Row& row : kRows) {
      host.call(row.mode == kRadians ? "ArqsetRadianMode" : "ArqsetDegreeMode");
      // The first call fills the caches and sizes every kept object; a few
      // more let the libraries' own pools (FLINT's integers) settle.
      for (int i = 0; i < kWarmUpCalls; ++i) host.call(row.method, row.args);
      const uint64_t first = PluginAllocations(host, row);
      const uint64_t second = PluginAllocations(host, row);
      const std::string what = Describe({{}, {row.method, row.args}}) + (row.mode == kDegrees ? " in degrees" : "") +
                               " at " + std::to_string(digits) + " digits";
      if (print) printf("%-40s %llu\n", what.c_str(), static_cast<unsigned long long>(first));
      EXPECT_EQ(first, second) << what;
      EXPECT_EQ(first, Expected(row, digits)) << what;
    }
  }
}

// Every method on typical, exact and refused arguments, in both angle modes,
// and on "last" values wider than the precision: 16 more bits from Arqexp10,
// or a value made at 3000 digits; the random generator from a fixed seed.
std::vector<Case> Cases(int digits) {
  const std::vector<Step> radians = {{"ArqsetRadianMode", {}}};
  const std::vector<Step> degrees = {{"ArqsetDegreeMode", {}}};
  const std::vector<Step> wider = {{"ArqsetRadianMode", {}}, {"Arqexp10", {"0.3"}}};
  const std::vector<Step> wide = {
      {"ArqsetRadianMode", {}}, {"ArqsetPrecision", {3000}}, {"Arqexp", {"-0.3"}}, {"ArqsetPrecision", {digits}}};
  const std::vector<Step> wideDegrees = {
      {"ArqsetDegreeMode", {}}, {"ArqsetPrecision", {3000}}, {"Arqexp", {"3.7"}}, {"ArqsetPrecision", {digits}}};
  const std::vector<std::pair<const char*, std::vector<rbhost::Value>>> inRadians = {
      {"Arqexp", {"0.7"}},        {"Arqexp", {"-12.5"}},        {"Arqexp10", {"0.7"}},
      {"Arqexp10", {"3"}},        {"Arqlog", {"0.7"}},          {"Arqlog", {"1e-30"}},
      {"Arqlog10", {"0.7"}},      {"Arqlog10", {"1000"}},       {"Arqpow", {"0.7", "2.5"}},
      {"Arqpow", {"16", "0.75"}}, {"Arqpow", {"2", "0.5"}},     {"Arqpow", {"-2", "3"}},
      {"Arqpow", {"0.5", "-1000.5"}}, {"Arqsin", {"0.7"}},      {"Arqsin", {"1e-30"}},
      {"Arqcos", {"0.7"}},        {"Arqtan", {"0.7"}},          {"Arqtan", {"1.5707963267948966"}},
      {"Arqasin", {"0.7"}},       {"Arqacos", {"-0.3"}},        {"Arqatan", {"3"}},
      {"Arqatan2", {"0.7", "0.3"}}, {"Arqatan2", {"0.75", "0.25"}}, {"Arqatan2", {"-1", "-1"}},
      {"Arqsinh", {"0.7"}},       {"Arqcosh", {"2"}},           {"Arqtanh", {"0.3"}},
      {"Arqasinh", {"0.7"}},      {"Arqacosh", {"1.7"}},        {"Arqacosh", {"1.0000001"}},
      {"Arqatanh", {"-0.9"}},     {"Arqfact", {"7.5"}},         {"Arqfact", {"20"}},
      {"Arqfact", {"-0.5"}},      {"Arqerf", {"0.7"}},          {"Arqerfc", {"3"}},
      {"Arqerfc", {"-0.2"}},      {"ArqisItPrime", {"1000000007", 10}}, {"ArqisItPrime", {"1000000008", 5}},
      {"Arqadd", {"1.5", "0.7"}}, {"Arqsub", {"1.5", "0.7"}},   {"Arqmul", {"1.5", "0.7"}},
      {"Arqdiv", {"1.5", "0.7"}}, {"Arqsqrt", {"0.7"}},         {"Arqsqr", {"0.7"}},
      {"Arqrec", {"0.7"}},        {"Arqabs", {"-0.7"}},         {"Arqmax", {"1.5", "0.7"}},
      {"Arqmin", {"1.5", "0.7"}}, {"Arqfloor", {"-2.5"}},       {"Arqceil", {"2.5"}},
      {"Arqround", {"2.5"}},      {"Arqmod", {"17", "5"}},      {"Arqparse", {"0.1"}},
      {"Arqpi", {}},              {"Arqeq", {"0.7", "0.7"}},    {"ArqgtEq", {"0.7", "1.5"}},
      {"Arqgt", {"0.7", "0.3"}},  {"Arqlt", {"-0.7", "0.3"}},   {"ArqltEq", {"0.7", "0.7"}},
      {"Arqnz", {"0.7"}},         {"ArqgetPrecision", {}},      {"ArqisItRadianMode", {}},
  };
  const std::vector<std::pair<const char*, std::vector<rbhost::Value>>> inDegrees = {
      {"Arqsin", {"37.5"}}, {"Arqsin", {"180"}},  {"Arqcos", {"90.5"}},  {"Arqtan", {"45"}},
      {"Arqsin", {"737.5"}}, {"Arqcos", {"-1000.3"}},
      {"Arqtan", {"100.25"}}, {"Arqtan", {"90"}}, {"Arqasin", {"0.5"}},  {"Arqasin", {"0.7"}},
      {"Arqacos", {"0.7"}}, {"Arqatan", {"0.7"}}, {"Arqatan2", {"0.7", "0.3"}}, {"Arqatan2", {"1", "1"}},
      {"ArqisItRadianMode", {}},
  };
  const char* const ofLast[] = {"Arqexp", "Arqlog", "Arqlog10", "Arqsin", "Arqtan", "Arqatan", "Arqasin",
                                "Arqsinh", "Arqatanh", "Arqasinh", "Arqfact", "Arqerf", "Arqerfc"};
  // Literals far wider than the precision: what they leave in kept values
  // is trimmed after the call.
  std::string longFraction = "0.", longInteger = "1";
  for (int i = 0; i < 333; ++i) longFraction += "123456789";
  longInteger += std::string(1998, '0') + "1";
  std::vector<Case> cases;
  for (const char* m : {"Arqexp", "Arqsin", "Arqtan", "Arqatan", "Arqfact", "Arqerf"})
    cases.push_back({radians, {m, {longFraction}}});
  cases.push_back({degrees, {"Arqtan", {"1" + longFraction.substr(2)}}});
  cases.push_back({radians, {"Arqatan2", {longFraction, "0.3"}}});
  cases.push_back({radians, {"ArqisItPrime", {longInteger, 1}}});
  for (const auto& c : inRadians) cases.push_back({radians, {c.first, c.second}});
  for (const auto& c : inDegrees) cases.push_back({degrees, {c.first, c.second}});
  for (const char* m : ofLast) {
    cases.push_back({wider, {m, {"last"}}});
    cases.push_back({wide, {m, {"last"}}});
  }
  cases.push_back({wider, {"Arqpow", {"last", "2.5"}}});
  cases.push_back({wide, {"Arqpow", {"1.5", "last"}}});
  cases.push_back({wideDegrees, {"Arqsin", {"last"}}});
  cases.push_back({wideDegrees, {"Arqtan", {"last"}}});
  cases.push_back({wideDegrees, {"Arqatan2", {"last", "0.3"}}});
  cases.push_back({{{"ArqsetRadianMode", {}}, {"Arqreseed", {7}}}, {"Arqrnd", {}}});
  return cases;
}

TEST(KeptScratch, EveryMethodIsAmongTheCases) {
  const std::vector<Case> cases = Cases(16);
  std::string missing;
  for (const arq::method_list::MethodRow& m : arq::method_list::kMethods) {
    bool called = false;
    for (const Case& c : cases) {
      called = called || c.call.method == m.name;
      for (const Step& s : c.setup) called = called || s.method == m.name;
    }
    if (!called) missing += (missing.empty() ? "" : " ") + std::string(m.name);
  }
  EXPECT_EQ(missing, "") << "methods of the list that no case of Cases() calls";
}

rbhost::Value RunCase(rbhost::Host& host, const Case& c) {
  for (const Step& s : c.setup) host.call(s.method, s.args);
  return host.call(c.call.method, c.call.args);
}

TEST(KeptScratch, AWarmHostAnswersAsAFreshOne) {
  std::map<int, std::vector<rbhost::Value>> fresh;
  for (int digits : kDigits) {
    for (const Case& c : Cases(digits)) {
      rbhost::Host host(ARQ_PLUGIN_PATH);
      host.call("ArqsetPrecision", {digits});
      fresh[digits].push_back(RunCase(host, c));
    }
  }
  // One host runs them all, at each precision forwards and backwards, so
  // that each call finds what every other method left behind, at this
  // precision and at the ones before.
  rbhost::Host warm(ARQ_PLUGIN_PATH);
  for (int digits : {16, 1000, 100, 16}) {
    warm.call("ArqsetPrecision", {digits});
    const std::vector<Case> cases = Cases(digits);
    for (int pass = 0; pass < 2; ++pass) {
      for (size_t k = 0; k < cases.size(); ++k) {
        const size_t i = pass == 0 ? k : cases.size() - 1 - k;
        const rbhost::Value v = RunCase(warm, cases[i]);
        EXPECT_TRUE(v == fresh[digits][i]) << Describe(cases[i]) << " at " << digits << " digits: " << v.text
                                           << " against " << fresh[digits][i].text;
      }
    }
  }
}

}  // namespace
