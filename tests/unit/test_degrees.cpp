// SPDX-License-Identifier: LGPL-3.0-or-later
// The degree kernels against MPFR's functions of angles in degrees (sinu,
// cosu, tanu, asinu, acosu, atanu, atan2u with 360 to the turn), bit for
// bit: exact angles, whole turns of huge angles, angles a hair beside a
// multiple of 45 or 30 (wider than the precision, as "last" values are),
// tiny and random angles. Then the methods in degree mode through the
// handlers: the exact answers, LastValue and the Infinity error of tan.
#include <mpfr.h>

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <NTL/RR.h>
#include <NTL/ZZ.h>

#include "fake_host.h"
#include "methods/handlers.h"
#include "methods/kernels/bridge.h"
#include "methods/kernels/kernels.h"
#include "methods/pi_cache.h"
#include "settings/state.h"
#include "tests/unit/mpfr_bridge.h"

namespace {

using NTL::RR;
using NTL::ZZ;

using Kernel1 = bool (*)(RR&, const RR&);
using Kernel2 = bool (*)(RR&, const RR&, const RR&);
using MpfrU1 = int (*)(mpfr_ptr, mpfr_srcptr, unsigned long, mpfr_rnd_t);
using MpfrU2 = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, unsigned long, mpfr_rnd_t);

const long kPrecisions[] = {53, 80, 500, 3323};

bool Same(const RR& a, const RR& b) {
  return a.mantissa() == b.mantissa() && a.exponent() == b.exponent();
}

std::string Show(const RR& x) {
  std::ostringstream out;
  if (NTL::NumBits(x.mantissa()) <= 64) {
    out << x.mantissa() << "*2^" << x.exponent();
  } else {
    NTL::RRPush keep;
    RR::SetPrecision(NTL::NumBits(x.mantissa()));
    NTL::RR::SetOutputPrecision(40);
    out << x << " (" << NTL::NumBits(x.mantissa()) << " bits)";
  }
  return out.str();
}

// MPFR's value at p bits, rounded to nearest: false when it is infinite.
// MPFR's -0 is our 0.
bool Reference(RR& r, MpfrU1 f, const RR& x, long p) {
  mpfr_t a, y;
  mpfr_init2(a, 2);
  mpfr_init2(y, p);
  arqtest::ToMpfr(a, x);
  f(y, a, 360, MPFR_RNDN);
  const bool finite = !mpfr_inf_p(y);
  if (finite) {
    EXPECT_TRUE(arqtest::FromMpfr(r, y));
  }
  mpfr_clear(a);
  mpfr_clear(y);
  return finite;
}

RR Reference2(MpfrU2 f, const RR& y, const RR& x, long p) {
  mpfr_t a, b, z;
  mpfr_init2(a, 2);
  mpfr_init2(b, 2);
  mpfr_init2(z, p);
  arqtest::ToMpfr(a, y);
  arqtest::ToMpfr(b, x);
  f(z, a, b, 360, MPFR_RNDN);
  RR r;
  EXPECT_TRUE(arqtest::FromMpfr(r, z));
  mpfr_clear(a);
  mpfr_clear(b);
  mpfr_clear(z);
  return r;
}

RR Exact(double d) {
  RR r;
  NTL::conv(r, d);
  return r;
}

// The decimal text read at `bits` bits (wider than the precision: a "last").
RR Read(const char* text, long bits) {
  NTL::RRPush keep;
  RR::SetPrecision(bits);
  RR r;
  NTL::conv(r, text);
  return r;
}

// a + b, exactly.
RR Sum(const RR& a, const RR& b) {
  NTL::RRPush keep;
  RR::SetPrecision(NTL::NumBits(a.mantissa()) + NTL::NumBits(b.mantissa()) +
                   labs(a.exponent() - b.exponent()) + 2);
  RR s;
  NTL::add(s, a, b);
  return s;
}

// A random value in [lo, hi] carrying `bits` bits.
RR RandomIn(double lo, double hi, long bits) {
  NTL::RRPush keep;
  RR::SetPrecision(bits);
  RR u;
  NTL::MakeRR(u, NTL::RandomBits_ZZ(bits), -bits);
  NTL::mul(u, u, hi - lo);
  NTL::add(u, u, lo);
  return u;
}

// The angles of the forward table at p bits.
std::vector<RR> Angles(long p) {
  std::vector<RR> angles;
  for (int d = -720; d <= 720; d += 15) angles.push_back(Exact(d));
  // Whole turns: 1e20 is 280 plus turns, 2^200 + 90 is 154 plus turns.
  angles.push_back(Exact(1e20));
  angles.push_back(Exact(-3e100));
  angles.push_back(Sum(NTL::power2_RR(200), Exact(90)));
  angles.push_back(Exact(-0x1p1000));
  angles.push_back(Read("5e301", p));
  angles.push_back(Read("123456789012345678901234567890.75", p));
  // Beside the exact angles: the value is small, or next to 1/2 or 1.
  const RR hair = Read("1e-30", 200);
  for (double d : {180.0, -180.0, 90.0, 45.0, 30.0, 150.0, 360.0, 1e15 * 360}) {
    angles.push_back(Sum(Exact(d), hair));
    RR minus;
    NTL::negate(minus, hair);
    angles.push_back(Sum(Exact(d), minus));
  }
  angles.push_back(Sum(Exact(270), NTL::power2_RR(-(p + 10))));
  // Tiny angles, one of them a tie at p bits.
  angles.push_back(Exact(0x1p-1000));
  angles.push_back(Exact(-1e-20));
  angles.push_back(NTL::MakeRRPrec(ZZ(3), -67108863, 2));
  angles.push_back(NTL::MakeRRPrec(NTL::power2_ZZ(p) + 1, -3000 - p, p + 1));
  for (int i = 0; i < 8; ++i) angles.push_back(RandomIn(-1000, 1000, p));
  for (int i = 0; i < 4; ++i) angles.push_back(RandomIn(-1e9, 1e9, 3 * p + 7));
  return angles;
}

TEST(DegreeKernels, CircularFunctionsMatchMpfrBitForBit) {
  struct Row { const char* name; Kernel1 kernel; MpfrU1 reference; };
  const Row rows[] = {{"sin", arq::kernels::SineDegrees, mpfr_sinu},
                      {"cos", arq::kernels::CosineDegrees, mpfr_cosu},
                      {"tan", arq::kernels::TangentDegrees, mpfr_tanu}};
  NTL::SetSeed(ZZ(18));
  for (long p : kPrecisions) {
    NTL::RRPush keep;
    RR::SetPrecision(p);
    for (const RR& x : Angles(p)) {
      for (const Row& row : rows) {
        RR want, got;
        const bool finite = Reference(want, row.reference, x, p);
        const bool ok = row.kernel(got, x);
        ASSERT_EQ(ok, finite) << row.name << "(" << Show(x) << ") at " << p << " bits";
        if (ok) {
          EXPECT_TRUE(Same(got, want)) << row.name << "(" << Show(x) << ") at " << p
                                       << " bits: " << Show(got) << ", MPFR " << Show(want);
        }
      }
    }
  }
}

// The tangent's pole test: cos x degrees is 0 exactly at the odd multiples
// of 90, as MPFR's cosine in degrees says, for angles of any size.
TEST(DegreeKernels, CosineIsZeroExactlyAtOddMultiplesOf90) {
  NTL::SetSeed(ZZ(19));
  for (long p : kPrecisions) {
    NTL::RRPush keep;
    RR::SetPrecision(p);
    std::vector<RR> angles = Angles(p);
    // 90 (2^200 + 1) and 90 (2^200 + 2) degrees, and 90 + 2^-(p + 10).
    const ZZ big = NTL::power2_ZZ(200);
    angles.push_back(NTL::MakeRRPrec(45 * (big + 1), 1, 300));
    angles.push_back(NTL::MakeRRPrec(45 * (big + 2), 1, 300));
    angles.push_back(Sum(Exact(90), NTL::power2_RR(-(p + 10))));
    for (const RR& x : angles) {
      RR want;
      ASSERT_TRUE(Reference(want, mpfr_cosu, x, p));
      EXPECT_EQ(arq::kernels::CosineDegreesIsZero(x), IsZero(want)) << Show(x) << " at " << p << " bits";
    }
  }
}

// The exact values, and that they are exact (a ball would leave a residue or
// never settle on 0).
TEST(DegreeKernels, ExactValuesAreExact) {
  struct Row { Kernel1 kernel; const char* name; const char* x; double value; };
  const Row rows[] = {
      {arq::kernels::SineDegrees, "sin", "180", 0},     {arq::kernels::SineDegrees, "sin", "-540", 0},
      {arq::kernels::SineDegrees, "sin", "100000000000000000080", 0},  // 1e20 is 280 plus turns
      {arq::kernels::SineDegrees, "sin", "30", 0.5},    {arq::kernels::SineDegrees, "sin", "-150", -0.5},
      {arq::kernels::SineDegrees, "sin", "450", 1},     {arq::kernels::CosineDegrees, "cos", "90", 0},
      {arq::kernels::CosineDegrees, "cos", "-270", 0},    {arq::kernels::CosineDegrees, "cos", "120", -0.5},
      {arq::kernels::CosineDegrees, "cos", "100000000000000000200", -0.5},
      {arq::kernels::CosineDegrees, "cos", "-360", 1},
      {arq::kernels::CosineDegrees, "cos", "1606938044258990275541962092341162602522202993782792835301480", 1},
      {arq::kernels::TangentDegrees, "tan", "180", 0},     {arq::kernels::TangentDegrees, "tan", "-45", -1},
      {arq::kernels::TangentDegrees, "tan", "135", -1},    {arq::kernels::TangentDegrees, "tan", "225", 1},
  };
  const char* poles[] = {"90", "-90", "270", "100000000000000000170", "1267650600228229401496703205450"};
  for (long p : kPrecisions) {
    NTL::RRPush keep;
    RR::SetPrecision(p);
    for (const Row& row : rows) {
      RR r;
      ASSERT_TRUE(row.kernel(r, Read(row.x, 400))) << row.name << " " << row.x;
      EXPECT_TRUE(Same(r, Exact(row.value))) << row.name << " " << row.x << " at " << p << ": " << Show(r);
    }
    for (const char* pole : poles) {
      RR r = Exact(7);
      EXPECT_FALSE(arq::kernels::TangentDegrees(r, Read(pole, 400))) << pole;
      EXPECT_TRUE(Same(r, Exact(7)));
    }
  }
}

TEST(DegreeKernels, InverseFunctionsMatchMpfrBitForBit) {
  struct Row { const char* name; Kernel1 kernel; MpfrU1 reference; double lo, hi; };
  const Row rows[] = {{"asin", arq::kernels::ArcSineDegrees, mpfr_asinu, -1, 1},
                      {"acos", arq::kernels::ArcCosineDegrees, mpfr_acosu, -1, 1},
                      {"atan", arq::kernels::ArcTangentDegrees, mpfr_atanu, -50, 50}};
  NTL::SetSeed(ZZ(180));
  for (long p : kPrecisions) {
    NTL::RRPush keep;
    RR::SetPrecision(p);
    const RR near = NTL::power2_RR(-(p + 7));
    std::vector<RR> args;
    for (double d : {0.0, 0.5, -0.5, 1.0, -1.0, 0.25, -0.75, 0x1p-1000, -1e-20})
      args.push_back(Exact(d));
    args.push_back(NTL::MakeRRPrec(ZZ(-3), -67108863, 2));
    args.push_back(Read("0.86602540378443864676372317075293618347140262690519", p));
    args.push_back(Sum(Exact(0.5), near));  // a hair beside the exact angles
    args.push_back(Sum(Exact(1), -near));
    args.push_back(Sum(Exact(-1), near));
    for (int i = 0; i < 6; ++i) args.push_back(RandomIn(-1, 1, p));
    for (int i = 0; i < 3; ++i) args.push_back(RandomIn(-1, 1, 3 * p + 7));
    for (const Row& row : rows) {
      std::vector<RR> all = args;
      if (row.kernel == arq::kernels::ArcTangentDegrees) {
        for (double d : {3.0, -1e300, 1e-300})
          all.push_back(Exact(d));
        all.push_back(Read("1e10000000", p));
        all.push_back(Sum(Exact(1), near));
        for (int i = 0; i < 4; ++i) all.push_back(RandomIn(row.lo, row.hi, p));
      }
      for (const RR& x : all) {
        RR want, got;
        ASSERT_TRUE(Reference(want, row.reference, x, p));
        ASSERT_TRUE(row.kernel(got, x)) << row.name << "(" << Show(x) << ")";
        EXPECT_TRUE(Same(got, want)) << row.name << "(" << Show(x) << ") at " << p
                                     << " bits: " << Show(got) << ", MPFR " << Show(want);
      }
    }
  }
}

TEST(DegreeKernels, Atan2MatchesMpfrBitForBit) {
  NTL::SetSeed(ZZ(1800));
  for (long p : kPrecisions) {
    NTL::RRPush keep;
    RR::SetPrecision(p);
    std::vector<std::pair<RR, RR>> args;
    const double axes[][2] = {{0, 2},  {0, -2},  {3, 0},    {-3, 0},     {1, 1},   {1, -1},
                              {-1, -1}, {-1, 1}, {2.5, -2.5}, {-1e-300, -1}, {1e300, 1e-300},
                              {-2, 3},  {1, -3}, {0x1p-1000, -1}};
    for (const auto& yx : axes) args.push_back({Exact(yx[0]), Exact(yx[1])});
    args.push_back({NTL::power2_RR(-5000), Exact(-3)});
    args.push_back({Sum(Exact(1), NTL::power2_RR(-(p + 5))), Exact(-1)});  // beside 135
    for (int i = 0; i < 6; ++i) args.push_back({RandomIn(-10, 10, p), RandomIn(-10, 10, p)});
    args.push_back({RandomIn(-10, 10, 2 * p + 3), RandomIn(-10, 10, 2 * p + 3)});
    for (const auto& yx : args) {
      RR got;
      ASSERT_TRUE(arq::kernels::ArcTangent2Degrees(got, yx.first, yx.second));
      const RR want = Reference2(mpfr_atan2u, yx.first, yx.second, p);
      EXPECT_TRUE(Same(got, want)) << "atan2(" << Show(yx.first) << ", " << Show(yx.second)
                                   << ") at " << p << " bits: " << Show(got) << ", MPFR "
                                   << Show(want);
    }
  }
}

// Operands 266000000 binary orders apart (MPFR takes minutes there): the
// angle lies within 2^-266000000 of 0 or ±180.
TEST(DegreeKernels, Atan2OfOperandsFarApart) {
  NTL::RRPush keep;
  RR::SetPrecision(80);
  const RR tiny = Read("1e-40000000", 80), huge = Read("1e40073979", 80);
  RR r, minusHuge, minusTiny;
  NTL::negate(minusHuge, huge);
  NTL::negate(minusTiny, tiny);
  ASSERT_TRUE(arq::kernels::ArcTangent2Degrees(r, tiny, minusHuge));
  EXPECT_TRUE(Same(r, Exact(180))) << Show(r);
  ASSERT_TRUE(arq::kernels::ArcTangent2Degrees(r, minusTiny, minusHuge));
  EXPECT_TRUE(Same(r, Exact(-180))) << Show(r);
  ASSERT_TRUE(arq::kernels::ArcTangent2Degrees(r, huge, tiny));
  EXPECT_TRUE(Same(r, Exact(90))) << Show(r);
}

// The methods in degree mode, through the handlers.
std::string Call(HostString (*method)(HostString), const char* x) {
  return fakehost::Text(method(fakehost::Arg(x)));
}

TEST(DegreeMethods, ExactAnglesAnswerExactlyAtEveryPrecision) {
  struct Row { HostString (*method)(HostString); const char* name; const char* x; const char* text; };
  const Row rows[] = {
      {arq::Arqsin, "sin", "180", "0"},
      {arq::Arqcos, "cos", "90", "0"},
      {arq::Arqtan, "tan", "90", "Err#00004 - Infinity"},
      {arq::Arqsin, "sin", "360", "0"},
      {arq::Arqsin, "sin", "-1.8e20", "0"},  // whole turns
      {arq::Arqtan, "tan", "-270", "Err#00004 - Infinity"},
      {arq::Arqcos, "cos", "-60", "0.5"},
      {arq::Arqtan, "tan", "405", "1"},
      {arq::Arqasin, "asin", "0.5", "30"},
      {arq::Arqacos, "acos", "-1", "180"},
      {arq::Arqacos, "acos", "1", "0"},
      {arq::Arqatan, "atan", "1", "45"},
  };
  for (int digits : {16, 40, 300, 3000}) {
    for (const Row& row : rows) {
      fakehost::Reset();
      arq::ArqsetPrecision(digits);
      arq::ArqsetDegreeMode();
      arq::PluginState::LastValue = Exact(7);
      const std::string text = Call(row.method, row.x);
      EXPECT_EQ(text, row.text) << row.name << "(" << row.x << ") at " << digits << " digits";
      if (text.compare(0, 4, "Err#") == 0) {
        EXPECT_TRUE(Same(arq::PluginState::LastValue, Exact(7)));
      } else {
        RR value;
        NTL::conv(value, row.text);
        EXPECT_TRUE(Same(arq::PluginState::LastValue, value))
            << row.name << "(" << row.x << ") at " << digits << " digits holds "
            << Show(arq::PluginState::LastValue);
      }
    }
    fakehost::Reset();
    arq::ArqsetPrecision(digits);
    arq::ArqsetDegreeMode();
    EXPECT_EQ(fakehost::Text(arq::Arqatan2(fakehost::Arg("1"), fakehost::Arg("-1"))), "135");
    EXPECT_TRUE(Same(arq::PluginState::LastValue, Exact(135)));
  }
}

// sin 1e20 degrees is sin 280 = -cos 10 to every digit.
TEST(DegreeMethods, HugeAnglesKeepEveryDigit) {
  const char* minusCos10 =
      "-0.984807753012208059366743024589523013670643251719842418790025";
  for (int digits : {16, 40, 60}) {
    fakehost::Reset();
    arq::ArqsetPrecision(digits);
    arq::ArqsetDegreeMode();
    const std::string huge = Call(arq::Arqsin, "1e20");
    EXPECT_EQ(huge, Call(arq::Arqsin, "-80")) << digits;
    EXPECT_EQ(huge, Call(arq::Arqcos, "190")) << digits;
    if (digits == 16) {
      EXPECT_EQ(huge, "-0.9848077530122081");
    }
    EXPECT_EQ(huge.substr(0, static_cast<size_t>(digits) - 1), std::string(minusCos10).substr(0, digits - 1))
        << digits;
  }
}

// In degree mode every circular method that reads its argument fills PiCache
// (the size bound is judged on the radian value); in radians none does.
TEST(DegreeMethods, PiCacheIsFilledInDegreeModeOnly) {
  for (auto method : {arq::Arqsin, arq::Arqcos, arq::Arqtan}) {
    fakehost::Reset();
    Call(method, "180");
    EXPECT_FALSE(arq::PiCacheValid());
    arq::ArqsetDegreeMode();
    Call(method, "abc");
    EXPECT_FALSE(arq::PiCacheValid());
    Call(method, "180");
    EXPECT_TRUE(arq::PiCacheValid());
  }
}

}  // namespace
