// SPDX-License-Identifier: LGPL-3.0-or-later
// The elementary kernels against MPFR's correctly rounded functions at the
// same bits, on edge and random arguments (some wider than the precision, as
// "last" values are), and the exact hand-over between RR, Arb and MPFR.
#include <arb.h>
#include <mpfr.h>

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <NTL/RR.h>
#include <NTL/ZZ.h>

#include "methods/kernels/bridge.h"
#include "methods/kernels/kernels.h"
#include "tests/unit/kernel_rows.h"
#include "tests/unit/mpfr_bridge.h"

namespace {

using NTL::RR;
using NTL::ZZ;

using Kernel1 = bool (*)(RR&, const RR&);
using Kernel2 = bool (*)(RR&, const RR&, const RR&);
using Mpfr1 = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
using Mpfr2 = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

// Working precisions in bits. None may drop below 53, because Exact converts doubles at the
// current precision and a narrower one would round the edge arguments and the expected values.
const long kPrecisions[] = {53, 500, 5000};

// Compares representation rather than difference. NTL keeps a nonzero RR with an odd mantissa, so
// equal values have equal pairs (2 is 1*2^1), and a result left unnormalised, such as 2*2^0, fails
// here too.
bool Same(const RR& a, const RR& b) {
  return a.mantissa() == b.mantissa() && a.exponent() == b.exponent();
}

// Prints the exact value, 0.5 as 1*2^-1, since a decimal rendering could hide a difference in the
// last bit.
std::string Show(const RR& x) {
  std::ostringstream out;
  out << x.mantissa() << "*2^" << x.exponent();
  return out.str();
}

// MPFR's f(x) rounded to nearest at p bits, as an RR.
RR Reference1(Mpfr1 f, const RR& x, long p) {
  mpfr_t a, y;
  mpfr_init2(a, 2);
  mpfr_init2(y, p);
  // `a` starts at 2 bits and relies on ToMpfr to widen it to all of x. The only rounding is then
  // the one f does into y's p bits, which is what makes y a reference.
  arqtest::ToMpfr(a, x);
  f(y, a, MPFR_RNDN);
  RR r;
  // An EXPECT rather than an ASSERT, because gtest's fatal assertions return without a value and
  // so cannot stand in a function that returns an RR.
  EXPECT_TRUE(arqtest::FromMpfr(r, y));
  mpfr_clear(a);
  mpfr_clear(y);
  return r;
}

// The two-argument form of Reference1. Arguments go to f in the order given, so for mpfr_atan2 x
// holds the ordinate and y the abscissa.
RR Reference2(Mpfr2 f, const RR& x, const RR& y, long p) {
  mpfr_t a, b, z;
  mpfr_init2(a, 2);
  mpfr_init2(b, 2);
  mpfr_init2(z, p);
  arqtest::ToMpfr(a, x);
  arqtest::ToMpfr(b, y);
  f(z, a, b, MPFR_RNDN);
  RR r;
  EXPECT_TRUE(arqtest::FromMpfr(r, z));
  mpfr_clear(a);
  mpfr_clear(b);
  mpfr_clear(z);
  return r;
}

// A random value in [lo, hi] carrying `bits` bits (more than the precision
// for a "last" value).
RR RandomIn(double lo, double hi, long bits) {
  NTL::RRPush keep;
  // The arithmetic below has to run at `bits`, or a wide value would be cut to the caller's
  // precision. `keep` restores that precision on return, and copying an RR does not round, so the
  // result keeps its width.
  RR::SetPrecision(bits);
  RR u;
  NTL::MakeRR(u, NTL::RandomBits_ZZ(bits), -bits);  // [0, 1)
  NTL::mul(u, u, hi - lo);
  NTL::add(u, u, lo);
  return u;
}

// Holds d exactly only while the current precision covers d's bits, 53 for a full double.
RR Exact(double d) {
  RR r;
  NTL::conv(r, d);
  return r;
}

// MPFR's exp10 under the kernel's name.
int MpfrExp10(mpfr_ptr y, mpfr_srcptr x, mpfr_rnd_t rnd) { return mpfr_exp10(y, x, rnd); }

}  // namespace

const std::vector<arqtest::UnaryKernel>& arqtest::UnaryKernels() {
  // clang-format off
  static const std::vector<UnaryKernel> rows = {
      {"exp", arq::kernels::Exponential, mpfr_exp, -700, 700, {-1e-30, 1e-5, 1, 100000, -100000}, "0.7"},
      {"log", arq::kernels::NaturalLog, mpfr_log, 1e-9, 1e9, {1e-300, 0.5, 1 - 1e-15, 1 + 1e-15, 2, 1e300}, "0.7"},
      {"log10", arq::kernels::DecimalLog, mpfr_log10, 1e-9, 1e9, {0.001, 7, 10, 1000, 1e22, 1e100, 1e300}, "0.7"},
      {"exp10", arq::kernels::TenToThe, MpfrExp10, -300, 300, {-1e-20, 0.5, 3, -3, 23, 1e6, 58290018}, "0.7"},
      {"sin", arq::kernels::Sine, mpfr_sin, -10, 10, {1e-20, 3.141592653589793, 1e10, 1e300}, "0.7"},
      {"cos", arq::kernels::Cosine, mpfr_cos, -10, 10, {1e-20, 1.5707963267948966, 1e10, 1e300}, "0.7"},
      {"tan", arq::kernels::Tangent, mpfr_tan, -10, 10, {1e-20, 1.5707963267948966, 1e10, 1e300}, "0.7"},
      {"atan", arq::kernels::ArcTangent, mpfr_atan, -50, 50, {1e-20, 1, 1e10, -1e300}, "0.7"},
      {"asin", arq::kernels::ArcSine, mpfr_asin, -1, 1, {1e-20, 0.5, 1 - 1e-16, -1}, "0.7"},
      {"acos", arq::kernels::ArcCosine, mpfr_acos, -1, 1, {1e-20, 0.5, 1 - 1e-16, -1}, "0.7"},
      {"sinh", arq::kernels::HyperbolicSine, mpfr_sinh, -50, 50, {1e-20, 0.09, 1e5}, "0.7"},
      {"cosh", arq::kernels::HyperbolicCosine, mpfr_cosh, -50, 50, {1e-20, 0.09, -1e5}, "0.7"},
      {"tanh", arq::kernels::HyperbolicTangent, mpfr_tanh, -20, 20, {1e-20, 0.09, 40}, "0.7"},
      {"asinh", arq::kernels::InverseHyperbolicSine, mpfr_asinh, -1e6, 1e6, {1e-20, -0.09, 1e300}, "0.7"},
      {"acosh", arq::kernels::InverseHyperbolicCosine, mpfr_acosh, 1, 1e6, {1 + 1e-15, 2, 1e300}, "1.0001"},
      {"atanh", arq::kernels::InverseHyperbolicTangent, mpfr_atanh, -1, 1, {1e-20, 0.09, 1 - 1e-16, -0.999}, "-0.7"},
  };
  // clang-format on
  return rows;
}

namespace {

TEST(ElementaryKernels, UnaryMatchMpfrAtTheSameBits) {
  // A fixed seed makes the random arguments the same on each run, so a failure can be repeated.
  NTL::SetSeed(ZZ(20261223));
  for (const arqtest::UnaryKernel& f : arqtest::UnaryKernels()) {
    for (long p : kPrecisions) {
      NTL::RRPush keep;
      RR::SetPrecision(p);
      std::vector<RR> args;
      for (double e : f.edges) args.push_back(Exact(e));
      for (int i = 0; i < 6; ++i) args.push_back(RandomIn(f.lo, f.hi, p));
      // Wider than the working precision: 166 bits at p = 53. A kernel that rounded its argument
      // to p bits first could differ from the reference, which sees every bit.
      for (int i = 0; i < 4; ++i) args.push_back(RandomIn(f.lo, f.hi, 3 * p + 7));
      for (const RR& x : args) {
        RR r;
        ASSERT_TRUE(f.kernel(r, x)) << f.name << " " << Show(x);
        EXPECT_TRUE(Same(r, Reference1(f.reference, x, p)))
            << f.name << "(" << Show(x) << ") at " << p << " bits: " << Show(r);
      }
    }
  }
}

// Arguments a hair inside a bound of the domain, wider than the precision (as
// "last" values are): where a formula would cancel (x^2 - 1 near 1, log1p
// near -1), the ball must still come out finite and correctly rounded.
TEST(ElementaryKernels, NextToTheirBoundsMatchMpfr) {
  // The argument is bound + side * 2^-(p+j), so side points into the domain: +1 for acosh at 1, -1
  // for atanh at 1. For exp and cos at 0 it only picks the sign of a tiny argument.
  struct Row { const char* name; Kernel1 kernel; Mpfr1 reference; double bound; int side; };
  const Row rows[] = {
      {"acosh", arq::kernels::InverseHyperbolicCosine, mpfr_acosh, 1, 1},   {"atanh", arq::kernels::InverseHyperbolicTangent, mpfr_atanh, 1, -1},
      {"atanh", arq::kernels::InverseHyperbolicTangent, mpfr_atanh, -1, 1},  {"asin", arq::kernels::ArcSine, mpfr_asin, 1, -1},
      {"asin", arq::kernels::ArcSine, mpfr_asin, -1, 1},     {"acos", arq::kernels::ArcCosine, mpfr_acos, 1, -1},
      {"acos", arq::kernels::ArcCosine, mpfr_acos, -1, 1},     {"log", arq::kernels::NaturalLog, mpfr_log, 1, 1},
      {"log", arq::kernels::NaturalLog, mpfr_log, 1, -1},          {"log10", arq::kernels::DecimalLog, mpfr_log10, 1, -1},
      {"exp", arq::kernels::Exponential, mpfr_exp, 0, 1},           {"cos", arq::kernels::Cosine, mpfr_cos, 0, -1},
  };
  for (long p : kPrecisions) {
    for (const Row& row : rows) {
      for (long j : {1L, 100L, 5 * p}) {
        NTL::RRPush keep;
        // Built at a raised precision so that the small offset survives the addition. With p = 53
        // and j = 1, 1 - 2^-54 needs 54 bits and would round to 1 at the working precision.
        RR::SetPrecision(6 * p);
        RR x = NTL::power2_RR(-(p + j));
        if (row.side < 0) NTL::negate(x, x);
        NTL::add(x, x, row.bound);
        // Back to p before the kernel runs, because the kernel rounds its result to the current
        // precision. x is not touched by the change and stays wide.
        RR::SetPrecision(p);
        RR r;
        ASSERT_TRUE(row.kernel(r, x)) << row.name << " " << row.bound << " " << row.side << " " << j;
        EXPECT_TRUE(Same(r, Reference1(row.reference, x, p)))
            << row.name << " next to " << row.bound << " 2^-(p+" << j << ") at " << p << " bits";
      }
    }
  }
}

TEST(ElementaryKernels, Ln10MatchesMpfr) {
  for (long p : kPrecisions) {
    NTL::RRPush keep;
    RR::SetPrecision(p);
    RR r;
    ASSERT_TRUE(arq::kernels::Ln10(r));
    // Ln10 takes no argument, so the reference is MPFR's logarithm of 10, which is exact at every
    // precision tried.
    EXPECT_TRUE(Same(r, Reference1(mpfr_log, Exact(10), p))) << p;
  }
}

struct Binary {
  const char* name;
  Kernel2 kernel;
  Mpfr2 reference;
};

TEST(ElementaryKernels, PowAndAtan2MatchMpfrAtTheSameBits) {
  NTL::SetSeed(ZZ(1223));
  for (long p : kPrecisions) {
    NTL::RRPush keep;
    RR::SetPrecision(p);
    // Negative bases appear only with whole exponents, where the real power exists. Among the
    // fractional ones, 16^0.25 = 2 and (2^-40)^0.125 = 2^-5 are exact, while 81^-0.75 = 1/27 has
    // an exact root but still needs rounding.
    std::vector<std::pair<RR, RR>> powArgs = {
        {Exact(-3), Exact(7)}, {Exact(-1.5), Exact(-4)}, {Exact(0.75), Exact(2000000)},
        {Exact(1.0000001), Exact(1e6)}, {Exact(10), Exact(-0.5)}, {Exact(7), Exact(1e-30)},
        // fractional binary exponents: exact for 2^j-th powers, irrational otherwise
        {Exact(16), Exact(0.25)}, {Exact(81), Exact(-0.75)}, {Exact(0x1p-40), Exact(0.125)},
        {Exact(3), Exact(0.25)}, {Exact(6561), Exact(0.0625)}, {Exact(6562), Exact(0.0625)}};
    // Pairs are (y, x). They cover several quadrants and both extremes of the ratio: (-1e-300, -1)
    // lies just under the negative x axis, so its angle is close to -pi, and (1e300, 1e-300) is
    // close to pi/2.
    std::vector<std::pair<RR, RR>> atan2Args = {
        {Exact(1), Exact(-1)}, {Exact(-1), Exact(-1)}, {Exact(-1e-300), Exact(-1)},
        {Exact(1e300), Exact(1e-300)}, {Exact(-2), Exact(3)}};
    for (int i = 0; i < 6; ++i) {
      // Three pairs at the working precision, then three wider ones, 109 bits at p = 53.
      long bits = i < 3 ? p : 2 * p + 3;
      // The base is drawn from 0 upwards because the random exponents are fractional.
      powArgs.push_back({RandomIn(0, 100, bits), RandomIn(-40, 40, bits)});
      atan2Args.push_back({RandomIn(-10, 10, bits), RandomIn(-10, 10, bits)});
    }
    for (const Binary& f : {Binary{"pow", arq::kernels::Power, mpfr_pow}, Binary{"atan2", arq::kernels::ArcTangent2, mpfr_atan2}}) {
      // The kernel pointer chooses the argument list. Anything other than Power gets atan2Args, so
      // a third function added above needs its own choice here.
      for (const auto& xy : f.kernel == arq::kernels::Power ? powArgs : atan2Args) {
        RR r;
        ASSERT_TRUE(f.kernel(r, xy.first, xy.second)) << f.name;
        EXPECT_TRUE(Same(r, Reference2(f.reference, xy.first, xy.second, p)))
            << f.name << "(" << Show(xy.first) << ", " << Show(xy.second) << ") at " << p
            << " bits: " << Show(r);
      }
    }
  }
}

TEST(ElementaryKernels, ExactResultsAreExact) {
  // `value` is a function, not a stored result, because the precision is set only in the loop
  // below and the kernel must run under it. The captureless lambdas convert to plain function
  // pointers. 1e22 can serve as a case because the double is exactly 10^22: 5^22 fits in 53 bits.
  struct Case { const char* name; RR (*value)(); double expected; };
  const Case cases[] = {
      {"exp 0", [] { RR r; arq::kernels::Exponential(r, Exact(0)); return r; }, 1},
      {"log 1", [] { RR r; arq::kernels::NaturalLog(r, Exact(1)); return r; }, 0},
      {"sin 0", [] { RR r; arq::kernels::Sine(r, Exact(0)); return r; }, 0},
      {"cos 0", [] { RR r; arq::kernels::Cosine(r, Exact(0)); return r; }, 1},
      {"atan 0", [] { RR r; arq::kernels::ArcTangent(r, Exact(0)); return r; }, 0},
      {"10^3", [] { RR r; arq::kernels::TenToThe(r, Exact(3)); return r; }, 1000},
      {"log10 1000", [] { RR r; arq::kernels::DecimalLog(r, Exact(1000)); return r; }, 3},
      {"pow(2, 10)", [] { RR r; arq::kernels::Power(r, Exact(2), Exact(10)); return r; }, 1024},
      {"pow(-2, 3)", [] { RR r; arq::kernels::Power(r, Exact(-2), Exact(3)); return r; }, -8},
      {"pow(4, 0.5)", [] { RR r; arq::kernels::Power(r, Exact(4), Exact(0.5)); return r; }, 2},
      {"pow(16, -0.75)", [] { RR r; arq::kernels::Power(r, Exact(16), Exact(-0.75)); return r; }, 0.125},
      {"log10 1e22", [] { RR r; arq::kernels::DecimalLog(r, Exact(1e22)); return r; }, 22},
      {"acosh 1", [] { RR r; arq::kernels::InverseHyperbolicCosine(r, Exact(1)); return r; }, 0},
  };
  for (long p : kPrecisions) {
    NTL::RRPush keep;
    RR::SetPrecision(p);
    for (const Case& c : cases) {
      RR r = c.value();
      EXPECT_TRUE(Same(r, Exact(c.expected))) << c.name << " at " << p << " bits: " << Show(r);
    }
  }
}

// x at the given bits: sign * (2^(bits-1) + odd) * 2^e.
RR Built(long sign, long bits, long e) {
  // The set top bit and the odd 12345 make the mantissa exactly `bits` wide with no trailing
  // zeros, so normalisation leaves e unchanged. This needs bits of at least 15, as 12345 itself
  // takes 14.
  ZZ m = NTL::power2_ZZ(bits - 1) + 12345;
  if (sign < 0) NTL::negate(m, m);
  NTL::RRPush keep;
  RR::SetPrecision(bits);
  RR x;
  NTL::MakeRR(x, m, e);
  return x;
}

TEST(KernelBridge, RoundTripsKeepEveryBit) {
  NTL::RRPush keep;
  // Narrower than several of the values below, so a conversion that rounded to the working
  // precision would lose bits and fail.
  RR::SetPrecision(80);
  const long top = arq::RRExponentBound;
  // Built(-1, 700, top - 701) has its leading bit at magnitude 700 + top - 701 = top - 1, the
  // largest accepted. At the other end the limit is met by the mantissa's own exponent, -top + 1.
  const RR values[] = {
      Exact(0), Exact(1), Exact(-2.5), Built(-1, 80, 0),
      Built(1, 4000, -100),                 // wider than the precision
      Built(-1, 700, top - 701),            // magnitude just below 2^28
      Built(1, 90, -top + 1),               // the least exponent an RR keeps
  };
  for (const RR& x : values) {
    // Starts from 7, which is not among the values, so a conversion that returned true without
    // writing would be noticed. It is set again before the MPFR leg for the same reason.
    RR back = Exact(7);
    arf_t a;
    arf_init(a);
    arq::kernels::ToArf(a, x);
    ASSERT_TRUE(arq::kernels::FromArf(back, a)) << Show(x);
    EXPECT_TRUE(Same(back, x)) << "Arf " << Show(x) << " came back " << Show(back);
    arf_clear(a);
    mpfr_t m;
    mpfr_init2(m, 2);
    arqtest::ToMpfr(m, x);
    back = Exact(7);
    ASSERT_TRUE(arqtest::FromMpfr(back, m)) << Show(x);
    EXPECT_TRUE(Same(back, x)) << "MPFR " << Show(x) << " came back " << Show(back);
    mpfr_clear(m);
  }
}

TEST(KernelBridge, ValuesOutsideTheRangeAreRefusedAndLeaveTheResult) {
  const long top = arq::RRExponentBound;
  RR r = Exact(7);
  arf_t a;
  arf_init(a);
  // 3 takes two bits, so the magnitude is 2 + (top - 2) = top, one too many. The next value, -1,
  // takes one bit and lands on top - 1.
  arf_set_si_2exp_si(a, 3, top - 2);  // magnitude 2^28
  EXPECT_FALSE(arq::kernels::FromArf(r, a));
  arf_set_si_2exp_si(a, -1, top - 2);  // magnitude 2^28 - 1 fits
  EXPECT_TRUE(arq::kernels::FromArf(r, a));
  // The accepted conversion overwrote r, so 7 is put back. The comparison after the infinity then
  // covers the refusals from here on.
  r = Exact(7);
  arf_set_si_2exp_si(a, 1, -top);  // magnitude -2^28 + 1... below the least
  EXPECT_FALSE(arq::kernels::FromArf(r, a));
  arf_nan(a);
  EXPECT_FALSE(arq::kernels::FromArf(r, a));
  arf_neg_inf(a);
  EXPECT_FALSE(arq::kernels::FromArf(r, a));
  EXPECT_TRUE(Same(r, Exact(7)));
  arf_clear(a);

  mpfr_t m;
  mpfr_init2(m, 64);
  mpfr_set_inf(m, 1);
  EXPECT_FALSE(arqtest::FromMpfr(r, m));
  mpfr_set_nan(m);
  EXPECT_FALSE(arqtest::FromMpfr(r, m));
  // 2^top is an ordinary finite number to MPFR, so this refusal has to come from the range check
  // and not from the handling of infinities.
  mpfr_set_ui_2exp(m, 1, top, MPFR_RNDN);
  EXPECT_FALSE(arqtest::FromMpfr(r, m));
  EXPECT_TRUE(Same(r, Exact(7)));
  // RR has no signed zero. This call succeeds, and r going from 7 to 0 shows that the result was
  // written.
  mpfr_set_zero(m, -1);  // -0 becomes 0
  EXPECT_TRUE(arqtest::FromMpfr(r, m));
  EXPECT_TRUE(NTL::IsZero(r));
  mpfr_clear(m);
}

TEST(ElementaryKernels, ResultsOutsideTheRangeAnswerFalse) {
  NTL::RRPush keep;
  RR::SetPrecision(53);
  RR r = Exact(7);
  EXPECT_FALSE(arq::kernels::Exponential(r, Exact(2e8)));   // e^(2e8) is about 2^288539008
  // A result too small is refused like one too large, not answered as 0.
  EXPECT_FALSE(arq::kernels::Exponential(r, Exact(-2e8)));
  // 2^(3e8) is a plain power of two, yet its exponent is past 2^28 = 268435456, so an exact result
  // must respect the range as well.
  EXPECT_FALSE(arq::kernels::Power(r, Exact(2), Exact(3e8)));
  // r is shared by the three calls, so this one check shows that no refusal wrote to it.
  EXPECT_TRUE(Same(r, Exact(7)));
}

}  // namespace
