// SPDX-License-Identifier: LGPL-3.0-or-later
// The RR operations on kept temporaries against NTL's own: the same RR, bit
// for bit, on random operands (wider than the precision too, as a "last"
// value can be), on exact results and on ties, at low and high precisions,
// whatever the kept temporaries held before.
#include <random>
#include <string>

#include <NTL/RR.h>
#include <NTL/ZZ.h>
#include <gtest/gtest.h>

#include "numeric/rr_kept.h"

namespace {

using NTL::RR;
using NTL::ZZ;

bool Same(const RR& x, const RR& y) { return x.mantissa() == y.mantissa() && x.exponent() == y.exponent(); }

std::string Show(const RR& x) {
  return "m=" + std::to_string(NTL::NumBits(x.mantissa())) + " bits, e=" + std::to_string(x.exponent());
}

// A nonzero value of about `bits` bits with a random exponent and sign.
RR RandomValue(std::mt19937_64& rng, long bits) {
  ZZ m;
  for (long i = 0; i < bits; i += 32) {
    m <<= 32;
    m += static_cast<long>(rng() & 0xffffffffu);
  }
  if (NTL::IsZero(m)) m = 1;
  RR x;
  NTL::MakeRRPrec(x, m, static_cast<long>(rng() % 2001) - 1000, NTL::NumBits(m));  // exact
  if (rng() % 2) NTL::negate(x, x);
  return x;
}

// An odd value of exactly p + 1 bits: rounding it to p bits is a tie.
RR Tie(long p, long e) {
  ZZ m = NTL::power2_ZZ(p) + 1;
  RR x;
  NTL::MakeRRPrec(x, m, e, p + 1);
  return x;
}

TEST(KeptOperations, DivideAndSquareRootAreNtlsBitForBit) {
  std::mt19937_64 rng(25);
  NTL::RRPush keep;
  for (long p : {53L, 80L, 333L, 5000L, 20000L, 80L}) {
    NTL::RR::SetPrecision(p);
    for (int i = 0; i < 60; ++i) {
      const long bitsA = 1 + static_cast<long>(rng() % static_cast<unsigned long>(2 * p));
      const long bitsB = 1 + static_cast<long>(rng() % static_cast<unsigned long>(2 * p));
      RR a = RandomValue(rng, bitsA), b = RandomValue(rng, bitsB);
      if (i % 5 == 0) NTL::mul(a, a, b);  // an exact quotient at times
      RR ours, ntl;
      arq::DivideKept(ours, a, b);
      NTL::div(ntl, a, b);
      EXPECT_TRUE(Same(ours, ntl)) << "a / b at " << p << ": " << Show(a) << ", " << Show(b);
      RR root = a;
      if (NTL::sign(root) < 0) NTL::negate(root, root);
      if (i % 5 == 1) NTL::sqr(root, root);  // a perfect square at times
      arq::SquareRootKept(ours, root);
      NTL::SqrRoot(ntl, root);
      EXPECT_TRUE(Same(ours, ntl)) << "sqrt at " << p << ": " << Show(root);
    }
    // Ties to even, an exact quotient of 1, zero.
    const RR one(1.0);
    for (const RR& t : {Tie(p, 0), Tie(p, -7), Tie(p + 1, 3)}) {
      RR ours, ntl;
      arq::DivideKept(ours, t, one);
      NTL::div(ntl, t, one);
      EXPECT_TRUE(Same(ours, ntl)) << "tie / 1 at " << p;
      RR square;
      NTL::SqrPrec(square, t, 2 * NTL::NumBits(t.mantissa()));  // exact
      arq::SquareRootKept(ours, square);
      NTL::SqrRoot(ntl, square);
      EXPECT_TRUE(Same(ours, ntl)) << "sqrt of a tie's square at " << p;
    }
    RR zero, ours;
    arq::DivideKept(ours, zero, one);
    EXPECT_TRUE(NTL::IsZero(ours));
    arq::SquareRootKept(ours, zero);
    EXPECT_TRUE(NTL::IsZero(ours));
  }
}

TEST(KeptOperations, PowersAreNtlsBitForBit) {
  std::mt19937_64 rng(26);
  NTL::RRPush keep;
  for (long p : {53L, 90L, 5010L, 80L}) {
    NTL::RR::SetPrecision(p);
    const RR ten(10.0);
    for (long e : {0L, 1L, -1L, 2L, 17L, -37L, 1000L, -1000L, 67108863L, -67108863L}) {
      RR ours, ntl;
      arq::PowerKept(ours, ten, e);
      NTL::power(ntl, ten, e);
      EXPECT_TRUE(Same(ours, ntl)) << "10^" << e << " at " << p;
      const RR a = RandomValue(rng, 1 + static_cast<long>(rng() % static_cast<unsigned long>(p)));
      if (e > 1000 || e < -1000) continue;  // beyond the exponent range for most a
      arq::PowerKept(ours, a, e);
      NTL::power(ntl, a, e);
      EXPECT_TRUE(Same(ours, ntl)) << "a^" << e << " at " << p << ": " << Show(a);
    }
    EXPECT_EQ(NTL::RR::precision(), p);
  }
}

}  // namespace
