// SPDX-License-Identifier: LGPL-3.0-or-later
// The two-word kernels (methods/kernels/two_limb.h) side by side with the Arb
// path they stand in front of (the rounding loop on arb_exp, arb_log,
// arb_sin, arb_cos, arb_tan, arb_cosh, arb_sinh, arb_tanh, arb_pow): wherever a
// two-word kernel answers, the same bits, on random arguments at 53 to 120
// bits and at the edges of its reductions; on random arguments it answers
// nearly always; and every table entry lies within half a unit of its value.
#include <arb.h>
#include <gmp.h>

#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <NTL/RR.h>
#include <NTL/ZZ.h>

#include "methods/kernels/bridge.h"
#include "methods/kernels/rounded.h"
#include "methods/kernels/two_limb.h"
#include "methods/kernels/two_limb_tables.h"

namespace {

using NTL::RR;
using NTL::ZZ;
using arq::fixed_words::Words2;
using arq::fixed_words::Words3;
namespace T = arq::kernels::two_limb_tables;

using Kernel = bool (*)(RR&, const RR&);

struct Function {
  const char* name;
  Kernel twoLimb;
  arq::kernels::ArbUnary arb;
};

const Function kFunctions[] = {
    {"exp", arq::kernels::TwoLimbExponential, arb_exp}, {"log", arq::kernels::TwoLimbLog, arb_log},
    {"sin", arq::kernels::TwoLimbSine, arb_sin},        {"cos", arq::kernels::TwoLimbCosine, arb_cos},
    {"tan", arq::kernels::TwoLimbTangent, arb_tan},
    {"cosh", arq::kernels::TwoLimbHyperbolicCosine, arb_cosh},
    {"sinh", arq::kernels::TwoLimbHyperbolicSine, arb_sinh},
    {"tanh", arq::kernels::TwoLimbHyperbolicTangent, arb_tanh},
};

const long kPrecisions[] = {53, 64, 80, 100, 115, 120};

std::string Show(const RR& x) {
  std::ostringstream out;
  out << x.mantissa() << "*2^" << x.exponent();
  return out.str();
}

// m * 2^e exactly, whatever the precision.
RR Exact(const ZZ& m, long e) {
  NTL::RRPush keep;
  RR::SetPrecision(NTL::NumBits(m) + 2);
  RR x;
  NTL::MakeRR(x, m, e);
  return x;
}

// A random number of `bits` bits in [2^lo, 2^hi), either sign when asked.
RR Random(std::mt19937_64& g, long bits, long lo, long hi, bool eitherSign) {
  ZZ m = NTL::conv<ZZ>(0);
  for (long b = 0; b < bits; b += 32) m = (m << 32) + NTL::conv<ZZ>(static_cast<unsigned long>(g() & 0xffffffffu));
  m = (m >> (NTL::NumBits(m) - bits)) | (NTL::conv<ZZ>(1) << (bits - 1));
  const long mag = lo + static_cast<long>(g() % static_cast<unsigned long>(hi - lo));
  if (eitherSign && (g() & 1) != 0) m = -m;
  return Exact(m, mag - bits);
}

// c + d * 2^-s for an exact c (a multiple of a reduction step) and d small.
RR Near(const RR& c, long d, long s) {
  NTL::RRPush keep;
  RR::SetPrecision(400);
  RR x;
  NTL::MakeRR(x, NTL::conv<ZZ>(d), -s);
  NTL::add(x, x, c);
  return x;
}

// The reduction's step times k (a whole or half number), rounded at `bits`
// bits: arguments next to the steps of the reductions (multiples of ln 2 /
// 4096, of pi / 512) and halfway between them.
RR StepTimes(bool pi, double k, long bits) {
  arb_t v, factor;
  arb_init(v);
  arb_init(factor);
  arb_set_d(factor, k);
  if (pi) {
    arb_const_pi(v, 300);
    arb_mul_2exp_si(v, v, -9);
  } else {
    arb_const_log2(v, 300);
    arb_mul_2exp_si(v, v, -12);
  }
  arb_mul(v, v, factor, 300);
  arb_clear(factor);
  arf_t m;
  arf_init(m);
  arf_set_round(m, arb_midref(v), bits, ARF_RND_NEAR);
  RR x;
  EXPECT_TRUE(arq::kernels::FromArf(x, m));
  arf_clear(m);
  arb_clear(v);
  return x;
}

// Arguments of every edge for f at precision p.
std::vector<RR> EdgeArguments(const std::string& f, long p) {
  std::vector<RR> a;
  const long wide = 128;
  for (long bits : {p, wide}) {
    const bool pi = f == "sin" || f == "cos" || f == "tan";
    if (f == "log") {
      for (long e : {-1L, 0L, 1L, 1000L, -1000L, 100000000L}) {
        a.push_back(Exact(NTL::conv<ZZ>(1), e));
        a.push_back(Near(Exact(NTL::conv<ZZ>(1), e), 1, bits - e));
        a.push_back(Near(Exact(NTL::conv<ZZ>(1), e), -1, bits + 1 - e));
        a.push_back(Near(Exact(NTL::conv<ZZ>(1), e), 1, 40 - e));
        a.push_back(Near(Exact(NTL::conv<ZZ>(1), e), -1, 30 - e));
      }
      // Next to the table's points 1 + i/64 and 1 + i/64 + j/4096.
      for (long i : {1L, 31L, 63L, 64L}) {
        for (long d : {-1L, 0L, 1L}) a.push_back(Near(Exact(NTL::conv<ZZ>(64 + i), -6), d, bits));
        for (long j : {1L, 63L, 64L}) a.push_back(Near(Exact(NTL::conv<ZZ>(4096 * (64 + i) / 64 + j), -12), 1, bits));
      }
      continue;
    }
    // Multiples of the step, of a quarter or whole turn or of ln 2, and the
    // largest arguments the kernels take.
    const double ks[] = {1, 63, 64, 65, 127, 128, 129, 255, 256, 257, 511, 512, 513, 1024, 4095, 4096, 4097, 12345,
                         -1, -64, -256, -512, -4096, -4097};
    for (double k : ks) {
      const RR c = StepTimes(pi, k, bits);
      a.push_back(c);
      for (long d : {-1L, 1L}) a.push_back(Near(c, d, bits + 20 - NTL::NumBits(static_cast<long>(k))));
      // Halfway between two steps: the reduction's rounding of k.
      a.push_back(StepTimes(pi, k + 0.5, bits));
    }
    const long top = pi ? 40 : 27;
    a.push_back(Near(Exact(NTL::conv<ZZ>(1), top), -1, bits - top));
    a.push_back(Near(Exact(NTL::conv<ZZ>(-1), top), 1, bits - top));
    a.push_back(StepTimes(pi, pi ? 3e13 : 4e11, bits));
    a.push_back(Exact(NTL::conv<ZZ>(1), -p / 2));
    a.push_back(Exact(NTL::conv<ZZ>(-3), -p / 2 - 2));
    a.push_back(Exact(NTL::conv<ZZ>(1), -p));
    a.push_back(Exact(NTL::conv<ZZ>(1), -7));
  }
  return a;
}

struct Tally {
  long tried = 0, answered = 0;
};

// The kernel's answer, where it gives one, is the Arb path's.
void Check(const Function& f, const RR& x, long p, Tally& tally) {
  NTL::RRPush keep;
  RR::SetPrecision(p);
  RR got, want;
  ++tally.tried;
  if (!f.twoLimb(got, x)) return;
  ++tally.answered;
  ASSERT_TRUE(arq::kernels::RoundedOf(want, f.arb, x)) << f.name << " " << Show(x);
  ASSERT_TRUE(got.mantissa() == want.mantissa() && got.exponent() == want.exponent())
      << f.name << "(" << Show(x) << ") at " << p << " bits: " << Show(got) << ", Arb " << Show(want);
}

TEST(TwoLimbKernels, MatchArbOnRandomArguments) {
  std::mt19937_64 g(20260104);
  for (const Function& f : kFunctions) {
    const std::string name = f.name;
    for (long p : kPrecisions) {
      Tally tally;
      for (int n = 0; n < 3000; ++n) {
        // Mostly of the precision's bits, some wider (a "last" value).
        const long bits = n % 4 == 3 ? 128 : p;
        RR x;
        if (name == "exp" || name == "cosh" || name == "sinh" || name == "tanh") {
          x = Random(g, bits, n % 3 == 0 ? -20 : -2, n % 5 == 0 ? 27 : 6, true);
        } else if (name == "log") {
          x = Random(g, bits, n % 3 == 0 ? -3000 : -3, n % 3 == 0 ? 3000 : 4, false);
        } else {
          x = Random(g, bits, n % 3 == 0 ? -20 : -4, n % 5 == 0 ? 40 : 6, true);
        }
        Check(f, x, p, tally);
        if (HasFatalFailure()) return;
      }
      // At up to 100 bits nearly every random argument is decided here.
      if (p <= 100) {
        EXPECT_GT(tally.answered, tally.tried * 95 / 100) << f.name << " at " << p << " bits";
      }
    }
  }
}

TEST(TwoLimbKernels, MatchArbAtTheEdges) {
  for (const Function& f : kFunctions) {
    for (long p : kPrecisions) {
      Tally tally;
      for (const RR& x : EdgeArguments(f.name, p)) {
        if (NTL::IsZero(x)) continue;
        if (std::string(f.name) == "log" && NTL::sign(x) <= 0) continue;
        Check(f, x, p, tally);
        if (HasFatalFailure()) return;
      }
      if (p <= 115) {
        EXPECT_GT(tally.answered, 0) << f.name << " at " << p << " bits";
      }
    }
  }
}

// x^y against arb_pow: random bases and exponents, whole and half exponents,
// bases next to 1 and to powers of two.
TEST(TwoLimbKernels, PowerMatchesArb) {
  std::mt19937_64 g(20260105);
  for (long p : kPrecisions) {
    NTL::RRPush keep;
    RR::SetPrecision(p);
    std::vector<std::pair<RR, RR>> cases;
    for (int n = 0; n < 2000; ++n) {
      const long bits = n % 4 == 3 ? 128 : p;
      const RR x = Random(g, bits, -8, 8, false);
      RR y;
      if (n % 3 == 0) {
        y = NTL::conv<RR>(static_cast<long>(g() % 80) - 40);
        if (n % 6 == 0) y = Exact(2 * NTL::conv<ZZ>(static_cast<long>(g() % 40)) + 1, -1);
      } else {
        y = Random(g, p, -10, 6, true);
      }
      if (NTL::IsZero(y)) continue;
      cases.push_back({x, y});
    }
    for (long k : {1L, 20L, 60L}) {
      cases.push_back({Near(Exact(NTL::conv<ZZ>(1), 0), 1, k), NTL::conv<RR>(1000000)});
      cases.push_back({Near(Exact(NTL::conv<ZZ>(1), 0), -1, k), Exact(NTL::conv<ZZ>(-3), -1)});
      cases.push_back({Near(Exact(NTL::conv<ZZ>(1), 10), 1, p - 10 - k % 3), NTL::conv<RR>(3)});
    }
    cases.push_back({NTL::conv<RR>(3), NTL::conv<RR>(2)});
    cases.push_back({NTL::conv<RR>(2), NTL::conv<RR>(10)});
    cases.push_back({NTL::conv<RR>(10), NTL::conv<RR>(-2)});
    long answered = 0;
    for (const auto& c : cases) {
      RR got, want;
      if (!arq::kernels::TwoLimbPower(got, c.first, c.second)) continue;
      ++answered;
      ASSERT_TRUE(arq::kernels::RoundedOf(want, arb_pow, c.first, c.second));
      ASSERT_TRUE(got.mantissa() == want.mantissa() && got.exponent() == want.exponent())
          << "pow(" << Show(c.first) << ", " << Show(c.second) << ") at " << p << " bits: " << Show(got) << ", Arb "
          << Show(want);
    }
    if (p <= 100) {
      EXPECT_GT(answered, static_cast<long>(cases.size()) * 9 / 10) << "pow at " << p << " bits";
    }
  }
}

// The exact values are left to the Arb path: e^0 = cosh 0 = 1, ln 1 = 0.
TEST(TwoLimbKernels, LeaveExactValuesToArb) {
  NTL::RRPush keep;
  RR::SetPrecision(80);
  RR r;
  EXPECT_FALSE(arq::kernels::TwoLimbLog(r, NTL::conv<RR>(1)));
  for (Kernel k : {arq::kernels::TwoLimbExponential, arq::kernels::TwoLimbSine, arq::kernels::TwoLimbCosine,
                   arq::kernels::TwoLimbTangent, arq::kernels::TwoLimbHyperbolicCosine,
                   arq::kernels::TwoLimbHyperbolicSine, arq::kernels::TwoLimbHyperbolicTangent}) {
    EXPECT_FALSE(k(r, NTL::conv<RR>(0)));
  }
}

// |entry - value| <= 2^-(bits + 1), value a ball of 300 bits.
void ExpectNearest(const mpz_t entry, long bits, const arb_t value, const std::string& what) {
  arb_t e;
  arb_init(e);
  arf_set_mpz(arb_midref(e), entry);
  arf_mul_2exp_si(arb_midref(e), arb_midref(e), -bits);
  arb_sub(e, e, value, 300);
  arb_abs(e, e);
  arb_t half;
  arb_init(half);
  arb_one(half);
  arb_mul_2exp_si(half, half, -(bits + 1));
  EXPECT_TRUE(arb_le(e, half)) << what;
  arb_clear(half);
  arb_clear(e);
}

void FromWords(mpz_t z, const uint64_t* words, int n) {  // most significant first
  mpz_set_ui(z, 0);
  for (int i = 0; i < n; ++i) {
    mpz_mul_2exp(z, z, 32);
    mpz_add_ui(z, z, static_cast<unsigned long>(words[i] >> 32));
    mpz_mul_2exp(z, z, 32);
    mpz_add_ui(z, z, static_cast<unsigned long>(words[i] & 0xffffffffu));
  }
}

void Expect2(const Words2& w, const arb_t v, const std::string& what) {
  mpz_t z;
  mpz_init(z);
  const uint64_t words[2] = {w.hi, w.lo};
  FromWords(z, words, 2);
  ExpectNearest(z, 128, v, what);
  mpz_clear(z);
}

void Expect3(const Words3& w, const arb_t v, const std::string& what) {
  mpz_t z;
  mpz_init(z);
  const uint64_t words[3] = {w.hi, w.mid, w.lo};
  FromWords(z, words, 3);
  ExpectNearest(z, 192, v, what);
  mpz_clear(z);
}

TEST(TwoLimbKernels, TablesHoldTheirValues) {
  const slong prec = 300;
  arb_t v, t;
  arb_init(v);
  arb_init(t);
  for (int i = 0; i < 64; ++i) {
    arb_set_si(t, i);
    arb_div_ui(t, t, 64, prec);
    arb_const_log2(v, prec);
    arb_mul(v, v, t, prec);
    arb_exp(v, v, prec);
    arb_sub_ui(v, v, 1, prec);
    Expect2(T::kExpCoarse[i], v, "2^(i/64) " + std::to_string(i));
    arb_set_si(t, i);
    arb_div_ui(t, t, 4096, prec);
    arb_const_log2(v, prec);
    arb_mul(v, v, t, prec);
    arb_exp(v, v, prec);
    arb_sub_ui(v, v, 1, prec);
    Expect2(T::kExpFine[i], v, "2^(i/4096) " + std::to_string(i));
  }
  for (int k = 2; k <= 12; ++k) {
    arb_fac_ui(v, k, prec);
    arb_inv(v, v, prec);
    Expect2(T::kInverseFactorials[k - 2], v, "1/k! " + std::to_string(k));
  }
  for (int k = 2; k <= 10; ++k) {
    arb_set_ui(v, 1);
    arb_div_ui(v, v, k, prec);
    Expect2(T::kLogSeries[k - 2], v, "1/k " + std::to_string(k));
  }
  for (int i = 1; i < 256; ++i) {
    arb_const_pi(v, prec);
    arb_mul_si(v, v, i, prec);
    arb_mul_2exp_si(v, v, -9);
    arb_sin(v, v, prec);
    Expect2(T::kSineSteps[i], v, "sin(i pi/512) " + std::to_string(i));
  }
  arb_const_pi(v, prec);
  arb_mul_2exp_si(v, v, -9);
  Expect3(T::kPiStep, v, "pi/512");
  arb_const_log2(v, prec);
  Expect3(T::kLn2, v, "ln 2");
  arb_mul_2exp_si(v, v, -12);
  Expect3(T::kLn2Step, v, "ln 2/4096");
  // The factors are ceil(2^63 / (1 + i/n)) and the logarithms -ln of them.
  mpz_t z, q;
  mpz_init(z);
  mpz_init(q);
  for (int level = 0; level < 2; ++level) {
    const int n = level == 0 ? 64 : 4096, count = level == 0 ? 64 : 65;
    for (int i = 0; i < count; ++i) {
      const uint64_t factor = level == 0 ? T::kLogCoarseFactor[i] : T::kLogFineFactor[i];
      mpz_set_ui(q, 1);
      mpz_mul_2exp(q, q, 63);
      mpz_mul_ui(q, q, n);
      mpz_cdiv_q_ui(q, q, n + i);
      FromWords(z, &factor, 1);
      EXPECT_EQ(mpz_cmp(z, q), 0) << "factor " << level << " " << i;
      arf_set_mpz(arb_midref(v), z);
      mag_zero(arb_radref(v));
      arb_mul_2exp_si(v, v, -63);
      arb_log(v, v, prec);
      arb_neg(v, v);
      Expect2(level == 0 ? T::kLogCoarse[i] : T::kLogFine[i], v, "log factor " + std::to_string(i));
    }
  }
  mpz_clear(q);
  mpz_clear(z);
  arb_clear(t);
  arb_clear(v);
}

}  // namespace
