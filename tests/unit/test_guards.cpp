// SPDX-License-Identifier: LGPL-3.0-or-later
// The shared guards' kept size limits: always the value NTL's conversion of
// the limit's text gives at the precision in force, also after the precision
// has moved away and back.
#include <gtest/gtest.h>

#include <NTL/RR.h>

#include "methods/guards.h"

namespace {

TEST(Guards, KeptLimitsAreTheTextsConvertedAtThePrecisionInForce) {
  const struct {
    arq::SizeLimit which;
    const char* text;
  } kLimits[] = {{arq::kCircularArgumentLimit, "1e300"},
                 {arq::kArcTangentLimit, "1e10000000"},
                 {arq::kAsymptoticBound, "1e30000"}};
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

}  // namespace
