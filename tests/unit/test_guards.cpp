// SPDX-License-Identifier: LGPL-3.0-or-later
// The shared guards' kept size limits: always the value NTL's conversion of
// the limit's text gives at the precision in force, also after the precision
// has moved away and back. The whole-value tests on their edges.
#include <stdint.h>

#include <gtest/gtest.h>

#include <NTL/RR.h>

#include "methods/guards.h"

namespace {

TEST(Guards, KeptLimitsAreTheTextsConvertedAtThePrecisionInForce) {
  const struct {
    arq::SizeLimit which;
    const char* text;
  } kLimits[] = {{arq::kCircularArgumentLimit, "1e300"},
                 {arq::kArcTangentLimit, "1e10000000"}};
  NTL::RRPush keep;
  for (long p : {80L, 53L, 5000L, 150000L, 80L, 81L}) {
    NTL::RR::SetPrecision(p);
    for (const auto& limit : kLimits) {
      NTL::RR expected;
      NTL::conv(expected, limit.text);
      EXPECT_TRUE(arq::LimitAt(limit.which) == expected) << limit.text << " at " << p;
      EXPECT_EQ(arq::LimitAt(limit.which).mantissa(), expected.mantissa()) << limit.text;
    }
  }
}

NTL::RR Exact(const char* text) {
  NTL::RRPush keep;
  NTL::RR::SetPrecision(400);
  NTL::RR x;
  NTL::conv(x, text);
  return x;
}

TEST(Guards, ToSmallIntegerTakesExactlyTheIntegersUpTo2147483647) {
  const struct {
    const char* text;
    bool taken;
    int32_t value;
  } kRows[] = {
      {"0", true, 0},
      {"1", true, 1},
      {"-1", true, -1},
      {"1073741824", true, 1073741824},     // 2^30
      {"2147483647", true, 2147483647},     // 2^31 - 1
      {"-2147483647", true, -2147483647},
      {"2147483648", false, 0},             // 2^31
      {"-2147483648", false, 0},
      {"3221225472", false, 0},             // 3 * 2^30: a 32-bit word that is no int32
      {"4294967297", false, 0},             // 2^32 + 1: its low word is 1
      {"18446744073709551617", false, 0},   // 2^64 + 1
      {"0.5", false, 0},
      {"-2.5", false, 0},
      {"2147483646.5", false, 0},
      {"12345.000000000000000000000000000000000000000000000000001", false, 0},  // wider than 80 bits
  };
  for (const auto& row : kRows) {
    int32_t n = 99;
    EXPECT_EQ(arq::ToSmallInteger(Exact(row.text), n), row.taken) << row.text;
    if (row.taken) {
      EXPECT_EQ(n, row.value) << row.text;
    }
  }
}

TEST(Guards, AbsAboveJudgesTheWholeValueOnBothSides) {
  const NTL::RR bound = Exact("1e300");
  const struct {
    const char* text;
    bool above;
  } kRows[] = {
      {"1e300", false},  {"-1e300", false}, {"1.000000000000000000000000000000000000001e300", true},
      {"-1.000000000000000000000000000000000000001e300", true},
      {"9.999999999999999999999999999999999999999e299", false},
      {"-9.999999999999999999999999999999999999999e299", false},
      {"0", false},      {"-1e301", true},  {"1e-400", false},
  };
  for (const auto& row : kRows) EXPECT_EQ(arq::AbsAbove(Exact(row.text), bound), row.above) << row.text;
}

// Against a double bound: the magnitudes decide away from the bound's power
// of two, the whole value next to it (400-bit values, wider than a double).
TEST(Guards, AbsAboveAndAtLeastADoubleOnEveryEdge) {
  const double saturation = 8192 * 0.6931;  // erf's bound, about 5677.8752
  const struct {
    const char* text;
    double bound;
    bool above, atLeast;
  } kRows[] = {
      {"1", 1.0, false, true},
      {"-1", 1.0, false, true},
      {"0.99999999999999999999999999999999999999999", 1.0, false, false},
      {"-1.00000000000000000000000000000000000000001", 1.0, true, true},
      {"0.5", 1.0, false, false},
      {"1.9999", 1.0, true, true},
      {"2", 1.0, true, true},
      {"0", 1.0, false, false},
      {"0", 0.25, false, false},
      {"1e-400", 0.25, false, false},
      {"0.25", 0.25, false, true},
      {"-0.25000000000000000000000000000000000000001", 0.25, true, true},
      {"0.3", 0.25, true, true},
      {"0.2", 0.25, false, false},
      {"0.125", 0.3, false, false},
      {"0.299999999999999988897769753748434595763683319091796875", 0.3, false, true},  // the double 0.3
      {"5677.875200000000404543243348598480224609375", saturation, false, true},  // the bound itself
      {"-5677.87520000000040454324334859848022460937500000000000000000001", saturation, true, true},
      {"5677.87", saturation, false, false},
      {"-5677.88", saturation, true, true},
      {"4095.9", saturation, false, false},
      {"-8192", saturation, true, true},
      {"1e300", saturation, true, true},
  };
  for (const auto& row : kRows) {
    EXPECT_EQ(arq::AbsAbove(Exact(row.text), row.bound), row.above) << row.text << " > " << row.bound;
    EXPECT_EQ(arq::AbsAtLeast(Exact(row.text), row.bound), row.atLeast) << row.text << " >= " << row.bound;
  }
}

}  // namespace
