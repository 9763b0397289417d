// SPDX-License-Identifier: LGPL-3.0-or-later
// The special kernels against MPFR's correctly rounded functions at the same
// bits: both are correctly rounded, so every bit must agree. Arguments enter
// MPFR from their own doubles (or exact MPFR sums for the wide ones), not
// through the kernels' hand-over.
#include <bernoulli.h>
#include <math.h>
#include <mpfr.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <NTL/RR.h>

#include "methods/kernels/bridge.h"
#include "methods/kernels/kernels.h"
#include "numeric/release_registry.h"
#include "settings/state.h"
#include "tests/unit/mpfr_bridge.h"
#include "tests/unit/test_support.h"

namespace {

using Kernel = bool (*)(NTL::RR& r, const NTL::RR& x);
using Reference = int (*)(mpfr_ptr r, mpfr_srcptr x, mpfr_rnd_t rnd);

const long kPrecisions[] = {53, 500, 5000};

// An argument: a double d, plus `tail` * 2^tailExponent when the tail is not
// 0 (a value wider than every precision tried: a "last" value).
struct Arg {
  double d;
  double tail = 0;
  long tailExponent = 0;
};

std::string Describe(const Arg& a, long bits) {
  return std::to_string(a.d) + (a.tail != 0 ? " + " + std::to_string(a.tail) + "*2^" +
                                                  std::to_string(a.tailExponent)
                                            : std::string()) +
         " at " + std::to_string(bits) + " bits";
}

// x exactly, in MPFR (precision enough for every bit) and in RR.
void MakeArgument(mpfr_t m, NTL::RR& x, const Arg& a) {
  mpfr_set_prec(m, 20000);
  mpfr_set_d(m, a.d, MPFR_RNDN);
  if (a.tail != 0) {
    mpfr_t t;
    mpfr_init2(t, 53);
    mpfr_set_d(t, a.tail, MPFR_RNDN);
    mpfr_mul_2si(t, t, a.tailExponent, MPFR_RNDN);
    ASSERT_EQ(mpfr_add(m, m, t, MPFR_RNDN), 0) << "the wide argument is exact";
    mpfr_clear(t);
  }
  // MPFR's gamma slows down with the argument's precision: keep only its bits.
  mpfr_prec_t used = mpfr_min_prec(m);
  mpfr_prec_round(m, used < 53 ? 53 : used, MPFR_RNDN);
  NTL::RRPush keep;
  NTL::RR::SetPrecision(20000);
  NTL::RR tail;
  NTL::conv(x, a.d);
  NTL::conv(tail, a.tail);
  NTL::mul(tail, tail, NTL::power2_RR(a.tailExponent));
  NTL::add(x, x, tail);
}

// The kernel's r equals MPFR's value of f at the working precision, bit for bit.
void ExpectSameBits(const NTL::RR& r, const mpfr_t expected, const std::string& what) {
  mpfr_t got;
  mpfr_init2(got, 2);
  arqtest::ToMpfr(got, r);
  EXPECT_TRUE(mpfr_equal_p(got, expected)) << what << ": kernel " << mpfr_get_d(got, MPFR_RNDN)
                                           << " MPFR " << mpfr_get_d(expected, MPFR_RNDN);
  mpfr_clear(got);
}

void CheckAgainstMpfr(const char* name, Kernel kernel, Reference reference, const std::vector<Arg>& args,
                      double offset = 0) {
  for (long bits : kPrecisions) {
    for (const Arg& a : args) {
      mpfr_t x, y;
      mpfr_inits2(bits, x, y, static_cast<mpfr_ptr>(nullptr));
      NTL::RR rx, r;
      MakeArgument(x, rx, a);
      if (offset != 0) {
        const long below = mpfr_zero_p(x) ? 0 : -static_cast<long>(mpfr_get_exp(x));
        mpfr_prec_round(x, mpfr_get_prec(x) + (below > 0 ? below : 0) + 64, MPFR_RNDN);
        ASSERT_EQ(mpfr_add_d(x, x, offset, MPFR_RNDN), 0);
      }
      NTL::RRPush keep;
      NTL::RR::SetPrecision(bits);
      reference(y, x, MPFR_RNDN);
      ASSERT_TRUE(kernel(r, rx)) << name << " " << Describe(a, bits);
      ExpectSameBits(r, y, std::string(name) + " of " + Describe(a, bits));
      mpfr_clears(x, y, static_cast<mpfr_ptr>(nullptr));
    }
  }
}

// Pseudo-random doubles in [lo, hi), the same on every run and build.
std::vector<Arg> Spread(double lo, double hi, int count, unsigned seed) {
  std::vector<Arg> out;
  unsigned long long s = seed;
  for (int i = 0; i < count; ++i) {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    double u = static_cast<double>(s >> 11) / 9007199254740992.0;
    out.push_back({lo + (hi - lo) * u});
  }
  return out;
}

std::vector<Arg> Join(std::vector<Arg> a, const std::vector<Arg>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(SpecialKernels, GammaMatchesMpfr) {
  // MPFR's gamma is slow at high precision for large arguments; these stay
  // modest. Poles' neighbours, half-integers, integers, tiny and negative
  // arguments, and random ones.
  std::vector<Arg> args = {{0.5},  {1.5},  {2},      {3},          {1e-30}, {-1e-30}, {-0.5},
                           {-2.5}, {-7.25}, {1001}, {-3 + 1e-9}, {25.75}, {170.6},  {1.0000000001}};
  CheckAgainstMpfr("gamma", arq::kernels::Gamma, mpfr_gamma, Join(args, Spread(-20, 60, 12, 7)));
}

TEST(SpecialKernels, FactorialIsGammaOfTheWholeSuccessor) {
  // x! = Gamma(x + 1) with x + 1 exact, also for x wider than the precision:
  // beside a pole, x + 1 rounded first would move the result far (or onto
  // the pole itself: -3 - 2^-200 at 53 bits rounds to -3).
  std::vector<Arg> args = {{0.5},           {-0.5},           {-2.5},         {7.25},
                           {-1.5},          {1e-40},          {-1e-40},       {1234.567},
                           {-3, -1, -200},  {-3, 1, -200},    {-1, 1, -300},  {-20.5, 1, -400},
                           {2, 1, -10000},  {-7.5, -1, -7000}};
  CheckAgainstMpfr("factorial", arq::kernels::Factorial, mpfr_gamma, Join(args, Spread(-30, 40, 10, 11)), 1.0);
}

TEST(SpecialKernels, ErfAndErfcMatchMpfr) {
  // Zero, tiny values, the old scheme switches at 1 and 1000, the saturation
  // bound's neighbourhood, negative arguments, wide ones, random ones.
  std::vector<Arg> args = {{0},      {1e-300}, {-1e-20}, {0.5},   {-0.5},   {1},   {0.999999},
                           {1.5},    {-2},     {10},     {-10},   {1000},   {1001}, {1500},
                           {5677.875}, {-5677.875}, {1, 1, -9000}, {-1, -1, -9000}, {0, 1, -9000}};
  args = Join(args, Spread(-6, 30, 12, 23));
  CheckAgainstMpfr("erf", arq::kernels::Erf, mpfr_erf, args);
  CheckAgainstMpfr("erfc", arq::kernels::Erfc, mpfr_erfc, args);
  // Arqerfc computes past the saturation bound, up to where erfc leaves
  // exp's range (x = 11585.2370744...): values down to 2^-193635251.
  CheckAgainstMpfr("erfc past the saturation bound", arq::kernels::Erfc, mpfr_erfc,
                   {{5677.9}, {8000.5}, {11585}, {11585.237074404138}, {11585.2, 1, -9000}});
}

TEST(SpecialKernels, ErfcLeavesExpRangeAtArqerfcBound) {
  // erf.cpp's kErfcZeroBound is the double just above the x where erfc(x)
  // falls to e^(-2^27), the infimum of Arqexp's answers: erfc of the double
  // below the bound is still in range, erfc of the bound no longer.
  const double bound = 11585.237074404138;
  mpfr_t x, e, y;
  mpfr_inits2(200, x, e, y, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_si_2exp(e, -1, 27, MPFR_RNDN);
  mpfr_exp(e, e, MPFR_RNDN);
  mpfr_set_d(x, bound, MPFR_RNDN);
  mpfr_erfc(y, x, MPFR_RNDN);
  EXPECT_LT(mpfr_cmp(y, e), 0);
  mpfr_set_d(x, nextafter(bound, 0.0), MPFR_RNDN);
  mpfr_erfc(y, x, MPFR_RNDN);
  EXPECT_GT(mpfr_cmp(y, e), 0);
  mpfr_clears(x, e, y, static_cast<mpfr_ptr>(nullptr));
}

TEST(SpecialKernels, ExactValuesComeOutExact) {
  NTL::RRPush keep;
  NTL::RR::SetPrecision(500);
  NTL::RR zero, r;
  ASSERT_TRUE(arq::kernels::Erf(r, zero));
  EXPECT_TRUE(NTL::IsZero(r));
  ASSERT_TRUE(arq::kernels::Erfc(r, zero));
  EXPECT_TRUE(r == 1.0);
  NTL::RR one, two;
  NTL::conv(one, 1.0);
  NTL::conv(two, 2.0);
  ASSERT_TRUE(arq::kernels::Gamma(r, one));
  EXPECT_TRUE(r == 1.0);
  ASSERT_TRUE(arq::kernels::Factorial(r, two));
  EXPECT_TRUE(r == 2.0);
}

TEST(SpecialKernels, PiMatchesMpfr) {
  for (long bits : {53L, 500L, 5000L, 150000L}) {
    NTL::RRPush keep;
    NTL::RR::SetPrecision(bits);
    NTL::RR r;
    arq::kernels::Pi(r);
    mpfr_t pi;
    mpfr_init2(pi, bits);
    mpfr_const_pi(pi, MPFR_RNDN);
    ExpectSameBits(r, pi, "pi at " + std::to_string(bits) + " bits");
    mpfr_clear(pi);
    arq::ReleaseAtPrecisionSwitch();
  }
}

TEST(SpecialKernels, FactorialsUpTo1000AreRoundedOnce) {
  // The running product rounds at every step; the exact one rounds once.
  for (long bits : kPrecisions) {
    for (int n : {2, 20, 26, 27, 100, 171, 500, 999, 1000}) {
      NTL::RRPush keep;
      NTL::RR::SetPrecision(bits);
      NTL::RR r;
      ASSERT_TRUE(arq::kernels::Factorial(r, NTL::to_RR(n)));
      mpfr_t f;
      mpfr_init2(f, bits);
      mpfr_fac_ui(f, static_cast<unsigned long>(n), MPFR_RNDN);
      ExpectSameBits(r, f, std::to_string(n) + "! at " + std::to_string(bits) + " bits");
      mpfr_clear(f);
    }
  }
}

TEST(SpecialKernels, APrecisionRequestFreesTheCachesAndChangesNoValue) {
  // Gamma leaves Bernoulli numbers behind (about 55 MB at 150000 bits); the
  // next precision request frees them, and the value comes out the same.
  NTL::RRPush keep;
  arq::ApplyPrecisionRequest(1000);
  NTL::RR x, first, second;
  NTL::conv(x, 12.375);
  ASSERT_TRUE(arq::kernels::Gamma(first, x));
  EXPECT_GT(bernoulli_cache_num, 0);
  arq::ApplyPrecisionRequest(1000);
  EXPECT_EQ(bernoulli_cache_num, 0);
  ASSERT_TRUE(arq::kernels::Gamma(second, x));
  EXPECT_TRUE(first == second);
  arq::ApplyPrecisionRequest(16);
}

}  // namespace
