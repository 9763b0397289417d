// SPDX-License-Identifier: LGPL-3.0-or-later
#include "numtext/intake.h"

#include <string.h>

#include <algorithm>

#include <gmp.h>

#include "numeric/decimal_scale.h"
#include "numeric/kept.h"
#include "numeric/release_registry.h"
#include "numeric/rr_kept.h"
#include "numeric/zz_mpz.h"
#include "numtext/digits.h"
#include "numtext/short_path.h"
#include "numtext/text_limits.h"

namespace arq {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The end of the run of digits at p, eight bytes at a step while they lie
// before `limit` (one past the text's NUL, so no read leaves the text): in
// each word the lowest byte outside '0' to '9' sets the high bit of its
// byte (the bytes below it are digits and carry nothing up).
const char* SkipDigits(const char* p, const char* limit) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  while (limit - p >= 8) {
    uint64_t v;
    memcpy(&v, p, sizeof v);
    const uint64_t outside = ((v + 0x4646464646464646ULL) | (v - 0x3030303030303030ULL)) & 0x8080808080808080ULL;
    if (outside != 0) return p + __builtin_ctzll(outside) / 8;
    p += 8;
  }
#else
  (void)limit;
#endif
  while (IsDigit(*p)) ++p;
  return p;
}

// The conversion's temporaries, kept from call to call on the calling
// thread: the digits of one argument in one run, the whole number they make
// and the power of ten below it, both as integers and as exact values, and
// the quotient.
char gDigitText[kTextBufferSize];
mpz_t gTenPower;
NTL::ZZ gWhole, gDenominator;
NTL::RR gExactWhole, gExactDenominator, gQuotient;

const KeptNumbers kKept{gTenPower, gWhole, gDenominator, gExactWhole, gExactDenominator, gQuotient};

// The digits of the run [begin, end) and of [begin2, end2) read together as
// one whole number (by GMP's subquadratic conversion when they are many).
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
  // Both runs lie in one text of fewer than kTextBufferSize characters.
  memcpy(gDigitText, begin, n1);
  memcpy(gDigitText + n1, begin2, n2);
  ReadDigits(z, gDigitText, n1 + n2);
}

}  // namespace

// The floor is held to the bound of a text argument: at most
// kTextBufferSize - 1 digits (one fewer after a minus sign).
bool FloorWithinTextLimit(NTL::ZZ& n, const NTL::RR& x) {
  constexpr long kTextChars = static_cast<long>(kTextBufferSize) - 1;
  // 2^kSureBits < 10^(kTextChars - 1) and 2^(kNeverBits - 1) > 10^kTextChars.
  constexpr long kSureBits = 106295;
  constexpr long kNeverBits = 106300;
  if (BinaryMagnitude(x) >= kNeverBits) return false;  // |floor| >= |x|
  NTL::conv(n, x);
  const long bits = NTL::NumBits(n);
  if (bits <= kSureBits) return true;
  if (bits >= kNeverBits) return false;
  const NTL::ZZ limit = NTL::power(NTL::ZZ(10), NTL::sign(n) < 0 ? kTextChars - 1 : kTextChars);
  return NTL::abs(n) < limit;
}

bool ScanNumberText(const char* text, size_t length, NumberParts& parts) {
  const char* const limit = text + length + 1;
  const char* p = text;
  while (IsBlank(*p)) ++p;
  parts.negative = *p == '-';
  if (parts.negative) ++p;
  parts.integerBegin = p;
  while (*p == '0') ++p;
  const char* significant = p;
  p = SkipDigits(p, limit);
  parts.integerEnd = p;
  long count = p - significant;
  parts.fractionBegin = p;
  parts.fractionEnd = p;
  const bool integerDigits = p > parts.integerBegin;
  if (*p == '.') {
    parts.fractionBegin = ++p;
    if (count == 0) {
      while (*p == '0') ++p;
    }
    significant = p;
    p = SkipDigits(p, limit);
    parts.fractionEnd = p;
    count += p - significant;
    if (!integerDigits && p == parts.fractionBegin) return false;
  }
  parts.significantDigits = count;
  parts.exponentPart = false;
  parts.exponent = 0;
  if (*p == 'e' || *p == 'E') {
    ++p;
    const bool negativeExponent = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    if (!IsDigit(*p)) return false;
    long value = 0;
    for (; IsDigit(*p); ++p) {
      value = value * 10 + (*p - '0');
      if (value >= SafeExponentBound) return false;
    }
    parts.exponentPart = true;
    parts.exponent = negativeExponent ? -value : value;
  }
  return integerDigits || parts.fractionEnd > parts.fractionBegin || parts.exponentPart;
}

void ReadNumberPartsGeneral(NTL::RR& target, const NumberParts& parts) {
  const bool digits = parts.integerEnd > parts.integerBegin || parts.fractionEnd > parts.fractionBegin;
  const bool exponentPart = parts.exponentPart;

  // The same steps as NTL's own conversion from text, so that every text
  // reads to the same RR as NTL's conversion gives: mantissa / 10^(fraction digits),
  // rounded once to the working precision p for a plain text; for a text
  // with an exponent part, the quotient and its product with NTL's power of
  // ten are rounded to p + 10 bits, and that product to p bits.
  NTL::RR& v = gQuotient;
  {
    NTL::RRPush keep;
    const long p0 = NTL::RR::precision();
    if (digits) {
      ReadDigitRun(gWhole, parts.integerBegin, parts.integerEnd, parts.fractionBegin, parts.fractionEnd);
      const unsigned long fraction = static_cast<unsigned long>(parts.fractionEnd - parts.fractionBegin);
      if (exponentPart) NTL::RR::SetPrecision(p0 + 10);
      // By the kept reciprocal of 5^fraction; NTL's div where that cannot decide.
      if (!DivideByTenPower(v, reinterpret_cast<const mp_limb_t*>(NTL::ZZ_limbs_get(gWhole)), gWhole.size(),
                            fraction, NTL::RR::precision())) {
        SetFromMpz(gDenominator, SmallBasePower(gTenPower, 10, fraction));
        NTL::ConvPrec(gExactWhole, gWhole, std::max(NTL::NumBits(gWhole), 1L));      // exact
        NTL::ConvPrec(gExactDenominator, gDenominator, NTL::NumBits(gDenominator));  // exact
        DivideKept(v, gExactWhole, gExactDenominator);
      }
    } else {
      NTL::set(v);
    }
    if (parts.negative) NTL::negate(v, v);
    if (exponentPart) {
      NTL::RR::SetPrecision(p0 + 10);
      NTL::mul(v, v, KeptTenPower(parts.exponent, p0 + 10));  // PowerKept(10, exponent), kept
    }
  }
  NTL::conv(target, v);
}

void ReadNumberParts(NTL::RR& target, const NumberParts& parts) {
  const long precision = NTL::RR::precision();
  if (!ReadShortNumber(target, parts, precision) && !ReadPlainNumber(target, parts, precision)) {
    ReadNumberPartsGeneral(target, parts);
  }
}

bool ReadNumberText(NTL::RR& target, const char* text, size_t length) {
  NumberParts parts;
  if (length >= kTextBufferSize || !ScanNumberText(text, length, parts)) return false;
  ReadNumberParts(target, parts);
  return true;
}

bool ReadIntegerText(NTL::ZZ& target, const char* text, size_t length) {
  if (length >= kTextBufferSize) return false;
  const char* const limit = text + length;
  const char* p = text;
  while (p < limit && IsBlank(*p)) ++p;
  const bool negative = p < limit && *p == '-';
  if (negative) ++p;
  const char* end = p;
  while (end < limit && IsDigit(*end)) ++end;
  if (end == p) return false;
  ReadDigitRun(target, p, end, end, end);
  if (negative) NTL::negate(target, target);
  return true;
}

}  // namespace arq
