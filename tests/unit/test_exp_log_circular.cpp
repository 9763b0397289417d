// Sine and tangent of arguments too small for the library: the answer is the
// argument rounded to the working precision, and an argument exactly halfway
// between two neighbours (from "last", carrying one bit more) goes toward
// zero for the sine, which lies just inside it, and away from zero for the
// tangent, which lies just outside. Round-to-even would get half of these
// wrong; the decimal text cannot show the difference, so the bits are read.
#include <NTL/RR.h>
#include <NTL/ZZ.h>

#include <gtest/gtest.h>

#include "fake_host.h"
#include "methods/handlers.h"
#include "settings/state.h"

namespace {

using Method1 = HostString (*)(HostString);

// sign * (2^bits + offset) * 2^-40000000, exactly.
NTL::RR Tiny(long sign, long bits, long offset) {
  NTL::ZZ m = NTL::power2_ZZ(bits) + offset;
  if (sign < 0) NTL::negate(m, m);
  return NTL::MakeRRPrec(m, -40000000, bits + 2);
}

// The value stored by `method` applied to "last" = x, at 53 bits.
NTL::RR Result(Method1 method, const NTL::RR& x) {
  fakehost::Reset();
  arq::ArqsetPrecision(10);
  arq::LastValue = x;
  method(fakehost::Arg("last"));
  return arq::LastValue;
}

TEST(TinyCircular, TiesGoInsideForSineAndOutsideForTangent) {
  for (long sign : {1, -1}) {
    for (long offset : {1, 3}) {  // odd mantissas of 54 bits: ties at 53 bits
      const NTL::RR x = Tiny(sign, 53, offset);
      EXPECT_TRUE(Result(arq::Arqsin, x) == Tiny(sign, 53, offset - 1)) << sign * offset;
      EXPECT_TRUE(Result(arq::Arqtan, x) == Tiny(sign, 53, offset + 1)) << sign * offset;
      EXPECT_TRUE(Result(arq::Arqcos, x) == 1.0) << sign * offset;
    }
  }
}

TEST(TinyCircular, OtherArgumentsRoundToNearest) {
  const NTL::RR x = Tiny(1, 55, 5);  // 56 bits: 5/8 of an ulp above 2^55
  EXPECT_TRUE(Result(arq::Arqsin, x) == Tiny(1, 55, 8));
  EXPECT_TRUE(Result(arq::Arqtan, x) == Tiny(1, 55, 8));
}

}  // namespace
