// SPDX-License-Identifier: LGPL-3.0-or-later
// The kernels' scratch kept between calls: a kernel called while another
// kernel's set is in use (from inside its evaluation) leaves that set alone
// and answers as it does alone; every kernel gives its set back on every
// path; a wide argument leaves nothing behind that changes a later answer;
// a release between calls changes no answer.
#include <arb.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <NTL/RR.h>

#include "methods/kernels/kernels.h"
#include "methods/kernels/rounded.h"
#include "numeric/rr_kept.h"
#include "numeric/release_registry.h"

namespace {

using NTL::RR;

bool Same(const RR& a, const RR& b) { return a.mantissa() == b.mantissa() && a.exponent() == b.exponent(); }

std::string Show(const RR& x) {
  std::ostringstream out;
  out << x.mantissa() << "*2^" << x.exponent();
  return out.str();
}

RR Value(const char* text, long bits) {
  NTL::RRPush keep;
  RR::SetPrecision(bits);
  RR r;
  NTL::conv(r, text);
  return r;
}

// Every kernel that works in a scratch set, each on one argument (the
// binary ones with a fixed second argument). `wide` is an argument at five
// times the bits, as a "last" value can be.
struct Call {
  const char* name;
  std::function<bool(RR&, const RR&)> kernel;
  const char* argument;
};

const std::vector<Call>& Calls() {
  static const std::vector<Call> calls = {
      {"exp", arq::Exp, "0.7"},
      {"log", arq::Log, "0.7"},
      {"log10", arq::Log10, "0.7"},
      {"exp10", arq::Exp10, "0.7"},
      {"pow", [](RR& r, const RR& x) { return arq::Pow(r, x, Value("2.5", 60)); }, "0.7"},
      {"pow exact root", [](RR& r, const RR& x) { return arq::Pow(r, x, Value("0.75", 60)); }, "16"},
      {"sin", arq::Sin, "0.7"},
      {"tan", arq::Tan, "0.7"},
      {"atan2", [](RR& r, const RR& y) { return arq::ArcTan2(r, y, Value("0.3", 60)); }, "0.7"},
      {"sin degrees", arq::SinDegrees, "737.5"},
      {"cos degrees", arq::CosDegrees, "37.5"},
      {"tan degrees", arq::TanDegrees, "100.25"},
      {"asin degrees", arq::ArcSinDegrees, "0.7"},
      {"atan2 degrees", [](RR& r, const RR& y) { return arq::ArcTan2Degrees(r, y, Value("0.3", 60)); }, "0.7"},
      {"acosh", arq::ArcCosh, "1.0001"},
      {"atanh", arq::ArcTanh, "-0.7"},
      {"gamma", arq::Gamma, "7.5"},
      {"factorial", arq::Factorial, "-0.5"},
      {"erfc", arq::Erfc, "0.7"},
  };
  return calls;
}

const long kPrecisions[] = {80, 530, 5000};

// The answer of a kernel on a fresh set: the sets are released first.
RR Alone(const Call& c, const RR& x) {
  arq::ReleaseAtPrecisionSwitch();
  RR r;
  EXPECT_TRUE(c.kernel(r, x)) << c.name;
  return r;
}

// Marks every member of a set with a value no kernel would leave there.
void Mark(arq::KernelScratch& s) {
  arb_set_si(s.a, 101);
  arb_set_si(s.b, 102);
  arb_set_si(s.c, 103);
  arf_set_si(s.u, 104);
  arb_set_si(s.value, 105);
  arf_set_si(s.low, 106);
  arf_set_si(s.high, 107);
  arf_set_si(s.rounded, 108);
}

bool Marked(const arq::KernelScratch& s) {
  return arb_equal_si(s.a, 101) && arb_equal_si(s.b, 102) && arb_equal_si(s.c, 103) &&
         arf_equal_si(s.u, 104) && arb_equal_si(s.value, 105) && arf_equal_si(s.low, 106) &&
         arf_equal_si(s.high, 107) && arf_equal_si(s.rounded, 108);
}

TEST(KernelScratch, AKernelCalledWhileSetsAreInUseLeavesThemAlone) {
  for (long p : kPrecisions) {
    NTL::RRPush keep;
    RR::SetPrecision(p);
    for (const Call& c : Calls()) {
      const RR x = Value(c.argument, p);
      const RR alone = Alone(c, x);
      // Two sets in use, as in a kernel running inside another's evaluation.
      arq::KernelScratch& outer = arq::EnterScratch();
      arq::KernelScratch& inner = arq::EnterScratch();
      ASSERT_NE(&outer, &inner);
      Mark(outer);
      Mark(inner);
      RR r;
      EXPECT_TRUE(c.kernel(r, x));
      EXPECT_TRUE(Marked(outer)) << c.name << " at " << p << " bits";
      EXPECT_TRUE(Marked(inner)) << c.name << " at " << p << " bits";
      EXPECT_TRUE(Same(r, alone)) << c.name << " at " << p << " bits: " << Show(r);
      arq::LeaveScratch();
      arq::LeaveScratch();
    }
  }
}

// sin x + x, with every kernel of the table called between the two steps of
// the evaluation: the outer loop's argument and value survive it.
TEST(KernelScratch, KernelsInsideAnEvaluationKeepTheOuterBalls) {
  for (long p : kPrecisions) {
    NTL::RRPush keep;
    RR::SetPrecision(p);
    const RR x = Value("1.3", p);
    RR expected;
    ASSERT_TRUE(arq::RoundedOf(expected, x, [](arb_t y, arq::KernelScratch& s, slong prec) {
      arb_sin(y, s.a, prec);
      arb_add(y, y, s.a, prec);
    }));
    for (const Call& c : Calls()) {
      const RR inner = Value(c.argument, p);
      const RR innerAlone = Alone(c, inner);
      RR innerNested, r;
      ASSERT_TRUE(arq::RoundedOf(r, x, [&](arb_t y, arq::KernelScratch& s, slong prec) {
        arb_sin(y, s.a, prec);
        // Two deep: the inner kernel runs inside a loop of its own too.
        EXPECT_TRUE(arq::RoundedArb(innerNested, [&](arb_t z, slong q) {
          EXPECT_TRUE(c.kernel(innerNested, inner));
          arb_set_si(z, 1);
          (void)q;
        }));
        EXPECT_TRUE(c.kernel(innerNested, inner));
        arb_add(y, y, s.a, prec);
      }));
      EXPECT_TRUE(Same(r, expected)) << c.name << " at " << p << " bits: " << Show(r);
      EXPECT_TRUE(Same(innerNested, innerAlone)) << c.name << " at " << p << " bits";
    }
  }
}

TEST(KernelScratch, EveryPathGivesItsSetBack) {
  NTL::RRPush keep;
  RR::SetPrecision(80);
  arq::KernelScratch* first = &arq::EnterScratch();
  arq::LeaveScratch();
  RR r;
  for (const Call& c : Calls()) c.kernel(r, Value(c.argument, 80));
  // The paths that answer false or an exact value before any ball.
  EXPECT_FALSE(arq::Exp(r, Value("1e100", 80)));
  EXPECT_FALSE(arq::TanDegrees(r, Value("270", 80)));
  EXPECT_TRUE(arq::SinDegrees(r, Value("180", 80)));
  EXPECT_TRUE(arq::ArcSinDegrees(r, Value("0.5", 80)));
  EXPECT_TRUE(arq::ArcTan2Degrees(r, Value("2", 80), Value("2", 80)));
  EXPECT_TRUE(arq::Log10(r, Value("1000", 80)));
  EXPECT_FALSE(arq::Factorial(r, Value("1e100", 80)));
  EXPECT_EQ(&arq::EnterScratch(), first);
  arq::LeaveScratch();
}

bool WithinLimit(const arf_t x) { return !ARF_HAS_PTR(x) || ARF_PTR_ALLOC(x) <= arq::KeptLimbLimit(); }

// A wide argument fills the kept balls far beyond the precision: they are
// not kept past the call (the shape's trim after it), and the next narrow
// call answers as a fresh one.
TEST(KernelScratch, AWideArgumentLeavesNoTraceInLaterAnswers) {
  NTL::RRPush keep;
  RR::SetPrecision(80);
  for (const Call& c : Calls()) {
    const RR narrow = Value(c.argument, 80);
    const RR wide = Value(c.argument, 5 * 5000);
    const RR alone = Alone(c, narrow);
    RR r;
    EXPECT_TRUE(c.kernel(r, wide)) << c.name;
    arq::TrimAfterCall();
    arq::KernelScratch& s = arq::EnterScratch();
    EXPECT_TRUE(WithinLimit(arb_midref(s.a)) && WithinLimit(arb_midref(s.b)) && WithinLimit(arb_midref(s.c)) &&
                WithinLimit(s.u))
        << c.name;
    arq::LeaveScratch();
    EXPECT_TRUE(c.kernel(r, narrow)) << c.name;
    EXPECT_TRUE(Same(r, alone)) << c.name << ": " << Show(r);
  }
}

}  // namespace
