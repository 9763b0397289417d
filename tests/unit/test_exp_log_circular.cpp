// SPDX-License-Identifier: LGPL-3.0-or-later
// Odd functions of arguments so small that the value differs from the
// argument by less than its last bit: the answer is the argument rounded to
// the working precision, and an argument exactly halfway between two
// neighbours (from "last", carrying one bit more) goes toward zero where the
// function lies just inside it (sin, atan, tanh, asinh) and away from zero
// where it lies just outside (tan, asin, sinh, atanh). Round-to-even, or a
// kernel whose ball cannot tell the value from the tie, gets half of these
// wrong; the decimal text cannot show the difference, so the bits are read.
#include <NTL/RR.h>
#include <NTL/ZZ.h>

#include <gtest/gtest.h>

#include "fake_host.h"
#include "methods/handlers.h"
#include "settings/state.h"

namespace {

using Method1 = HostString (*)(HostString);

// sign * (2^bits + offset) * 2^e, exactly.
NTL::RR Tiny(long sign, long bits, long offset, long e = -40000000) {
  NTL::ZZ m = NTL::power2_ZZ(bits) + offset;
  if (sign < 0) NTL::negate(m, m);
  return NTL::MakeRRPrec(m, e, bits + 2);
}

// The value stored by `method` applied to "last" = x, at 53 bits.
NTL::RR Result(Method1 method, const NTL::RR& x) {
  fakehost::Reset();
  arq::ArqsetPrecision(10);
  arq::PluginState::LastValue = x;
  method(fakehost::Arg("last"));
  return arq::PluginState::LastValue;
}

TEST(TinyOddFunctions, TiesGoToTheSideTheValueLiesOn) {
  struct Row { const char* name; Method1 method; bool inside; };
  const Row rows[] = {
      {"sin", arq::Arqsin, true},     {"tan", arq::Arqtan, false},
      {"atan", arq::Arqatan, true},   {"asin", arq::Arqasin, false},
      {"tanh", arq::Arqtanh, true},   {"sinh", arq::Arqsinh, false},
      {"asinh", arq::Arqasinh, true}, {"atanh", arq::Arqatanh, false},
  };
  // At 2^-3000 the value lies 2^-6000 of itself from the tie: closer than
  // any ball of the kernels' widening resolves at 53 bits.
  for (const Row& row : rows) {
    for (long e : {-40000000L, -3000L}) {
      for (long sign : {1, -1}) {
        for (long offset : {1, 3}) {  // odd mantissas of 54 bits: ties at 53 bits
          const NTL::RR x = Tiny(sign, 53, offset, e);
          EXPECT_TRUE(Result(row.method, x) ==
                      Tiny(sign, 53, row.inside ? offset - 1 : offset + 1, e))
              << row.name << " " << sign * offset << " 2^" << e;
        }
      }
    }
  }
  for (long sign : {1, -1}) {
    EXPECT_TRUE(Result(arq::Arqcos, Tiny(sign, 53, 1)) == 1.0) << sign;
    EXPECT_TRUE(Result(arq::Arqcosh, Tiny(sign, 53, 1)) == 1.0) << sign;
  }
}

TEST(TinyOddFunctions, Atan2OfATieOverAPositiveAbscissaGoesInside) {
  for (long e : {-40000000L, -3000L}) {
    for (long sign : {1, -1}) {
      fakehost::Reset();
      arq::ArqsetPrecision(10);
      arq::PluginState::LastValue = Tiny(sign, 53, 3, e);
      arq::Arqatan2(fakehost::Arg("last"), fakehost::Arg("2"));  // atan of the tie * 2^-1
      EXPECT_TRUE(arq::PluginState::LastValue == Tiny(sign, 53, 2, e - 1)) << sign << " 2^" << e;
    }
  }
}

TEST(TinyOddFunctions, OtherArgumentsRoundToNearest) {
  const NTL::RR x = Tiny(1, 55, 5);  // 56 bits: 5/8 of an ulp above 2^55
  EXPECT_TRUE(Result(arq::Arqsin, x) == Tiny(1, 55, 8));
  EXPECT_TRUE(Result(arq::Arqtan, x) == Tiny(1, 55, 8));
}

}  // namespace
