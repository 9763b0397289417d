// SPDX-License-Identifier: LGPL-3.0-or-later
// The plug-in's own conversion from text against NTL's: the same RR, bit for
// bit, for every text the grammar accepts, at every working precision.
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include <NTL/RR.h>
#include <gtest/gtest.h>

#include "numtext/intake.h"
#include "numtext/text_limits.h"
#include "tests/unit/test_support.h"

namespace {

using NTL::RR;

// A text that passed the grammar check (from the point IsNumberText gave),
// read as an argument's text is.
void ReadScanned(RR& target, const char* text) {
  arq::NumberParts parts;
  if (arq::ScanNumberText(text, strlen(text), parts)) arq::ReadNumberParts(target, parts);
}

bool SameRR(const RR& x, const RR& y) {
  return x.mantissa() == y.mantissa() && x.exponent() == y.exponent();
}

// Reads `text` both ways at precision p; empty when they agree.
std::string Disagreement(const std::string& text, long p) {
  const char* number = nullptr;
  if (!arq::IsNumberText(text.c_str(), &number)) return "grammar refuses it";
  NTL::RRPush keep;
  NTL::RR::SetPrecision(p);
  RR ours, ntl;
  ReadScanned(ours, number);
  NTL::conv(ntl, number);
  if (NTL::RR::precision() != p) return "precision changed";
  if (SameRR(ours, ntl)) return std::string();
  return "differs at " + std::to_string(p) + " bits";
}

std::string Digits(std::mt19937_64& rng, size_t n) {
  std::string s(n, '0');
  for (char& c : s) c = static_cast<char>('0' + rng() % 10);
  return s;
}

// A random text the grammar accepts, of about `length` characters.
std::string RandomText(std::mt19937_64& rng, size_t length) {
  std::string text;
  if (rng() % 4 == 0) text += '-';
  const size_t digits = length > 1 ? length - 1 : 1;
  size_t integerDigits = 0, fractionDigits = 0;
  switch (rng() % 4) {
    case 0: integerDigits = digits; break;
    case 1: fractionDigits = digits; break;
    default: integerDigits = rng() % (digits + 1); fractionDigits = digits - integerDigits;
  }
  std::string integer = Digits(rng, integerDigits);
  std::string fraction = Digits(rng, fractionDigits);
  if (rng() % 3 == 0) {  // a long run of zeros ahead of the first significant digit
    const size_t zeros = rng() % (digits + 1);
    for (size_t i = 0; i < zeros && i < integer.size(); ++i) integer[i] = '0';
    if (zeros >= integer.size()) {
      for (size_t i = 0; i < zeros - integer.size() && i < fraction.size(); ++i) fraction[i] = '0';
    }
  }
  const bool point = !fraction.empty() || (rng() % 3 == 0 && !integer.empty());
  text += integer;
  if (point) text += '.';
  text += fraction;
  const bool noDigits = integer.empty() && fraction.empty();
  if (noDigits || rng() % 2 == 0) {
    text += rng() % 2 ? 'e' : 'E';
    const int sign = static_cast<int>(rng() % 3);
    if (sign == 1) text += '+';
    if (sign == 2) text += '-';
    long exponent;
    switch (rng() % 3) {
      case 0: exponent = static_cast<long>(rng() % 400); break;
      case 1: exponent = 67108863 - static_cast<long>(rng() % 40000); break;
      default: exponent = static_cast<long>(rng() % 67108864);
    }
    if (rng() % 5 == 0) text += "000";
    text += std::to_string(exponent);
  }
  // What the grammar stops at; a letter e without digits only after an exponent part.
  static const char* const tails[] = {"", "", "abc", ".5", " 7", ",000", "-", "x1", "e", "e+", "E-x"};
  const size_t choices = text.find_first_of("eE") == std::string::npos ? 8 : 11;
  text += tails[rng() % choices];
  return text;
}

TEST(IntakeConversion, RandomTextsReadAsNtlReadsThem) {
  std::mt19937_64 rng(20261223);
  const long precisions[] = {53, 80, 97, 3323, 150000};
  for (int i = 0; i < 240; ++i) {
    // Lengths spread evenly on a log scale from 1 to 32000 characters.
    const size_t length = static_cast<size_t>(exp(log(32000.0) * static_cast<double>(rng() % 10001) / 10000.0));
    const std::string text = RandomText(rng, length);
    const long p = precisions[rng() % (sizeof precisions / sizeof precisions[0])];
    EXPECT_EQ(Disagreement(text, p), "") << text.substr(0, 120) << " (" << text.size() << " chars)";
  }
}

TEST(IntakeConversion, EdgeTextsReadAsNtlReadsThem) {
  const std::string longRun(31000, '7');
  const std::string zeros(31000, '0');
  const std::string halfZeros(15000, '0');
  const std::vector<std::string> texts = {
      "0", "-0", "5.", ".5", "-.5", "00012", "1e5", "1E5", "1e+5", "e5", "-e3", "E-7",
      "12abc", "1.5.3", "3e5x", "0x1A", "1,000", "0.1", "1e0", "1e-0", "0e67108863",
      "1e67108863", "1e-67108863", "-9.999e67108863", "1e0000000067108863",
      "0.5e-67108863", "25.5", "65025", "123456789012345678901234567890",
      "1" + zeros, "0." + zeros + "1", halfZeros + "." + halfZeros + "e67108863",
      longRun, "." + longRun, longRun + "e-67108863", "-" + longRun + "e67108000",
      "0." + zeros.substr(0, 5000) + longRun.substr(0, 20000) + "E+12",
  };
  for (long p : {53L, 80L, 81L, 500L, 150000L}) {
    for (const std::string& text : texts) {
      EXPECT_EQ(Disagreement(text, p), "") << text.substr(0, 80) << " (" << text.size() << " chars)";
    }
  }
}

// Through the text entry: blanks ahead of the number, what follows it, a NUL
// that ends the text before its length, and a text longer than the
// TextBuffer holds.
TEST(IntakeConversion, TextEntryReadsTheNumberTheTextStartsWith) {
  RR x, ntl;
  const std::string text = " \t\n-1234.5678e-9trailing";
  ASSERT_TRUE(arq::ReadNumberText(x, text.c_str(), text.size()));
  NTL::conv(ntl, "-1234.5678e-9");
  EXPECT_TRUE(SameRR(x, ntl));

  const std::string cut("12\0" "5abc", 6);
  ASSERT_TRUE(arq::ReadNumberText(x, cut.c_str(), cut.size()));
  EXPECT_TRUE(SameRR(x, NTL::to_RR(12)));
  EXPECT_FALSE(arq::ReadNumberText(x, "\0" "1", 2));

  const std::string tooLong(arq::kTextBufferSize, '7');
  EXPECT_FALSE(arq::ReadNumberText(x, tooLong.c_str(), tooLong.size()));
  EXPECT_TRUE(arq::ReadNumberText(x, tooLong.c_str(), tooLong.size() - 1));
}

}  // namespace
