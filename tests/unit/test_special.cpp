// The asymptotic series of erfc reports when its terms stop shrinking: no
// argument the methods pass it gets there, so it is driven directly here.
#include <gtest/gtest.h>

#include <NTL/RR.h>

#include "methods/special/special.h"

namespace {

class ErfcAsymptotic : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = NTL::RR::precision();
    NTL::RR::SetPrecision(80);
    NTL::ComputePi(pi_);
  }
  void TearDown() override { NTL::RR::SetPrecision(saved_); }
  long saved_ = 0;
  NTL::RR pi_;
};

TEST_F(ErfcAsymptotic, StopsWithoutSettlingOnceTermsGrow) {
  // At x = 2 the terms shrink only while n < x^2 + 1/2, long before 80 bits.
  NTL::RR x, r;
  NTL::conv(x, 2.0);
  EXPECT_FALSE(arq::ErfcAsymptoticSeries(r, x, pi_));
  EXPECT_GT(NTL::sign(r), 0);  // the result is formed all the same
}

}  // namespace
