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
#include "numeric/release_registry.h"
#include "numeric/rr_kept.h"
#include "tests/unit/kernel_rows.h"
#include "tests/unit/test_support.h"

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
// binary ones with a fixed second argument): the table of the elementary
// kernels of one argument, then the others. `wide` is an argument at five
// times the bits, as a "last" value can be.
struct Call {
  std::string name;
  std::function<bool(RR&, const RR&)> kernel;
  const char* argument;
};

const std::vector<Call>& Calls() {
  static const std::vector<Call> calls = [] {
    std::vector<Call> all;
    for (const arqtest::UnaryKernel& k : arqtest::UnaryKernels()) all.push_back({k.name, k.kernel, k.typical});
    const std::vector<Call> others = {
        {"pow", [](RR& r, const RR& x) { return arq::kernels::Power(r, x, Value("2.5", 60)); }, "0.7"},
        {"pow exact root", [](RR& r, const RR& x) { return arq::kernels::Power(r, x, Value("0.75", 60)); }, "16"},
        {"atan2", [](RR& r, const RR& y) { return arq::kernels::ArcTangent2(r, y, Value("0.3", 60)); }, "0.7"},
        {"sin degrees", arq::kernels::SineDegrees, "737.5"},
        {"cos degrees", arq::kernels::CosineDegrees, "37.5"},
        {"tan degrees", arq::kernels::TangentDegrees, "100.25"},
        {"asin degrees", arq::kernels::ArcSineDegrees, "0.7"},
        {"atan2 degrees", [](RR& r, const RR& y) { return arq::kernels::ArcTangent2Degrees(r, y, Value("0.3", 60)); }, "0.7"},
        {"gamma", arq::kernels::Gamma, "7.5"},
        {"factorial", arq::kernels::Factorial, "-0.5"},
        {"erfc", arq::kernels::Erfc, "0.7"},
    };
    all.insert(all.end(), others.begin(), others.end());
    return all;
  }();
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
void Mark(arq::kernels::KernelScratch& s) {
  arb_set_si(s.a, 101);
  arb_set_si(s.b, 102);
  arb_set_si(s.c, 103);
  arf_set_si(s.u, 104);
  arb_set_si(s.value, 105);
  arf_set_si(s.low, 106);
  arf_set_si(s.high, 107);
  arf_set_si(s.rounded, 108);
}

bool Marked(const arq::kernels::KernelScratch& s) {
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
      arq::kernels::KernelScratch& outer = arq::kernels::EnterScratch();
      arq::kernels::KernelScratch& inner = arq::kernels::EnterScratch();
      ASSERT_NE(&outer, &inner);
      Mark(outer);
      Mark(inner);
      RR r;
      EXPECT_TRUE(c.kernel(r, x));
      EXPECT_TRUE(Marked(outer)) << c.name << " at " << p << " bits";
      EXPECT_TRUE(Marked(inner)) << c.name << " at " << p << " bits";
      EXPECT_TRUE(Same(r, alone)) << c.name << " at " << p << " bits: " << Show(r);
      arq::kernels::LeaveScratch();
      arq::kernels::LeaveScratch();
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
    const auto sinPlusX = [](arb_t y, arq::kernels::KernelScratch& s, slong prec) {
      arb_sin(y, s.a, prec);
      arb_add(y, y, s.a, prec);
    };
    ASSERT_TRUE(arq::kernels::RoundedOf(expected, sinPlusX, x));
    for (const Call& c : Calls()) {
      const RR inner = Value(c.argument, p);
      const RR innerAlone = Alone(c, inner);
      RR innerNested, r;
      const auto nested = [&](arb_t y, arq::kernels::KernelScratch& s, slong prec) {
        arb_sin(y, s.a, prec);
        // Two deep: the inner kernel runs inside a loop of its own too.
        EXPECT_TRUE(arq::kernels::Rounded(innerNested, [&](arb_t z, slong q) {
          EXPECT_TRUE(c.kernel(innerNested, inner));
          arb_set_si(z, 1);
          (void)q;
        }));
        EXPECT_TRUE(c.kernel(innerNested, inner));
        arb_add(y, y, s.a, prec);
      };
      ASSERT_TRUE(arq::kernels::RoundedOf(r, nested, x));
      EXPECT_TRUE(Same(r, expected)) << c.name << " at " << p << " bits: " << Show(r);
      EXPECT_TRUE(Same(innerNested, innerAlone)) << c.name << " at " << p << " bits";
    }
  }
}

TEST(KernelScratch, EveryPathGivesItsSetBack) {
  NTL::RRPush keep;
  RR::SetPrecision(80);
  arq::kernels::KernelScratch* first = &arq::kernels::EnterScratch();
  arq::kernels::LeaveScratch();
  RR r;
  for (const Call& c : Calls()) c.kernel(r, Value(c.argument, 80));
  // The paths that answer false or an exact value before any ball.
  EXPECT_FALSE(arq::kernels::Exponential(r, Value("1e100", 80)));
  EXPECT_FALSE(arq::kernels::TangentDegrees(r, Value("270", 80)));
  EXPECT_TRUE(arq::kernels::SineDegrees(r, Value("180", 80)));
  EXPECT_TRUE(arq::kernels::ArcSineDegrees(r, Value("0.5", 80)));
  EXPECT_TRUE(arq::kernels::ArcTangent2Degrees(r, Value("2", 80), Value("2", 80)));
  EXPECT_TRUE(arq::kernels::DecimalLog(r, Value("1000", 80)));
  EXPECT_FALSE(arq::kernels::Factorial(r, Value("1e100", 80)));
  EXPECT_EQ(&arq::kernels::EnterScratch(), first);
  arq::kernels::LeaveScratch();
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
    arq::kernels::KernelScratch& s = arq::kernels::EnterScratch();
    EXPECT_TRUE(WithinLimit(arb_midref(s.a)) && WithinLimit(arb_midref(s.b)) && WithinLimit(arb_midref(s.c)) &&
                WithinLimit(s.u))
        << c.name;
    arq::kernels::LeaveScratch();
    EXPECT_TRUE(c.kernel(r, narrow)) << c.name;
    EXPECT_TRUE(Same(r, alone)) << c.name << ": " << Show(r);
  }
}

}  // namespace
