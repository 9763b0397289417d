// SPDX-License-Identifier: LGPL-3.0-or-later
#include "numtext/intake.h"

#include <string.h>

#include <algorithm>
#include <string>

#include <gmp.h>

#include "host/host_link.h"
#include "methods/guards.h"
#include "methods/method_shape.h"
#include "numtext/text_limits.h"
#include "numtext/zz_mpz.h"
#include "settings/state.h"

namespace arq {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Reads the number in the TextBuffer into target; false when it is not one.
bool ReadBufferedNumber(NTL::RR& target) {
  if (strcmp(PluginState::TextBuffer, PluginState::Keyword) == 0) {
    target = PluginState::LastValue;
    return true;
  }
  const char* number = nullptr;
  if (!IsNumberText(PluginState::TextBuffer, &number)) {
    PluginState::TextBuffer[0] = '\0';
    return false;
  }
  ReadNumberText(target, number);
  return true;
}

// The digits of the run [begin, end) and of [begin2, end2) read together as
// one whole number, by GMP's subquadratic conversion.
void ReadDigitRun(NTL::ZZ& z, const char* begin, const char* end, const char* begin2,
                  const char* end2) {
  // Leading zeros add nothing and cost GMP time.
  while (begin < end && *begin == '0') ++begin;
  if (begin == end) {
    while (begin2 < end2 && *begin2 == '0') ++begin2;
  }
  const size_t n1 = static_cast<size_t>(end - begin);
  const size_t n2 = static_cast<size_t>(end2 - begin2);
  if (n1 + n2 == 0) {
    NTL::clear(z);
    return;
  }
  std::string digits;
  digits.reserve(n1 + n2);
  digits.append(begin, n1);
  digits.append(begin2, n2);
  mpz_t m;
  mpz_init(m);
  mpz_set_str(m, digits.c_str(), 10);
  SetFromMpz(z, m);
  mpz_clear(m);
}

// The floor of "last" is held to the bound of a text argument: at most
// kTextBufferSize - 1 digits (one fewer after a minus sign). LastValue can
// reach 10^80000000, whose prime test would take hours.
bool FloorOfLastFits(NTL::ZZ& n) {
  constexpr long kTextChars = static_cast<long>(kTextBufferSize) - 1;
  // 2^kSureBits < 10^(kTextChars - 1) and 2^(kNeverBits - 1) > 10^kTextChars.
  constexpr long kSureBits = 106295;
  constexpr long kNeverBits = 106300;
  if (BinaryMagnitude(PluginState::LastValue) >= kNeverBits) return false;  // |floor| >= |LastValue|
  NTL::conv(n, PluginState::LastValue);
  const long bits = NTL::NumBits(n);
  if (bits <= kSureBits) return true;
  if (bits >= kNeverBits) return false;
  const NTL::ZZ limit = NTL::power(NTL::ZZ(10), NTL::sign(n) < 0 ? kTextChars - 1 : kTextChars);
  return NTL::abs(n) < limit;
}

}  // namespace

bool IsNumberText(const char* text, const char** number) {
  const char* p = text;
  while (IsBlank(*p)) ++p;
  const char* start = p;
  if (*p == '-') ++p;
  bool integerDigits = false;
  while (IsDigit(*p)) { ++p; integerDigits = true; }
  bool fractionDigits = false;
  if (*p == '.') {
    ++p;
    while (IsDigit(*p)) { ++p; fractionDigits = true; }
    if (!integerDigits && !fractionDigits) return false;
  }
  bool exponentPart = false;
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    if (!IsDigit(*p)) return false;
    while (*p == '0') ++p;
    long value = 0;
    for (; IsDigit(*p); ++p) {
      value = value * 10 + (*p - '0');
      if (value >= ExponentTextBound) return false;
    }
    exponentPart = true;
  }
  if (!integerDigits && !fractionDigits && !exponentPart) return false;
  if (number != nullptr) *number = start;
  return true;
}

void ReadNumberText(NTL::RR& target, const char* text) {
  const char* p = text;
  const bool negative = *p == '-';
  if (negative) ++p;
  const char* const integerBegin = p;
  while (IsDigit(*p)) ++p;
  const char* const integerEnd = p;
  const char* fractionBegin = p;
  const char* fractionEnd = p;
  if (*p == '.') {
    fractionBegin = ++p;
    while (IsDigit(*p)) ++p;
    fractionEnd = p;
  }
  const bool digits = integerEnd > integerBegin || fractionEnd > fractionBegin;
  bool exponentPart = false;
  long exponent = 0;
  if (*p == 'e' || *p == 'E') {
    exponentPart = true;
    ++p;
    const bool negativeExponent = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    for (; IsDigit(*p); ++p) exponent = exponent * 10 + (*p - '0');  // < 2^26: checked
    if (negativeExponent) exponent = -exponent;
  }

  // The same steps as NTL's own conversion from text, so that every text
  // reads to the same RR as it always has: mantissa / 10^(fraction digits),
  // rounded once to the working precision p for a plain text; for a text
  // with an exponent part, the quotient and its product with NTL's power of
  // ten are rounded to p + 10 bits, and that product to p bits.
  NTL::RR v;
  {
    NTL::RRPush keep;
    const long p0 = NTL::RR::precision();
    if (digits) {
      NTL::ZZ a, b;
      ReadDigitRun(a, integerBegin, integerEnd, fractionBegin, fractionEnd);
      mpz_t ten;
      mpz_init(ten);
      mpz_ui_pow_ui(ten, 10, static_cast<unsigned long>(fractionEnd - fractionBegin));
      SetFromMpz(b, ten);
      mpz_clear(ten);
      NTL::RR t1, t2;
      NTL::ConvPrec(t1, a, std::max(NTL::NumBits(a), 1L));  // exact
      NTL::ConvPrec(t2, b, NTL::NumBits(b));                 // exact
      if (exponentPart) NTL::RR::SetPrecision(p0 + 10);
      NTL::div(v, t1, t2);
    } else {
      NTL::set(v);
    }
    if (negative) NTL::negate(v, v);
    if (exponentPart) {
      NTL::RR::SetPrecision(p0 + 10);
      NTL::RR scale;
      NTL::power(scale, NTL::to_RR(10), exponent);
      NTL::mul(v, v, scale);
    }
  }
  NTL::conv(target, v);
}

bool ReadIntegerArgument(NTL::ZZ& target, HostString s) {
  if (!CopyArgument(s)) return false;
  if (strcmp(PluginState::TextBuffer, PluginState::Keyword) == 0) return FloorOfLastFits(target);
  const char* p = PluginState::TextBuffer;
  while (IsBlank(*p)) ++p;
  const bool negative = *p == '-';
  if (negative) ++p;
  const char* end = p;
  while (IsDigit(*end)) ++end;
  if (end == p) return false;
  ReadDigitRun(target, p, end, end, end);
  if (negative) NTL::negate(target, target);
  return true;
}

bool ReadArgument(NTL::RR& target, HostString s) {
  if (!CopyArgument(s)) return false;
  return ReadBufferedNumber(target);
}

HostString Arqparse(HostString xRStr) {
  return ShownValueMethod(xRStr, [](NTL::RR& r, const NTL::RR& x) -> ErrorOrNull {
    r = x;
    return nullptr;
  });
}

}  // namespace arq
