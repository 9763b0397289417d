// SPDX-License-Identifier: LGPL-3.0-or-later
// The grammar check and both writers, tested on the plug-in's own routines.
#include <stdio.h>
#include <string.h>

#include <memory>
#include <sstream>
#include <string>

#include <NTL/RR.h>
#include <NTL/ZZ.h>
#include <gtest/gtest.h>

#include "numtext/intake.h"
#include "numtext/text_limits.h"
#include "numtext/writers.h"
#include "settings/state.h"
#include "tests/unit/test_support.h"

namespace {

using NTL::RR;
using NTL::ZZ;

// Only a leading part of the text has to be a number: "12abc" and "1,000" pass on their first
// digits, and "e5" needs no digits before the e. Once an e follows digits it must have an
// exponent, so "1e" is refused although "12abc" is not. Blanks are space, tab and newline alone.
// The exponent is bounded by value, not length: 67108863 passes even behind ten zeros, 67108864
// does not.
TEST(GrammarCheck, AcceptsNumbersAndRefusesEverythingElse) {
  struct Row { const char* text; bool accepted; };
  const Row rows[] = {
      {"12", true},   {"-12", true},  {"5.", true},   {".5", true},    {"-.5", true},
      {"00012", true}, {"-0", true},  {"1e5", true},  {"1E5", true},   {"1e+5", true},
      {"1e-5", true}, {"e5", true},   {"-e3", true},  {"12abc", true}, {"1.5.3", true},
      {"3e5x", true}, {"0x1A", true}, {"1,000", true}, {" \t\n7", true},
      {"1e67108863", true}, {"1e-67108863", true}, {"1e0000000067108863", true},
      {"", false},    {" ", false},   {"-", false},   {".", false},    {"-.", false},
      {"e", false},   {"1e", false},  {"1e+", false}, {"1e-", false},  {"+1", false},
      {"- 5", false}, {"--5", false}, {"\r5", false}, {"\f5", false},  {"\v5", false},
      {"1e67108864", false}, {"1e-67108864", false}, {"1e99999999999999999999", false},
      {"last ", false}, {"abc", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(arq::IsNumberText(row.text), row.accepted) << "[" << row.text << "]";
  }
}

// The digit runs end at the first byte outside '0' to '9', whatever it is
// and wherever it falls in a word the scan reads at one step; a run that
// ends the text ends at its NUL (the text sits at the end of its own
// allocation, so a read past it is a fault under the sanitizers).
TEST(GrammarCheck, DigitRunsEndAtTheFirstOtherByte) {
  // Up to 24 digits move the stopping byte through every offset of an 8-byte word, three times
  // over.
  for (int length = 0; length <= 24; ++length) {
    for (int b = 0; b < 256; ++b) {
      if (b >= '0' && b <= '9') continue;
      for (const char* shape : {"1%s", "0.%s"}) {
        std::string digits(static_cast<size_t>(length), '7');
        // A zero byte can't go through the %s below, so it is left out here and written into the
        // copy afterwards.
        if (b != 0) digits += static_cast<char>(b);
        char buffer[64];
        snprintf(buffer, sizeof buffer, shape, digits.c_str());
        // The 5 also keeps the text valid when the stopping byte is e or E, since "1777e" alone
        // would be refused.
        const std::string text = std::string(buffer) + "5";  // digits after the stop are not read
        std::unique_ptr<char[]> exact(new char[text.size() + 1]);
        memcpy(exact.get(), text.c_str(), text.size() + 1);
        // This overwrites the 5, while the size passed to the scan still counts it: the run has to
        // end at the NUL, not at the given size.
        if (b == 0) exact[strlen(buffer)] = '\0';
        arq::NumberParts parts;
        const bool fraction = shape[0] == '0';
        ASSERT_TRUE(arq::ScanNumberText(exact.get(), text.size(), parts)) << "[" << text << "]";
        const char* end = fraction ? parts.fractionEnd : parts.integerEnd;
        // The leading 1 belongs to the integer run, and "0." puts two bytes before the fraction.
        // With three sevens and an x, "1777x5" ends at offset 4 and "0.777x5" at offset 5.
        EXPECT_EQ(end - exact.get(), (fraction ? 2 : 1) + length) << "byte " << b << " after " << length;
      }
    }
  }
}

TEST(GrammarCheck, HandsTheConversionTheTextAfterTheBlanks) {
  const char* text = " \t-1.5";
  const char* number = nullptr;
  ASSERT_TRUE(arq::IsNumberText(text, &number));
  // The sign stays in the text handed on; just the space and the tab are skipped.
  EXPECT_EQ(number, text + 2);
}

// The precision is global state that several tests change, so each test starts from 16 digits and
// leaves 16 behind.
class Writers : public ::testing::Test {
 protected:
  void SetUp() override { arq::ApplyPrecisionRequest(16); }
  void TearDown() override { arq::ApplyPrecisionRequest(16); }

  static std::string Decimal(const RR& a) {
    char out[arq::kTextBufferSize];
    arq::WriteDecimal(out, a);
    return out;
  }
  // The quotient is rounded to the precision in force, so a test has to request its digits before
  // calling this.
  static RR Quotient(double x, double y) {
    RR r;
    NTL::div(r, NTL::conv<RR>(x), NTL::conv<RR>(y));
    return r;
  }
  static RR FromText(const char* text) {
    RR r;
    NTL::conv(r, text);
    return r;
  }
};

// In these rows a whole number stays plain with up to three zeros after its last nonzero digit, so
// 1000 is plain but 120000 becomes 1.2e5; zeros that only fill places beyond the 16 digits are
// plain here too. Fractions turn to an exponent below 1e-4. A single digit keeps its point, as in
// "1.e4", and a carry can lengthen the number: 9.99999999999999999 gives "10".
TEST_F(Writers, DecimalLayoutsAndRoundingAtSixteenDigits) {
  struct Row { RR value; const char* text; };
  const Row rows[] = {
      {FromText("0"), "0"},
      {FromText("1000"), "1000"},
      {FromText("10000"), "1.e4"},
      {FromText("12345"), "12345"},
      {FromText("120000"), "1.2e5"},
      {FromText("123456789012345678"), "123456789012345700"},
      {FromText("0.5"), "0.5"},
      {FromText("0.0005"), "0.0005"},
      {FromText("0.00005"), "5.e-5"},
      {FromText("0.00012"), "0.00012"},
      {FromText("-2.25"), "-2.25"},
      {Quotient(1, 3), "0.3333333333333333"},
      {Quotient(2, 3), "0.6666666666666667"},
      {Quotient(100, 3), "33.33333333333333"},
      {FromText("1e20"), "1.e20"},
      {FromText("1.23456e12"), "1.23456e12"},
      {FromText("-1e-30"), "-1.e-30"},
      {FromText("9.99999999999999999"), "10"},
      {FromText("1.5e20"), "1.5e20"},
      {FromText("-1e67108863"), "-1.e67108863"},
  };
  for (const Row& row : rows) EXPECT_EQ(Decimal(row.value), row.text) << row.text;
}

TEST_F(Writers, DecimalAtOneDigitRoundsHalvesAwayFromZero) {
  arq::ApplyPrecisionRequest(1);
  EXPECT_EQ(Decimal(FromText("2.5")), "3");
  EXPECT_EQ(Decimal(FromText("-2.5")), "-3");
  EXPECT_EQ(Decimal(FromText("1234")), "1000");
  EXPECT_EQ(Decimal(FromText("12345")), "1.e4");
  // 0.95 is stored as 0.94999999999999995559...: below the half.
  EXPECT_EQ(Decimal(FromText("0.95")), "0.9");
}

// Values exactly halfway between two decimals of D digits, in every layout:
// the magnitude rounds up.
TEST_F(Writers, ExactHalvesRoundAwayFromZeroInEveryLayout) {
  // Rounding halves to even would fail here: 12.25 at 3 digits would give 12.2, not 12.3. The
  // carry comes before the choice of layout, so 9999.5 at 4 digits becomes 10000 and is then
  // written "1.e4".
  struct Row { int digits; const char* value; const char* text; };
  const Row rows[] = {
      {2, "25.5", "26"},           {2, "-25.5", "-26"},        {2, "255", "260"},
      {2, "1250", "1300"},         {2, "12500", "13000"},      {2, "-125000", "-1.3e5"},
      {2, "0.125", "0.13"},        {2, "-0.375", "-0.38"},     {3, "12.25", "12.3"},
      {1, "9.5", "10"},            {2, "99.5", "100"},         {4, "9999.5", "1.e4"},
      {7, "0.00048828125", "0.0004882813"},                    // 2^-11
      {9, "0.00006103515625", "6.10351563e-5"},                // 2^-14
      {13, "0.00000095367431640625", "9.536743164063e-7"},     // 2^-20
      {20, "12345678901234567890500000", "1.2345678901234567891e25"},
  };

  for (const Row& row : rows) {
    arq::ApplyPrecisionRequest(row.digits);
    RR value;
    // The explicit 200 bits hold each of these values exactly, whatever precision the row's digits
    // set; a value rounded on input might no longer be a half.
    NTL::ConvPrec(value, row.value, 200);
    EXPECT_EQ(Decimal(value), row.text) << row.value << " at " << row.digits << " digits";
  }
}

TEST_F(Writers, DecimalLeavesPrecisionAndValueAlone) {
  arq::ApplyPrecisionRequest(50);
  RR third = Quotient(1, 3);
  RR copy = third;
  EXPECT_EQ(Decimal(third), "0.33333333333333333333333333333333333333333333333333");
  // 50 digits work at 5 bits each, and the writer must put back any precision it changes.
  EXPECT_EQ(NTL::RR::precision(), 250);
  EXPECT_TRUE(third == copy);
}

TEST_F(Writers, DecimalTextAtTheLargestPrecisionFitsTheBuffer) {
  arq::ApplyPrecisionRequest(30000);
  RR x = Quotient(-1, 3);
  // A third of 1e-67108000 is 3.33...e-67108001, which gives the text a sign and an eight-digit
  // negative exponent besides its 30000 digits.
  NTL::mul(x, x, FromText("1e-67108000"));
  const std::string text = Decimal(x);
  EXPECT_EQ(text.size(), 1u + 30000u + 1u + 1u + 9u);  // sign, digits, point, e, exponent
  EXPECT_EQ(text.substr(0, 4), "-3.3");
  EXPECT_EQ(text.substr(text.size() - 10), "e-67108001");
}

// Zeros inside a number must survive being written in groups: the last row has nine zeros in the
// middle, which would vanish if a group were written without padding.
TEST(IntegerWriter, WritesEveryDigitInChunks) {
  struct Row { const char* value; const char* text; };
  const Row rows[] = {
      {"0", "0"},
      {"-5", "-5"},
      {"1000000000", "1000000000"},
      {"1000000000000000001", "1000000000000000001"},
      {"-123456789000000000987654321", "-123456789000000000987654321"},
  };
  for (const Row& row : rows) {
    char out[64];
    ASSERT_TRUE(arq::WriteInteger(out, sizeof out, NTL::conv<ZZ>(row.value)));
    EXPECT_STREQ(out, row.text);
  }
}

// The size given includes the NUL, so 8 bytes hold seven characters, sign included; both refused
// values need eight.
TEST(IntegerWriter, RefusesATextThatWouldNotFitAndWritesNothing) {
  char out[8];
  memset(out, 'x', sizeof out);
  EXPECT_TRUE(arq::WriteInteger(out, 8, NTL::conv<ZZ>("-123456")));  // 7 + NUL
  EXPECT_STREQ(out, "-123456");
  // Refilled because the successful call above wrote to the buffer, and the check for an untouched
  // first byte needs the x back.
  memset(out, 'x', sizeof out);
  EXPECT_FALSE(arq::WriteInteger(out, 8, NTL::conv<ZZ>("12345678")));
  EXPECT_FALSE(arq::WriteInteger(out, 8, NTL::conv<ZZ>("-1234567")));
  EXPECT_EQ(out[0], 'x');
  // 2^19 has 20 bits, for which GMP's size estimate counts 7 digits: the
  // six digits and the NUL still fit in 7 bytes.
  EXPECT_TRUE(arq::WriteInteger(out, 7, NTL::conv<ZZ>("524288")));
  EXPECT_STREQ(out, "524288");
  EXPECT_TRUE(arq::WriteInteger(out, 8, NTL::conv<ZZ>("-524288")));
  EXPECT_STREQ(out, "-524288");
}

TEST(IntegerWriter, LongIntegersMatchNtlsOwnDigits) {
  NTL::SetSeed(NTL::conv<ZZ>(3));
  // The sizes lie around the 64-bit word boundary and reach about 31600 digits, close to the
  // longest text the buffer takes.
  for (long bits : {63L, 64L, 65L, 1000L, 105000L}) {
    ZZ z = NTL::RandomBits_ZZ(bits);
    // The step negates z after the first pass, so the same digits are checked again with the other
    // sign.
    for (int sign = 0; sign < 2; ++sign, NTL::negate(z, z)) {
      std::ostringstream ntl;
      ntl << z;
      static char out[arq::kTextBufferSize];
      ASSERT_TRUE(arq::WriteInteger(out, sizeof out, z));
      EXPECT_EQ(out, ntl.str()) << bits << " bits";
    }
  }
}

}  // namespace
