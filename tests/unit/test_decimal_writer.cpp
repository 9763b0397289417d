// SPDX-License-Identifier: LGPL-3.0-or-later
// The decimal writer against exact decimal rounding of the same binary value,
// worked out on GMP integers by a plain remainder test, and against MPFR where
// the magnitudes are too large for exact integers.
#include <string.h>

#include <random>
#include <string>

#include <gmp.h>
#include <mpfr.h>

#include <NTL/RR.h>
#include <NTL/ZZ.h>
#include <gtest/gtest.h>

#include "methods/kernels/bridge.h"
#include "numeric/zz_mpz.h"
#include "numtext/text_limits.h"
#include "numtext/writers.h"
#include "settings/state.h"
#include "tests/unit/mpfr_bridge.h"

namespace {

using NTL::RR;
using NTL::ZZ;

// The rounded digits of a value (exactly D of them, zeros padded) and the
// decimal exponent of the first one; negative for a negative value.
struct Decimal {
  bool negative = false;
  std::string digits;
  long exponent = 0;
  bool operator==(const Decimal& o) const {
    return negative == o.negative && digits == o.digits && exponent == o.exponent;
  }
};

std::ostream& operator<<(std::ostream& os, const Decimal& d) {
  return os << (d.negative ? "-" : "") << d.digits.substr(0, 60) << (d.digits.size() > 60 ? "..." : "")
            << " e" << d.exponent;
}

// Exact: |a| = num / den, the decimal exponent X found by comparison with
// powers of ten, N = |a| * 10^(D-1-X) split into quotient and remainder, and
// the quotient raised when twice the remainder reaches the divisor.
Decimal Reference(const RR& a, long D) {
  Decimal r;
  r.negative = NTL::sign(a) < 0;
  mpz_t num, den, t, B, rem;
  mpz_inits(num, den, t, B, rem, nullptr);
  mpz_t m;
  arq::ViewAsMpz(m, a.mantissa(), true);
  mpz_set(num, m);
  mpz_set_ui(den, 1);
  if (a.exponent() >= 0) mpz_mul_2exp(num, num, static_cast<mp_bitcnt_t>(a.exponent()));
  else mpz_mul_2exp(den, den, static_cast<mp_bitcnt_t>(-a.exponent()));
  long X = static_cast<long>(mpz_sizeinbase(num, 10)) - static_cast<long>(mpz_sizeinbase(den, 10));
  auto atLeastPowerOfTen = [&](long x) {  // |a| >= 10^x ?
    mpz_ui_pow_ui(t, 10, static_cast<unsigned long>(x >= 0 ? x : -x));
    if (x >= 0) {
      mpz_mul(t, t, den);
      return mpz_cmp(num, t) >= 0;
    }
    mpz_mul(t, t, num);
    return mpz_cmp(t, den) >= 0;
  };
  while (!atLeastPowerOfTen(X)) --X;
  while (atLeastPowerOfTen(X + 1)) ++X;
  const long s = D - 1 - X;
  mpz_ui_pow_ui(t, 10, static_cast<unsigned long>(s >= 0 ? s : -s));
  if (s >= 0) mpz_mul(num, num, t);
  else mpz_mul(den, den, t);
  mpz_fdiv_qr(B, rem, num, den);
  mpz_mul_2exp(rem, rem, 1);
  if (mpz_cmp(rem, den) >= 0) mpz_add_ui(B, B, 1);
  std::string digits(mpz_sizeinbase(B, 10) + 2, '\0');
  mpz_get_str(&digits[0], 10, B);
  digits.resize(strlen(digits.c_str()));
  if (static_cast<long>(digits.size()) > D) {  // 99...9 rounded up to 10^D
    digits.resize(static_cast<size_t>(D));
    ++X;
  }
  r.digits = digits;
  r.exponent = X;
  mpz_clears(num, den, t, B, rem, nullptr);
  return r;
}

// MPFR's correctly rounded digits (to nearest, ties to even). Only for values
// that cannot lie on a halfway point, where the two rules agree.
Decimal MpfrDigits(const RR& a, long D) {
  mpfr_t x;
  mpfr_init2(x, 2);
  arqtest::ToMpfr(x, a);
  mpfr_exp_t e = 0;
  std::string digits(static_cast<size_t>(D) + 8, '\0');
  mpfr_get_str(&digits[0], &e, 10, static_cast<size_t>(D), x, MPFR_RNDN);
  digits.resize(strlen(digits.c_str()));
  mpfr_clear(x);
  Decimal r;
  if (digits[0] == '-') {
    r.negative = true;
    digits.erase(0, 1);
  }
  r.digits = digits;
  r.exponent = static_cast<long>(e) - 1;
  return r;
}

// Reads the writer's text back into digits and exponent, D digits padded.
Decimal Parse(const std::string& text, long D) {
  Decimal r;
  std::string s = text;
  if (!s.empty() && s[0] == '-') {
    r.negative = true;
    s.erase(0, 1);
  }
  long exponent = 0;
  const size_t e = s.find('e');
  if (e != std::string::npos) {
    exponent = std::stol(s.substr(e + 1));
    s.resize(e);
  }
  size_t point = s.find('.');
  if (point == std::string::npos) point = s.size();
  else s.erase(point, 1);
  const size_t lead = s.find_first_not_of('0');
  if (lead == std::string::npos) return r;  // zero
  r.digits = s.substr(lead);
  r.digits.resize(r.digits.find_last_not_of('0') + 1);
  r.exponent = static_cast<long>(point) - 1 - static_cast<long>(lead) + exponent;
  if (static_cast<long>(r.digits.size()) < D) r.digits.append(static_cast<size_t>(D) - r.digits.size(), '0');
  return r;
}

std::string Write(const RR& a) {
  static char out[arq::kTextBufferSize];
  arq::WriteDecimal(out, a);
  return out;
}

// m * 2^e exactly, whatever the working precision.
RR Exact(const ZZ& m, long e) {
  RR r;
  NTL::MakeRRPrec(r, m, e, std::max(NTL::NumBits(m), 1L));
  return r;
}

// A random integer of exactly `bits` bits, from NTL's generator (seeded below).
ZZ RandomBits(long bits) {
  ZZ z;
  NTL::RandomBits(z, bits);
  NTL::SetBit(z, bits - 1);
  return z;
}

class DecimalWriter : public ::testing::Test {
 protected:
  void SetUp() override { NTL::SetSeed(NTL::conv<ZZ>(20261223)); }
  void TearDown() override { arq::ApplyPrecisionRequest(16); }
};

TEST_F(DecimalWriter, RandomValuesAreCorrectlyRounded) {
  std::mt19937_64 rng(7);
  struct Band { long digits; int count; long exponentSpread; };
  const Band bands[] = {
      {1, 300, 300}, {2, 300, 300}, {3, 200, 3000}, {16, 600, 400}, {16, 200, 200000},
      {17, 200, 3000}, {50, 200, 3000}, {1000, 40, 40000}, {30000, 4, 300000},
  };
  for (const Band& band : bands) {
    arq::ApplyPrecisionRequest(static_cast<int32_t>(band.digits));
    const long P = NTL::RR::precision();
    for (int i = 0; i < band.count; ++i) {
      // Mostly values of the working precision; some narrower, some wider
      // (a "last" value kept from a higher precision).
      long bits = P;
      if (rng() % 4 == 0) bits = 1 + static_cast<long>(rng() % static_cast<unsigned long>(2 * P));
      const long e = static_cast<long>(rng() % static_cast<unsigned long>(2 * band.exponentSpread + 1)) -
                     band.exponentSpread - bits;
      ZZ m = RandomBits(bits);
      if (rng() % 2) NTL::negate(m, m);
      const RR a = Exact(m, e);
      EXPECT_EQ(Parse(Write(a), band.digits), Reference(a, band.digits))
          << "D=" << band.digits << " bits=" << bits << " e=" << e;
    }
  }
}

// Values that lie exactly halfway between two D-digit decimals: odd / 2^u has
// the digits of odd * 5^u, ending in 5; w * 10^t with w ending in 5 likewise.
TEST_F(DecimalWriter, ExactHalvesRoundAwayFromZero) {
  std::mt19937_64 rng(11);
  for (int i = 0; i < 400; ++i) {
    const long bits = 1 + static_cast<long>(rng() % 120);
    ZZ odd = RandomBits(bits);
    NTL::SetBit(odd, 0);
    // Signs go on the integer: NTL's negate would round to the working precision.
    const bool negative = rng() % 2;
    RR a;
    ZZ digitsOf;
    if (i % 2 == 0) {
      const long u = 1 + static_cast<long>(rng() % 150);
      a = Exact(negative ? -odd : odd, -u);
      digitsOf = odd * NTL::power(NTL::conv<ZZ>(5), u);
    } else {
      const long t = static_cast<long>(rng() % 40);
      digitsOf = odd * 5;
      const ZZ value = digitsOf * NTL::power(NTL::conv<ZZ>(10), t);
      a = Exact(negative ? -value : value, 0);
    }
    std::string s(NTL::NumBits(digitsOf) / 3 + 4, '\0');
    mpz_t v;
    arq::ViewAsMpz(v, digitsOf);
    mpz_get_str(&s[0], 10, v);
    const long D = static_cast<long>(strlen(s.c_str())) - 1;  // the 5 is the first dropped digit
    if (D < 1) continue;
    arq::ApplyPrecisionRequest(static_cast<int32_t>(D));
    const Decimal want = Reference(a, D);
    ASSERT_EQ(Parse(Write(a), D), want) << "D=" << D << " digits " << s.c_str();
    // Away from zero: the kept digits are those of the value rounded up.
    EXPECT_NE(want.digits, std::string(s.c_str()).substr(0, static_cast<size_t>(D)));
  }
}

// Magnitudes near 2^(+-2^28): far too large for exact integers on every call.
// There no value lies halfway, so MPFR's rounding to nearest is the reference,
// also for values wider than the working precision that lie within 2^-200 of
// a halfway point, where the first enclosure cannot decide.
TEST_F(DecimalWriter, HugeAndTinyMagnitudes) {
  std::mt19937_64 rng(13);
  for (long D : {1L, 16L, 100L, 30000L}) {
    arq::ApplyPrecisionRequest(static_cast<int32_t>(D));
    const long P = NTL::RR::precision();
    for (long magnitude : {267000000L, -267000000L, 224000000L, -223000000L, 3000000L, -3000000L}) {
      ZZ m = RandomBits(P);
      const RR a = Exact(m, magnitude - P);
      EXPECT_EQ(Parse(Write(a), D), MpfrDigits(a, D)) << "D=" << D << " m=" << magnitude;
    }
  }
  arq::ApplyPrecisionRequest(16);
  for (long tenPower : {80000000L, -80000000L, 1000000L, -1000000L}) {
    for (mpfr_rnd_t side : {MPFR_RNDD, MPFR_RNDU}) {
      // (1234567890123456 + 1/2) * 10^tenPower, rounded to 300 bits.
      mpfr_t x, scale;
      mpfr_inits2(400, x, scale, nullptr);
      mpfr_set_str(x, "12345678901234565", 10, MPFR_RNDN);
      mpfr_ui_pow_ui(scale, 10, static_cast<unsigned long>(tenPower > 0 ? tenPower - 1 : -tenPower + 1), MPFR_RNDN);
      if (tenPower > 0) mpfr_mul(x, x, scale, MPFR_RNDN);
      else mpfr_div(x, x, scale, MPFR_RNDN);
      mpfr_prec_round(x, 300, side);
      RR a;
      ASSERT_TRUE(arqtest::FromMpfr(a, x));
      const Decimal want = MpfrDigits(a, 16);
      EXPECT_EQ(Parse(Write(a), 16), want) << tenPower;
      EXPECT_EQ(want.digits, side == MPFR_RNDD ? "1234567890123456" : "1234567890123457");
      mpfr_clears(x, scale, nullptr);
    }
  }
}

}  // namespace
