// SPDX-License-Identifier: LGPL-3.0-or-later
// The short path of the reader and the writer against their general steps,
// side by side on random texts and values from fixed seeds: the same bits
// (mantissa and exponent) and the same texts, or the short path declines.
// ARQ_SHORT_PATH_COUNT sets the number of texts and values of each test
// (default 2000000) for a longer run.
#include <stdlib.h>
#include <string.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gmp.h>

#include <NTL/RR.h>
#include <gtest/gtest.h>

#include "fake_host.h"
#include "methods/guards.h"
#include "methods/handlers.h"
#include "numeric/limb_words.h"
#include "numeric/rr_kept.h"
#include "numeric/short_arith.h"
#include "numtext/digits.h"
#include "numtext/errors.h"
#include "numtext/intake.h"
#include "numtext/short_path.h"
#include "numtext/writers.h"
#include "settings/state.h"
#include "tests/unit/test_support.h"

namespace {

using NTL::RR;

long Count() {
  const char* text = getenv("ARQ_SHORT_PATH_COUNT");
  const long n = text != nullptr ? atol(text) : 0;
  return n > 0 ? n : 2000000;
}

bool SameRR(const RR& x, const RR& y) { return x.mantissa() == y.mantissa() && x.exponent() == y.exponent(); }

std::string Digits(std::mt19937_64& rng, long n) {
  std::string s(static_cast<size_t>(n), '0');
  for (char& c : s) c = static_cast<char>('0' + rng() % 10);
  return s;
}

// A number of around the short path's limits: 0 to 24 significant digits
// (19 is the limit), runs of zeros ahead of and behind them, 0 to 70
// fraction digits (27 and 64 are limits), exponents of 0 to 70 (63 is the
// limit, and the exactness of NTL's power ends near 45 at 80 bits) or far
// beyond, with signs and leading zeros, blanks before and garbage after.
std::string RandomText(std::mt19937_64& rng) {
  std::string text;
  static const char* const blanks[] = {"", "", "", " ", "\t", "\n ", "  "};
  text += blanks[rng() % 7];
  if (rng() % 3 == 0) text += '-';
  const long significant = static_cast<long>(rng() % 25);
  std::string digits = Digits(rng, significant);
  if (!digits.empty() && rng() % 2 == 0) digits[0] = static_cast<char>('1' + rng() % 9);
  if (rng() % 4 == 0 && !digits.empty()) digits.back() = '5';
  const long zerosBefore = rng() % 3 == 0 ? static_cast<long>(rng() % 40) : 0;
  const long zerosAfter = rng() % 4 == 0 ? static_cast<long>(rng() % 12) : 0;
  const std::string run = std::string(static_cast<size_t>(zerosBefore), '0') + digits +
                          std::string(static_cast<size_t>(zerosAfter), '0');
  // Where the point goes: none, at either end, or inside.
  const size_t length = run.size();
  switch (rng() % 5) {
    case 0: text += run; break;
    case 1: text += run + "."; break;
    case 2: text += "." + run; break;
    default: {
      const size_t at = length == 0 ? 0 : static_cast<size_t>(rng() % (length + 1));
      text += run.substr(0, at) + "." + run.substr(at);
    }
  }
  if (rng() % 2 == 0 || length == 0) {
    text += rng() % 2 ? 'e' : 'E';
    const int sign = static_cast<int>(rng() % 3);
    if (sign == 1) text += '+';
    if (sign == 2) text += '-';
    if (rng() % 5 == 0) text += std::string(rng() % 4, '0');
    long exponent;
    switch (rng() % 4) {
      case 0: exponent = static_cast<long>(rng() % 71); break;
      case 1: exponent = 40 + static_cast<long>(rng() % 30); break;
      case 2: exponent = static_cast<long>(rng() % 400); break;
      default: exponent = static_cast<long>(rng() % 67108864);
    }
    text += std::to_string(exponent);
  }
  static const char* const tails[] = {"", "", "", "abc", ".5", " 7", "e", "e+", "E-x", "-", "x1"};
  text += tails[rng() % 11];
  return text;
}

// The working precisions of 1 to 120 digits (5 bits a digit, at least 53),
// and every precision in bits around the short path's.
long RandomPrecision(std::mt19937_64& rng) {
  if (rng() % 3 == 0) {
    const long digits = 1 + static_cast<long>(rng() % 120);
    return digits * 5 < 53 ? 53 : digits * 5;
  }
  return 53 + static_cast<long>(rng() % 90);  // 53 to 142 bits
}

TEST(ShortPath, ReadsEveryTextAsTheGeneralStepsDo) {
  std::mt19937_64 rng(20261230);
  const long count = Count();
  long taken = 0, checked = 0;
  RR shortValue, generalValue, ntlValue;
  for (long i = 0; i < count; ++i) {
    const std::string text = RandomText(rng);
    arq::NumberParts parts;
    if (!arq::ScanNumberText(text.c_str(), text.size(), parts)) continue;
    NTL::RRPush keep;
    const long p = RandomPrecision(rng);
    NTL::RR::SetPrecision(p);
    NTL::set(shortValue);
    const bool isShort = arq::ReadShortNumber(shortValue, parts, p);
    if (!isShort && !arq::ReadPlainNumber(shortValue, parts, p)) continue;
    if (isShort) ++taken;
    arq::ReadNumberPartsGeneral(generalValue, parts);
    ASSERT_TRUE(SameRR(shortValue, generalValue)) << "[" << text << "] at " << p << " bits"
                                                  << (isShort ? "" : ", plain path");
    // NTL's own conversion, on every eighth text.
    if (i % 8 == 0) {
      const char* number = nullptr;
      ASSERT_TRUE(arq::IsNumberText(text.c_str(), &number));
      NTL::conv(ntlValue, number);
      ASSERT_TRUE(SameRR(shortValue, ntlValue)) << "[" << text << "] at " << p << " bits, NTL";
      ++checked;
    }
  }
  EXPECT_GT(taken, count / 5) << "the short path was taken too seldom to prove much";
  RecordProperty("taken", static_cast<int>(taken));
  RecordProperty("checkedAgainstNtl", static_cast<int>(checked));
}

// The short path takes 10^e correctly rounded to p + 10 bits for NTL's
// power of ten there: the same for every |e| < 64 at every precision it
// takes (NTL's power rounds its steps, and for larger exponents it can
// differ).
TEST(ShortPath, NtlsPowerOfTenIsCorrectlyRoundedWhereTheShortPathTakesIt) {
  RR ten, one, ntl, exact, denominator;
  NTL::conv(ten, 10L);
  NTL::conv(one, 1L);
  for (long p = 53; p <= arq::kShortPathBits; ++p) {
    NTL::RRPush keep;
    NTL::RR::SetPrecision(p + 10);
    for (long e = -63; e <= 63; ++e) {
      arq::PowerKept(ntl, ten, e);
      const NTL::ZZ power = NTL::power(NTL::ZZ(10), e < 0 ? -e : e);
      if (e >= 0) {
        NTL::conv(exact, power);
      } else {
        NTL::ConvPrec(denominator, power, NTL::NumBits(power));
        NTL::div(exact, one, denominator);
      }
      ASSERT_TRUE(SameRR(ntl, exact)) << "10^" << e << " at " << p + 10 << " bits";
    }
  }
}

// Plain texts of up to 1100 significant digits and 700 fraction digits (the
// plain path takes up to 1000 and a third of the precision's bits, and 639)
// at up to 4200 bits (it takes 4096).
TEST(ShortPath, LongPlainTextsReadAsTheGeneralStepsDo) {
  std::mt19937_64 rng(20261226);
  const long count = Count() / 40;
  RR plainValue, generalValue;
  long taken = 0;
  for (long i = 0; i < count; ++i) {
    const long digits = 1 + static_cast<long>(rng() % 1100);
    std::string text = (rng() % 2 ? "-" : "") + Digits(rng, digits);
    const long fraction = static_cast<long>(rng() % 700);
    if (fraction < digits) {
      text.insert(text.size() - static_cast<size_t>(fraction), ".");
    } else {
      text = "0." + std::string(static_cast<size_t>(fraction - digits), '0') + text;
    }
    if (rng() % 4 == 0) text += "x12";
    arq::NumberParts parts;
    ASSERT_TRUE(arq::ScanNumberText(text.c_str(), text.size(), parts)) << text;
    NTL::RRPush keep;
    const long p = 53 + static_cast<long>(rng() % 4 == 0 ? rng() % 4150 : 3 * digits + rng() % 1000);
    NTL::RR::SetPrecision(p);
    if (!arq::ReadPlainNumber(plainValue, parts, p)) continue;
    ++taken;
    arq::ReadNumberPartsGeneral(generalValue, parts);
    ASSERT_TRUE(SameRR(plainValue, generalValue)) << "[" << text << "] at " << p << " bits";
  }
  EXPECT_GT(taken, count / 2);
}

// Exponent parts around the short path's edge (63 taken, 64 declined), at
// every precision it takes, both signs, with plain and long significands.
TEST(ShortPath, ExponentsAtTheEdgeReadAsTheGeneralStepsDo) {
  static const char* const significands[] = {"1", "7", "-3.25", "9999999999999999999", "0.1234567890123456789",
                                             "1234567890123.456789", "5e", ".000000000000000000000000001e"};
  RR shortValue, generalValue;
  long taken = 0;
  for (long p = 53; p <= arq::kShortPathBits + 2; ++p) {
    NTL::RRPush keep;
    NTL::RR::SetPrecision(p);
    for (const char* significand : significands) {
      for (long e = -70; e <= 70; ++e) {
        std::string text = significand;
        if (text.back() != 'e') text += 'e';
        text += std::to_string(e);
        arq::NumberParts parts;
        ASSERT_TRUE(arq::ScanNumberText(text.c_str(), text.size(), parts)) << text;
        if (!arq::ReadShortNumber(shortValue, parts, p)) continue;
        ++taken;
        arq::ReadNumberPartsGeneral(generalValue, parts);
        ASSERT_TRUE(SameRR(shortValue, generalValue)) << "[" << text << "] at " << p << " bits";
      }
    }
  }
  EXPECT_GT(taken, 1000);
}

// A value of up to 128 bits or a little more: a random odd mantissa of 1 to 130 bits and an
// exponent that puts it anywhere from 10^-80 to 10^80; or an integer that
// ends in a decimal tie at the output precision (written exactly at D + 1
// digits, its last a 5), or one just beside it.
void RandomValue(std::mt19937_64& rng, RR& x, long D) {
  mpz_t m;
  mpz_init(m);
  std::string text;
  if (rng() % 3 == 0) {
    text = Digits(rng, D);
    text[0] = static_cast<char>('1' + rng() % 9);
    text += rng() % 4 == 0 ? (rng() % 2 ? '4' : '6') : '5';
    if (rng() % 2 == 0) text += std::string(rng() % 8, '0');
    mpz_set_str(m, text.c_str(), 10);
    NTL::RRPush keep;
    NTL::RR::SetPrecision(static_cast<long>(mpz_sizeinbase(m, 2)) + 1);
    NTL::conv(x, text.c_str());  // exact
    if (rng() % 2 == 0) NTL::mul(x, x, NTL::power2_RR(-static_cast<long>(rng() % 60)));  // still exact
  } else {
    const long bits = 1 + static_cast<long>(rng() % 130);
    for (long i = 0; i < bits; ++i) {
      mpz_mul_2exp(m, m, 1);
      if (rng() % 2 != 0 || i == 0 || i == bits - 1) mpz_add_ui(m, m, 1);
    }
    char* digits = mpz_get_str(nullptr, 10, m);
    NTL::RRPush keep;
    NTL::RR::SetPrecision(bits + 1);
    NTL::conv(x, digits);
    free(digits);
    const long e = static_cast<long>(rng() % 540) - 270 - bits / 2;
    NTL::mul(x, x, NTL::power2_RR(e));
  }
  if (rng() % 2 == 0) NTL::negate(x, x);
  mpz_clear(m);
}

TEST(ShortPath, WritesEveryValueAsTheGeneralStepsDo) {
  std::mt19937_64 rng(20261231);
  const long count = Count() / 2;
  long taken = 0;
  RR x;
  char shortText[128], generalText[128], digits[64];
  NTL::RROutputPush keepOutput;
  for (long i = 0; i < count; ++i) {
    const long D = 1 + static_cast<long>(rng() % 40);  // 35 is the limit
    NTL::RR::SetOutputPrecision(D);
    RandomValue(rng, x, D);
    long lead = 0;
    if (!NTL::IsZero(x) && arq::ShortDecimalDigits(digits, lead, x, D)) ++taken;
    arq::WriteDecimal(shortText, x);
    arq::WriteDecimalGeneral(generalText, x);
    ASSERT_STREQ(shortText, generalText) << "at " << D << " digits, mantissa " << x.mantissa() << " exponent "
                                         << x.exponent();
  }
  EXPECT_GT(taken, count / 2) << "the short path was taken too seldom to prove much";
}

// Values read from random texts written back at random output precisions:
// the values the plug-in meets most, through both paths of both sides.
TEST(ShortPath, ReadAndWrittenBackAsTheGeneralStepsDo) {
  std::mt19937_64 rng(20261229);
  const long count = Count() / 4;
  RR x;
  char shortText[256], generalText[256];
  NTL::RROutputPush keepOutput;
  for (long i = 0; i < count; ++i) {
    const std::string text = RandomText(rng);
    arq::NumberParts parts;
    if (!arq::ScanNumberText(text.c_str(), text.size(), parts)) continue;
    NTL::RRPush keep;
    NTL::RR::SetPrecision(RandomPrecision(rng));
    arq::ReadNumberParts(x, parts);
    NTL::RR::SetOutputPrecision(1 + static_cast<long>(rng() % 40));
    arq::WriteDecimal(shortText, x);
    arq::WriteDecimalGeneral(generalText, x);
    ASSERT_STREQ(shortText, generalText) << "[" << text << "] at " << NTL::RR::precision() << " bits";
  }
}

}  // namespace

namespace {

// An RR straight from an odd mantissa of 1 to 128 bits (runs of ones and
// zeros, so that sums carry and roundings tie) and an exponent; zero now
// and then.
void RandomOperand(std::mt19937_64& rng, RR& x, long exponent) {
  if (rng() % 50 == 0) {
    NTL::clear(x);
    return;
  }
  const long bits = rng() % 4 == 0 ? 1 + static_cast<long>(rng() % 128) : 70 + static_cast<long>(rng() % 20);
  NTL::ZZ m;
  const int pattern = static_cast<int>(rng() % 3);
  for (long i = bits - 1; i >= 0; --i) {
    const bool one = i == bits - 1 || i == 0 ||
                     (pattern == 0 ? rng() % 2 != 0 : pattern == 1 ? rng() % 16 != 0 : rng() % 16 == 0);
    if (one) NTL::SetBit(m, i);
  }
  if (rng() % 2 == 0) NTL::negate(m, m);
  x.x = m;
  x.e = exponent;
}

TEST(ShortPath, OperationsGiveWhatNtlGives) {
  std::mt19937_64 rng(20261228);
  const long count = Count() / 4;
  RR a, b, shortResult, ntlResult;
  long taken = 0;
  for (long i = 0; i < count; ++i) {
    NTL::RRPush keep;
    const long p = 53 + static_cast<long>(rng() % 78);  // 53 to 130 bits
    NTL::RR::SetPrecision(p);
    const long ea = static_cast<long>(rng() % 400) - 200;
    RandomOperand(rng, a, ea);
    // b's exponent near a's, around the point where b stops mattering to a
    // sum, or anywhere; or b a copy of a with its lowest bits changed.
    long eb;
    switch (rng() % 4) {
      case 0: eb = ea + static_cast<long>(rng() % 21) - 10; break;
      case 1: eb = ea - (p + static_cast<long>(rng() % 140) - 70); break;
      case 2: eb = ea + (p + static_cast<long>(rng() % 140) - 70); break;
      default: eb = static_cast<long>(rng() % 800) - 400;
    }
    RandomOperand(rng, b, eb);
    if (rng() % 8 == 0 && !NTL::IsZero(a)) {
      b = a;
      if (rng() % 2 == 0) NTL::add(b.x, b.x, 2 * static_cast<long>(rng() % 5) - 4);
      if (NTL::IsZero(b.x)) b.e = 0;
    }
    const std::string operands = "a = " + std::to_string(NTL::sign(a)) + " x " + std::to_string(a.exponent()) +
                                 ", b exponent " + std::to_string(b.exponent()) + " at " + std::to_string(p);

    if (arq::ShortAdd(shortResult, a, b, p)) {
      ++taken;
      NTL::add(ntlResult, a, b);
      ASSERT_TRUE(SameRR(shortResult, ntlResult)) << "add " << a.mantissa() << " " << b.mantissa() << " " << operands;
    }
    if (arq::ShortSubtract(shortResult, a, b, p)) {
      NTL::sub(ntlResult, a, b);
      ASSERT_TRUE(SameRR(shortResult, ntlResult)) << "sub " << a.mantissa() << " " << b.mantissa() << " " << operands;
    }
    if (arq::ShortMultiply(shortResult, a, b, p)) {
      NTL::mul(ntlResult, a, b);
      ASSERT_TRUE(SameRR(shortResult, ntlResult)) << "mul " << a.mantissa() << " " << b.mantissa() << " " << operands;
    }
    if (!NTL::IsZero(b) && arq::ShortDivide(shortResult, a, b, p)) {
      arq::DivideKept(ntlResult, a, b);
      ASSERT_TRUE(SameRR(shortResult, ntlResult)) << "div " << a.mantissa() << " " << b.mantissa() << " " << operands;
    }
    if (NTL::sign(a) >= 0 && arq::ShortSquareRoot(shortResult, a, p)) {
      arq::SquareRootKept(ntlResult, a);
      ASSERT_TRUE(SameRR(shortResult, ntlResult)) << "sqrt " << a.mantissa() << " " << operands;
    }
    int order = 0;
    if (arq::ShortCompare(order, a, b)) {
      ASSERT_EQ(order, NTL::compare(a, b)) << "compare " << a.mantissa() << " " << b.mantissa() << " " << operands;
    }
  }
  EXPECT_GT(taken, count / 2);
}

// The toolkit's normalisation against NTL's on the values where carries run
// out of the top limb and ties fall: 2^k - 1, 2^k + 1 and 2^k - 2^j (j below
// k), at every precision below their length, with a residual of -1, 0 and 1
// (a value a little below, exact, a little above: NTL rounds m + r/4 there).
TEST(ShortPath, ToolkitRoundsAsNtlNormalizes) {
  using arq::limb_words::Limb;
  for (long k = 2; k <= 200; ++k) {
    for (long j = 0; j < k; j += (k > 70 ? 7 : 1)) {
      NTL::ZZ m = NTL::power2_ZZ(k) - NTL::power2_ZZ(j);
      for (int which = 0; which < 3; ++which) {
        if (which == 1) m = NTL::power2_ZZ(k) - 1;
        if (which == 2) m = NTL::power2_ZZ(k) + 1;
        for (long p = 1; p < NTL::NumBits(m); ++p) {
          for (int residual = -1; residual <= 1; ++residual) {
            Limb d[arq::limb_words::kValueLimbs];
            const long n = m.size();
            for (long i = 0; i < n; ++i) d[i] = NTL::ZZ_limbs_get(m)[i];
            long e = 5;
            const mp_size_t size = arq::limb_words::RoundLimbs(d, n, e, p, residual);
            RR ours, ntl;
            arq::limb_words::StoreLimbs(ours, d, size, e, false);
            // m + residual / 4, exactly, rounded once to p bits, times 2^5.
            NTL::RRPush keep;
            NTL::RR::SetPrecision(NTL::NumBits(m) + 4);
            RR exact;
            NTL::conv(exact, 4 * m + residual);
            exact.e += 3;
            NTL::RoundToPrecision(ntl, exact, p);
            ASSERT_TRUE(SameRR(ours, ntl)) << ours.mantissa() << "p" << ours.exponent() << " " << ntl.mantissa() << "p" << ntl.exponent() << " " << m << " residual " << residual << " at " << p << " bits";
          }
        }
      }
    }
  }
}

// The kept value of an integer answer: an integer of up to 64 bits becomes what
// NTL's conversion makes of it (odd part and power of two), zero and powers
// of two and both signs included; wider ones, or more bits than the
// precision, are declined.
TEST(ShortPath, IntegersKeptAsNtlConvertsThem) {
  std::mt19937_64 rng(20261231);
  RR shortResult, ntlResult;
  long taken = 0;
  for (long i = 0; i < 20000; ++i) {
    NTL::RRPush keep;
    const long p = 53 + static_cast<long>(rng() % 78);
    NTL::RR::SetPrecision(p);
    const long bits = static_cast<long>(rng() % 72);
    NTL::ZZ z;
    if (rng() % 4 == 0) {
      NTL::power2(z, bits);  // a power of two: all of it in the exponent
    } else {
      NTL::RandomBits(z, bits);
      NTL::mul(z, z, NTL::power2_ZZ(static_cast<long>(rng() % 8)));
    }
    if (rng() % 2 == 0) NTL::negate(z, z);
    shortResult.e = 12345;  // a stale value must not show through
    if (arq::ShortFromInteger(shortResult, z, p)) {
      ++taken;
      NTL::conv(ntlResult, z);
      ASSERT_TRUE(SameRR(shortResult, ntlResult)) << z << " at " << p;
      ASSERT_LE(NTL::NumBits(z), p);
    } else {
      ASSERT_TRUE(NTL::NumBits(z) > 64 || NTL::NumBits(z) > p) << z << " declined at " << p;
    }
  }
  EXPECT_GT(taken, 10000);
}

}  // namespace

namespace {

// Floor, ceiling, rounding and modulus take machine integers for operands
// below 2^61; against the same steps on ZZ, through the methods, on values
// at and around integers and halves, of every size across that bound and
// the integer methods' limit.
std::string Expected(const NTL::ZZ& z) {
  std::ostringstream text;
  text << z;
  return text.str();
}

TEST(ShortPath, IntegerMethodsGiveWhatTheStepsOnZZGive) {
  std::mt19937_64 rng(20261227);
  const long count = Count() / 40;
  static const char* const divisors[] = {"7", "-3", "0.5", "-0.75", "1", "0.25", "1e15", "-123456789.5",
                                         "3e18", "9.3e18", "-1e19", "2", "0"};
  // 15 digits: a limit of 60 bits, next to the machine integers' 61.
  for (int digits : {12, 15, 16, 24}) {
    fakehost::Reset();
    arq::ArqsetPrecision(digits);
    const long limit = arq::IntegerMagnitudeLimit();
    for (long i = 0; i < count; ++i) {
      // m / 2^k: integers, halves, quarters and finer, up to 2^75.
      RR x;
      {
        NTL::RRPush keep;
        NTL::RR::SetPrecision(200);
        NTL::ZZ m = NTL::RandomBits_ZZ(1 + static_cast<long>(rng() % 76));
        if (rng() % 2 == 0) NTL::negate(m, m);
        NTL::conv(x, m);
        NTL::mul(x, x, NTL::power2_RR(-static_cast<long>(rng() % 6) * (rng() % 3 == 0 ? 20 : 1)));
      }
      NTL::ZZ floor, expected;
      NTL::conv(floor, x);
      const bool tooLarge = arq::BinaryMagnitude(x) > limit;
      const std::string refused = arq::ErrNeedsPrecision;

      arq::PluginState::LastValue = x;
      ASSERT_EQ(fakehost::Text(arq::Arqfloor(fakehost::Arg("last"))), tooLarge ? refused : Expected(floor)) << x;
      arq::PluginState::LastValue = x;
      expected = floor + (x.exponent() < 0 ? 1 : 0);
      ASSERT_EQ(fakehost::Text(arq::Arqceil(fakehost::Arg("last"))), tooLarge ? refused : Expected(expected)) << x;
      arq::PluginState::LastValue = x;
      {
        NTL::RRPush keep;
        NTL::RR::SetPrecision(400);
        RR shifted;
        NTL::add(shifted, NTL::abs(x), NTL::to_RR(0.5));  // exact
        NTL::conv(expected, shifted);
        if (NTL::sign(x) < 0) NTL::negate(expected, expected);
      }
      ASSERT_EQ(fakehost::Text(arq::Arqround(fakehost::Arg("last"))), tooLarge ? refused : Expected(expected)) << x;

      const char* divisor = divisors[rng() % (sizeof divisors / sizeof divisors[0])];
      RR n;
      NTL::conv(n, divisor);
      NTL::ZZ nFloor;
      NTL::conv(nFloor, n);
      std::string modulus;
      if ((x.exponent() >= 0 && tooLarge) || NTL::NumBits(floor) > limit || NTL::NumBits(nFloor) > limit) {
        modulus = refused;
      } else if (NTL::IsZero(nFloor)) {
        modulus = arq::ErrDivisionByZero;
      } else {
        NTL::ZZ r;
        NTL::rem(r, floor, nFloor);
        modulus = Expected(r);
      }
      arq::PluginState::LastValue = x;
      ASSERT_EQ(fakehost::Text(arq::Arqmod(fakehost::Arg("last"), fakehost::Arg(divisor))), modulus)
          << x << " mod " << divisor << " at " << digits;
    }
  }
}

}  // namespace

namespace {

// The digit loops (eight digits a step in, chunks of 19 divided by the
// inverse of 10^19 out) against GMP's own conversions: random digits,
// and the numbers next to powers of ten and of two, where carries run.
TEST(ShortPath, DigitLoopsAgreeWithGmp) {
  std::mt19937_64 rng(20261225);
  mpz_t v, back;
  mpz_init(v);
  mpz_init(back);
  std::vector<char> out(3000);
  NTL::ZZ z;
  auto check = [&](const mpz_t value) {
    char* expected = mpz_get_str(nullptr, 10, value);
    const size_t length = arq::WriteDigits(out.data(), value);
    ASSERT_STREQ(out.data(), expected);
    ASSERT_EQ(length, strlen(expected));
    arq::ReadDigits(z, expected, length);
    std::ostringstream text;
    text << z;
    ASSERT_EQ(text.str(), expected);
    free(expected);
  };
  for (long i = 0; i < Count() / 100; ++i) {
    const std::string digits = "1" + Digits(rng, static_cast<long>(rng() % 1400));
    mpz_set_str(v, digits.c_str(), 10);
    check(v);
  }
  for (unsigned long k = 1; k < 1300; ++k) {
    for (int base : {2, 10}) {
      mpz_ui_pow_ui(v, static_cast<unsigned long>(base), base == 2 ? k * 3 : k);
      for (int d = -1; d <= 1; ++d) {
        if (d < 0) mpz_sub_ui(back, v, 1);
        if (d == 0) mpz_set(back, v);
        if (d > 0) mpz_add_ui(back, v, 1);
        check(back);
      }
    }
  }
  mpz_clear(back);
  mpz_clear(v);
}

// The toolkit's word steps the short paths lean on, against GMP: division
// by one-limb factors (each step's remainder), the small multiply-add, and
// the word writer at the edges of its 32-bit pieces.
TEST(ShortPath, WordStepsAgreeWithGmp) {
  using namespace arq::limb_words;
  std::mt19937_64 rng(20270101);
  mpz_t x, f, q, r, expected;
  mpz_inits(x, f, q, r, expected, nullptr);
  const Limb factors[] = {1, 3, 5, 625, 1220703125u, static_cast<Limb>(~Limb(0)), static_cast<Limb>(~Limb(0) / 3)};
  for (long i = 0; i < 20000; ++i) {
    LimbFactors b{};
    b.count = 1 + static_cast<int>(rng() % kMaxFactors);
    mpz_set_ui(f, 1);
    for (int j = 0; j < b.count; ++j) {
      b.f[j] = i % 2 == 0 ? factors[rng() % (sizeof factors / sizeof factors[0])] : static_cast<Limb>(rng() | 1);
      mpz_t factor;
      mpz_roinit_n(factor, &b.f[j], 1);
      mpz_mul(f, f, factor);
    }
    Limb d[kValueLimbs] = {};
    mp_size_t n = 1 + static_cast<mp_size_t>(rng() % (kValueLimbs - 1));
    for (mp_size_t j = 0; j < n; ++j) d[j] = static_cast<Limb>(rng());
    if (i % 3 == 0) d[0] = 0;  // exact quotients now and then
    n = NormalizedSize(d, n);
    mpz_import(x, static_cast<size_t>(n), -1, sizeof(Limb), 0, 0, d);
    mpz_tdiv_qr(q, r, x, f);
    const bool rest = DivideByFactors(d, n, b);
    mpz_import(expected, static_cast<size_t>(n), -1, sizeof(Limb), 0, 0, d);
    ASSERT_EQ(mpz_cmp(expected, q), 0) << i;
    ASSERT_EQ(rest, mpz_sgn(r) != 0) << i;
    // {d, n} * m + a.
    const Limb m = static_cast<Limb>(rng()), a = static_cast<Limb>(rng());
    Limb wide[kValueLimbs + 1] = {};
    for (mp_size_t j = 0; j < n; ++j) wide[j] = d[j];
    const Limb carry = MultiplyAddLimb(wide, n, m, a);
    wide[n] = carry;
    mpz_import(x, static_cast<size_t>(n + 1), -1, sizeof(Limb), 0, 0, wide);
    mpz_import(f, 1, -1, sizeof(Limb), 0, 0, &m);
    mpz_mul(expected, q, f);
    mpz_import(f, 1, -1, sizeof(Limb), 0, 0, &a);
    mpz_add(expected, expected, f);
    ASSERT_EQ(mpz_cmp(x, expected), 0) << i;
  }
  // The word writer: around 2^32, 10^k and 2^64.
  std::vector<uint64_t> words = {0, 9, 10, 99999999, 100000000, 4294967295u, 4294967296u, 4294967297u,
                                 429496729600000000ULL, 18446744073709551615ULL};
  for (uint64_t t = 1; t <= 1000000000000000000ULL; t *= 10) {
    for (uint64_t w : {t - 1, t, t + 1, t * 10 - 1}) words.push_back(w);
  }
  for (int i = 0; i < 2000; ++i) words.push_back(rng() >> (rng() % 64));
  for (const uint64_t w : words) {
    char text[32];
    char* const end = text + sizeof text - 1;
    *end = '\0';
    const long width = static_cast<long>(w % 24);
    const char* p = arq::WriteWordDigits(end, w, width);
    std::string want = std::to_string(w);
    if (static_cast<long>(want.size()) < width) want.insert(0, static_cast<size_t>(width) - want.size(), '0');
    ASSERT_EQ(std::string(p), want) << w;
  }
  mpz_clears(x, f, q, r, expected, nullptr);
}

}  // namespace
